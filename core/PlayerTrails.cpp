// The craft's booster trails and flight effects: the trails built from the chosen trail template, their tint
// and twist, the wing-tip effects of a hard bank, the ground blur and speed lines, and the horizon and ground
// that follow the camera so that they never end.
#include <algorithm>
#include <string>

#include "core/GameState.h"
#include "core/PlaneShadow.h"
#include "core/Player.h"
#include "core/TrailData.h"
#include "core/TrailTwist.h"
#include "engine/io/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"

using engine::Log;
namespace Mathf = engine::Mathf;
using engine::Vector3;

// A trail index outside the list falls back to trail 0: with three templates both 3 and -1 do.
// Each child of the booster root is a mount and gets its own copy of the template. The glow comes
// last because its tint is read from the first trail built here. A missing template or booster
// root only skips the copies, while an empty template list returns before the glow is touched.
void Player::SetupTrails(int32_t trailIndex) {
  // A second call (the store's preview rebuilds its craft's trails) replaces the first call's trails.
  for (const engine::Ref<TrailData>& old : mTrails)
    if (TrailData* t = old.Get()) engine::DestroyImmediate(&t->gameObject());
  mTrails.clear();

  GameState* game = GameState::Instance();
  const size_t count = game ? game->mTrailPrefabs.size() : 0;
  if (trailIndex < 0 || static_cast<size_t>(trailIndex) >= count) {
    if (count == 0) {
      Log::Warning("The game has no trail templates; the craft flies without trails");
      return;
    }
    Log::Warning("The trail " + std::to_string(trailIndex) + " is not one of the game's; using trail 0");
    trailIndex = 0;
  }
  engine::SceneObject* tmpl = game->mTrailPrefabs[static_cast<size_t>(trailIndex)].Get();
  engine::SceneObject* root = mBoosterRoot.Get();
  if (!tmpl) {
    Log::Warning("The trail template " + std::to_string(trailIndex) + " is not installed; the craft flies without trails");
  } else if (!root) {
    Log::Warning("The craft " + gameObject().name() + " has no booster root; it flies without trails");
  } else {
    const Vector3 shipCentre = mShipPivot ? mShipPivot->position() : transform().position();
    // The mounts as they stand now: the copies become their children, not the root's.
    const std::vector<engine::Transform*> mounts = root->transform().children();
    for (engine::Transform* mount : mounts) {
      engine::SceneObject* copy = engine::Instantiate(*tmpl, mount);
      // The copy sits exactly on its mount, so an offset or turn stored in the template has no
      // effect.
      copy->transform().SetLocalPosition(Vector3::zero());
      copy->transform().SetLocalRotation(engine::Quaternion::identity());
      copy->SetActive(true);
      TrailData* data = copy->GetComponent<TrailData>();
      // Only copies with a TrailData enter mTrails, so the colour and twist updates can treat each
      // live entry as a trail.
      if (!data) {
        Log::Warning("The trail template " + tmpl->name() + " has no TrailData; its copy is not a trail");
        engine::DestroyImmediate(copy);
        continue;
      }
      mTrails.emplace_back(data);
      data->UpdateTrailColor(false);
      data->Initialize(shipCentre);
    }
  }

  // With no trail built, TrailGlowColor hands back the tint it was given, so the material keeps
  // its own colour. The booster jets then take this same material, and one tint serves them and
  // the glow mesh.
  if (engine::MeshRenderer* glow = mGlowMesh.Get()) {
    shipGlowMaterial = glow->material();
    if (shipGlowMaterial) shipGlowMaterial->SetColor(engine::ShaderIDs::TintColor(), TrailGlowColor(false, shipGlowMaterial->GetColor(engine::ShaderIDs::TintColor())));
    glow->SetMaterial(shipGlowMaterial);
  }
  if (shipGlowMaterial)
    for (const engine::Ref<engine::MeshRenderer>& jet : mBoosterJets)
      if (engine::MeshRenderer* r = jet.Get()) r->SetSharedMaterial(shipGlowMaterial);
}

// The front trail alone decides the colour. If it is gone the fallback is returned, even when
// later trails still live.
engine::Color Player::TrailGlowColor(bool boosting, engine::Color fallback) const {
  const TrailData* first = mTrails.empty() ? nullptr : mTrails.front().Get();
  if (!first) return fallback;
  return boosting ? first->mBoostedGlowColor : first->mNormalGlowColor;
}

void Player::UpdateTrailColors(bool boosting) {
  for (const engine::Ref<TrailData>& t : mTrails)
    if (TrailData* data = t.Get()) data->UpdateTrailColor(boosting);
}

// The result is kept, so UpdateTrailTwist can run without searching the children each time.
// Without a twister it still twists the trails.
void Player::FindTrailTwister() {
  trailTwister = gameObject().GetComponentInChildren<TrailTwist>(true);
}

// The twist runs against the roll and moves half of the remaining way to its target on each call.
// A bank at a roll speed of 200 has the target -50, so from zero the twist goes to -25, then
// -37.5. The clamp at 150 is reached at a roll speed of 600 in a bank and 1000 in a barrel roll.
void Player::UpdateTrailTwist(float rollSpeed) {
  // A barrel roll twists less per degree: it turns far faster than any bank.
  const float k = doingBarrelRoll ? -0.15f : -0.25f;
  const float t = Mathf::Clamp(rollSpeed * k, -150.0f, 150.0f);
  currentTwistValue = 0.5f * t + 0.5f * currentTwistValue;
  if (TrailTwist* twister = trailTwister.Get()) twister->twistValue = currentTwistValue;
  for (const engine::Ref<TrailData>& trail : mTrails)
    if (TrailData* data = trail.Get()) data->UpdateTrailTwist(currentTwistValue);
}

// ---------------------------------------------------------------------------------------------------------
// Wing tips

void Player::InitWingtipFX() {
  GameState* game = GameState::Instance();
  const WorldSpawnManager* manager = game ? game->spawnManager() : nullptr;
  // The spawn manager's world wins over the game's own. With neither, the default effects are
  // used.
  const WorldDefinition* world = manager && manager->worldDef ? manager->worldDef : (game ? game->worldDef.get() : nullptr);
  const bool water = world && world->groundIsWater;
  const std::vector<engine::Ref<engine::SceneObject>>& pair = water ? wingTipFX_Water : wingTipFX_Default;
  // Both slots are always written. A list with fewer than two effects leaves an empty reference,
  // which SetWingtipFX passes over.
  for (size_t i = 0; i < 2; ++i) wingTipFX[i] = i < pair.size() ? pair[i] : engine::Ref<engine::SceneObject>();
}

void Player::UpdateWingtipFX(bool fx0On, bool fx1On) {
  SetWingtipFX(0, fx0On);
  SetWingtipFX(1, fx1On);
}

void Player::SetWingtipFX(int32_t index, bool shown) {
  // An unchanged state returns here, so the effect object is switched only when its state flips,
  // however often the update is called.
  if (index < 0 || index > 1 || wingTipStates[index] == shown) return;
  if (engine::SceneObject* fx = wingTipFX[index].Get()) fx->SetActive(shown);
  wingTipStates[index] = shown;
}

// ---------------------------------------------------------------------------------------------------------
// Ground blur, speed lines, horizon and ground

void Player::InitGroundBlur() {
  // Without a template an existing blur object and its material stay as they are. With one, the
  // old object goes first, so a repeated call leaves a single blur in the scene.
  if (engine::SceneObject* tmpl = mGroundBlurPrefab.Get()) {
    if (engine::SceneObject* old = mGroundBlurObj.Get()) engine::DestroyImmediate(old);
    // Free in the scene: at a standstill it keeps its last placement whatever the craft does.
    mGroundBlurObj = engine::Instantiate(*tmpl, transform().position(), tmpl->transform().rotation());
    mGroundBlurObj->SetActive(true);
    engine::MeshRenderer* r = mGroundBlurObj->GetComponent<engine::MeshRenderer>();
    groundBlurMat = r ? r->material() : nullptr;
  }
  engine::SceneObject* lines = engine::SceneObject::Find("SpeedLines");
  airBlurObj = lines;
  if (!lines) return;
  if (engine::MeshRenderer* r = lines->GetComponent<engine::MeshRenderer>()) {
    // The speed lines share the blur's material, so the tint and scroll that UpdateGroundBlur
    // writes reach them too.
    if (groundBlurMat) r->SetSharedMaterial(groundBlurMat);
    r->SetEnabled(GameState::IsVRMode());
  }
}

// Opacity and scroll follow the horizontal part of the desired velocity, so a climb alone adds no
// blur. Without a blur object the method returns at once, and the speed lines are not updated
// either.
void Player::UpdateGroundBlur() {
  engine::SceneObject* blur = mGroundBlurObj.Get();
  if (!blur) return;
  const Vector3 u{mDesiredVelocity.x, 0, mDesiredVelocity.z};
  const float m = u.magnitude();
  const float top = CurrentStageSpeed() * mPowerupBoostMaxSpeedScale;
  // No stage speed yet (before the first run's region): nothing to blur, rather than a division by zero.
  const float r = top > 0 ? Mathf::Clamp(m / top, 0.0f, 1.0f) : 0.0f;
  if (engine::Material* mat = groundBlurMat.get()) {
    engine::Color tint = mat->GetColor(engine::ShaderIDs::TintColor());
    // Squaring keeps the blur faint until the craft is fast: half of top speed gives an alpha of
    // 0.25, full speed gives 1.
    tint.a = r * r;
    mat->SetColor(engine::ShaderIDs::TintColor(), tint);
    engine::Vector2 offset = mat->GetTextureOffset("_MainTex");
    // The scroll adds up from frame to frame and is scaled by the frame time, so its pace does not
    // depend on the frame rate. At a speed of 100 the offset falls by 2 per second.
    offset.y -= m * 0.02f * engine::Time::deltaTime();
    mat->SetTextureOffset("_MainTex", offset);
  }
  // Near standstill the velocity gives no dependable heading, so the last placement is kept.
  // Otherwise the blur lies at height 0.1 under the craft, however high it flies.
  if (m > 1) {
    const Vector3 at = transform().position();
    blur->transform().SetPositionAndRotation({at.x, 0.1f, at.z}, engine::Quaternion::LookRotation(u, Vector3::up()));
  }
  if (engine::SceneObject* lines = airBlurObj.Get()) {
    lines->SetActive(isInAir);
    // A zero vector has no direction to look along. Unlike the blur, the lines use the full
    // velocity and tilt with a climb or dive.
    if (mDesiredVelocity.sqrMagnitude() > 0)
      lines->transform().SetRotation(engine::Quaternion::LookRotation(mDesiredVelocity.normalized(), Vector3::up()));
  }
}

void Player::UpdateHorizonAndGround() {
  GameState* game = GameState::Instance();
  engine::Transform* rig = mCamera.Get();
  if (!game || !rig) return;
  // Only x and z are followed. The height stays 0, so a climbing camera really does rise above the
  // ground and horizon.
  const Vector3 c = rig->position();
  if (engine::SceneObject* horizon = game->mHorizonRoot.Get()) horizon->transform().SetPosition({c.x, 0, c.z});
  if (engine::SceneObject* ground = game->mGroundObject.Get()) {
    ground->transform().SetPosition({c.x, 0, c.z});
  } else if (!mNoGroundLogged) {
    // Once per craft: this runs every frame.
    Log::Warning("The game has no ground object; the ground does not follow the camera");
    mNoGroundLogged = true;
  }
}

void Player::CleanupPlayerObjects() {
  // The blur is not a child of the craft and would outlive it, so it is destroyed explicitly.
  // Clearing the reference makes a second call harmless.
  if (engine::SceneObject* blur = mGroundBlurObj.Get()) engine::Destroy(blur);
  mGroundBlurObj = nullptr;
}

void Player::OnDestroy() { CleanupPlayerObjects(); }

// ---------------------------------------------------------------------------------------------------------
// The planar shadow

void Player::SetShadowVisible(bool visible) {
  // A craft without a shadow, or with one that is not set up yet, is left as it is; the request is
  // not remembered for later.
  PlaneShadow* shadow = gameObject().GetComponentInChildren<PlaneShadow>(true);
  if (shadow && shadow->IsSetup()) shadow->SetShadowEnabled(visible);
}
