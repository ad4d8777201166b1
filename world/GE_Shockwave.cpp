/*
 * Grows a sphere from a fixed point and runs an event once if the craft's path meets it. Execute
 * checks its inputs, makes a root object (a copy of the sphere template or a bare one), starts
 * DoGrowth on that root and waits for it. DoGrowth sets the radius and tests the craft's last step
 * frame by frame. A drawn sphere is destroyed by Execute, with a timed destroy as backup; a bare
 * root is left to RemoveWhenIdle.
 */
#include "world/GE_Shockwave.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSpawnManager.h"
#include "engine/math/Mathf.h"
#include "engine/render/Renderer.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_Shockwave::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "sourceObject", sourceObject);
  engine::Visit(v, "startRadius", startRadius, Attr());
  engine::Visit(v, "endRadius", endRadius, Attr());
  engine::Visit(v, "duration", duration, Attr());
  engine::Visit(v, "hitPlayerEventID", hitPlayerEventID, Attr());
  engine::Visit(v, "drawSphere", drawSphere, Attr());
  engine::Visit(v, "mShockwaveMaterial", mShockwaveMaterial);
}

// Finds the point of the segment nearest the centre and compares squared distances, which avoids a
// square root. From (0,0,0) to (10,0,0) with centre (4,3,0), t is 40 / 100 = 0.4 and the nearest
// point (4,0,0); the squared distance 9 meets a radius of 3, since touching counts. A segment
// wholly inside the sphere counts too.
bool GE_Shockwave::DoesLineSegmentIntersectSphere(engine::Vector3 start, engine::Vector3 end, engine::Vector3 centre,
                                                  float radius) {
  const engine::Vector3 d = end - start;
  const float length2 = d.sqrMagnitude();
  // A craft that did not move in the frame is not hit.
  if (length2 == 0) return false;
  float t = engine::Vector3::Dot(d, centre - start) / length2;
  // Clamping keeps the nearest point on the segment; without it, a sphere beyond either end but in
  // line with the flight would be hit.
  if (t < 0) t = 0;
  else if (t > 1) t = 1;
  const engine::Vector3 closest = start + d * t;
  return radius * radius >= (closest - centre).sqrMagnitude();
}

engine::Routine GE_Shockwave::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  // DoGrowth divides by duration, so zero has to be turned away before anything is created.
  if (duration <= 0) {
    engine::Log::Error("GE_Shockwave passed non-positive duration. This is not allowed");
    co_return;
  }
  engine::SceneObject* centre = FindObjectFromLink(sourceObject, source ? &source->gameObject() : nullptr, contextID);
  GameState* game = GameState::Instance();
  Player* player = game ? game->mPlayer.Get() : nullptr;
  if (!player) co_return;
  if (!centre) {
    engine::Log::Error("GE_Shockwave couldn't find source object");
    co_return;
  }
  if (!GameEventStateManager::MaySpawnEventObject()) co_return;
  // Taken by value, so the wave stays where it began even if the centre object moves or goes away.
  const engine::Vector3 position = centre->transform().position();
  engine::Vector3 scale = engine::Vector3::one();
  WorldSpawnManager* spawner = game->spawnManager();
  GameEventAssetLibrary* library = game->mAssetLibrary.Get();
  engine::SceneObject* sphereTemplate = drawSphere && library ? library->FindGameObject(debugSpherePrefabName) : nullptr;
  engine::Ref<engine::SceneObject> sphere;
  engine::SceneObject* root = nullptr;
  if (sphereTemplate) {
    root = engine::Instantiate(*sphereTemplate, position, engine::Quaternion::identity());
    root->SetActive(true);
    // With "default", or an id the library doesn't have, the copy keeps the template's own
    // materials.
    if (mShockwaveMaterial.id != "default")
      if (std::shared_ptr<engine::Material> material = library->FindMaterial(mShockwaveMaterial.id))
        if (auto* renderer = root->GetComponent<engine::Renderer>()) renderer->SetSharedMaterials({material});
    // Covers the case where this routine is stopped with its source and never reaches the destroy
    // at its end. The extra 0.1 s lets the growth finish first.
    engine::Destroy(root, duration + 0.1f);
    scale = sphereTemplate->transform().localScale();
    sphere = root;
  } else {
    root = engine::SceneObject::Create("explosionroot");
    root->transform().SetPosition(position);
  }
  if (spawner) spawner->AddRoundCleanupObj(root);
  GameEventStateManager::NoteEventSpawn(root);
  // The growth runs on an object of its own, so recycling the source does not stop the wave.
  auto* explosion = root->AddComponent<SpawnObjectScriptBase>();
  const engine::RoutineHandle growth = GameEventStateManager::StartBoundedRoutine(
      *explosion, DoGrowth(explosion, source, contextID, position, sphere ? &sphere->transform() : nullptr, scale,
                           &player->transform()),
      "a shockwave");
  co_await growth;
  // Asked through the reference, not through root, because the sphere may already be gone after
  // the wait.
  if (engine::SceneObject* s = sphere.Get()) engine::Destroy(s);
}

engine::Routine GE_Shockwave::DoGrowth(engine::Ref<SpawnObjectScriptBase> explosion,
                                       engine::Ref<SpawnObjectScriptBase> source, int32_t contextID,
                                       engine::Vector3 position, engine::Ref<engine::Transform> sphere,
                                       engine::Vector3 scale, engine::Ref<engine::Transform> craft) {
  GameEventStateManager::LiveRoutine live;
  bool hit = false;
  // Remembered so that a source which was recycled and placed again in another chunk can be told
  // from the one that started the wave.
  const int32_t chunk = source ? source->spawnedChunkIdx : -1;
  float timeLeft = duration;
  engine::Vector3 last = craft ? craft->position() : engine::Vector3::zero();
  for (;;) {
    if (timeLeft < 0 || !craft || !explosion) break;
    const float fraction = engine::Mathf::Clamp01((duration - timeLeft) / duration);
    const float radius = startRadius + (endRadius - startRadius) * fraction;
    if (engine::Transform* s = sphere.Get()) s->SetLocalScale(scale * radius);
    const engine::Vector3 now = craft->position();
    // The distance check spares the segment test while the craft is far outside the sphere. Once
    // hit is set, the sphere goes on growing but the event isn't run again.
    if (!hit && !hitPlayerEventID.empty() && (position - now).magnitude() < radius + 200 &&
        DoesLineSegmentIntersectSphere(last, now, position, radius)) {
      hit = true;
      // The source, unless it went back to its pool (and perhaps out again) meanwhile.
      SpawnObjectScriptBase* on = source.Get();
      if (!on || on->spawnedChunkIdx != chunk || on->recycled || !on->gameObject().activeInHierarchy())
        on = explosion.Get();
      if (GameEventStateManager* m = GameEventStateManager::Instance())
        m->ExecuteEvent(hitPlayerEventID, on, contextID, true);
    }
    // Each segment starts where the previous one ended, so a fast craft can't slip through between
    // two frames' positions.
    last = now;
    timeLeft -= engine::Time::deltaTime();
    co_await engine::WaitForNextFrame{};
  }
  // A bare wave root has nothing more to do once the events run on it are over; left until the run's
  // clean-up, a repeating wave would pile them up.
  if (!sphere && explosion)
    explosion->StartRoutine(RemoveWhenIdle(&explosion->gameObject()));
}

engine::Routine GE_Shockwave::RemoveWhenIdle(engine::Ref<engine::SceneObject> root) {
  // Waits while any other routine (a hit event) still runs on the root.
  for (;;) {
    engine::SceneObject* o = root.Get();
    if (!o) co_return;
    SpawnObjectScriptBase* s = o->GetComponent<SpawnObjectScriptBase>();
    // This routine runs on the root and counts itself, so a count of 1 means nothing else is left
    // there.
    if (!s || s->RunningRoutineCount() <= 1) break;
    co_await engine::WaitForNextFrame{};
  }
  if (engine::SceneObject* o = root.Get()) engine::Destroy(o);
}
