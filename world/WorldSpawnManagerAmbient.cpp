// The spawn manager's ambient services: clouds, whiz-by sounds, pickup hit effects and the score markers in
// the sky; and the pickups' magnet scale.
#include <algorithm>
#include <random>
#include <string>

#include "core/GameRandom.h"
#include "core/GameState.h"
#include "core/PlaneShadow.h"
#include "core/Player.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/Cloud.h"
#include "world/FloatingScoreText.h"
#include "world/PowerupCraft.h"
#include "world/WorldDefinition.h"
#include "world/WorldInfo.h"
#include "world/WorldSpawnManager.h"

using engine::Log;
using engine::SceneObject;
using engine::Vector3;

namespace {

// The clouds' looks (scale, template) are not part of the day's field: the ordinary generator, not the
// seeded one, so they leave the day's sequence alone.
std::minstd_rand& LookRandom() {
  // The generator is seeded once, on the first call, and its state is shared by every later draw.
  static std::minstd_rand r{std::random_device{}()};
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Clouds

void WorldSpawnManager::InitClouds() {
  if (!worldDef || !(worldDef->spawnClouds || worldDef->alwaysSpawnClouds)) return;
  if (mCloudPrefabs.empty()) {
    Log::Warning("The world has clouds, but the spawn manager has no cloud templates; the sky stays clear");
    return;
  }
  // The scene's cloud templates are templates, not clouds of the field: kept out of the world's lookups.
  for (const engine::Ref<SceneObject>& t : mCloudPrefabs)
    if (SceneObject* tmpl = t.Get(); tmpl && !tmpl->transform().parent()) engine::World::Get().MarkTemplate(tmpl);
  // A copy that can't be made is skipped, so the pool may end up smaller than kCloudPoolSize.
  // Nothing is emptied first: a second call without DestroyCloudPool in between adds another set.
  for (int32_t i = 0; i < kCloudPoolSize; ++i)
    if (Cloud* cloud = SpawnACloud()) RecycleCloud(cloud);
}

// The cloud returned is in neither queue yet. The caller has to put it into the pool or among the
// active clouds, or the clean-up won't find it.
Cloud* WorldSpawnManager::SpawnACloud() {
  if (mCloudPrefabs.empty()) return nullptr;
  std::uniform_real_distribution<float> scale(3, 5);
  // Both bounds of this distribution are included, hence size minus 1. The empty check above also
  // keeps that subtraction from wrapping round.
  std::uniform_int_distribution<size_t> pick(0, mCloudPrefabs.size() - 1);
  const float s = scale(LookRandom());
  SceneObject* tmpl = mCloudPrefabs[pick(LookRandom())].Get();
  if (!tmpl) {
    Log::Warning("A cloud template of the spawn manager is missing; no cloud made");
    return nullptr;
  }
  SceneObject* copy = engine::Instantiate(*tmpl, RECYCLE_LOC(), tmpl->transform().rotation());
  Cloud* cloud = copy->GetComponent<Cloud>();
  if (!cloud) {
    Log::Error("The cloud template " + tmpl->name() + " has no Cloud component; no cloud made");
    // No queue knows this copy yet, so it has to be destroyed here or it would stay parked with
    // nobody to remove it.
    engine::DestroyImmediate(copy);
    return nullptr;
  }
  // The drawn scale replaces the template's own and is set before the bake and the setup, so both
  // work on the final size.
  copy->transform().SetLocalScale({s, s, s});
  WorldDefinition::BakeObjectScale(*copy);
  cloud->SetupSpawnable();
  // The shadow's copy is made now too, so placing the cloud during a run makes nothing.
  if (PlaneShadow* shadow = copy->GetComponentInChildren<PlaneShadow>(true)) shadow->SetUp();
  // Its own fade material, made once here and reused by every fade-in: fading makes nothing during a run.
  if (mCloudBlendInMat) cloud->fadeMaterial = std::make_shared<engine::Material>(*mCloudBlendInMat);
  return cloud;
}

// Entries whose cloud no longer exists are dropped on the way, and an empty pool leads to a new
// copy. The cloud comes back active; it returns to the pool only if the caller queues it in
// mActiveClouds.
Cloud* WorldSpawnManager::GetCloud() {
  Cloud* cloud = nullptr;
  while (!cloud && !mCloudPool.empty()) cloud = mCloudPool.Dequeue().Get();
  if (!cloud) {
    if (engine::Application::isDevelopmentBuild()) Log::Info("Warning: spawning cloud during play");
    cloud = SpawnACloud();
    if (!cloud) return nullptr;
  }
  cloud->SetSpawnableActive(true);
  return cloud;
}

// This doesn't take the cloud out of mActiveClouds. Callers dequeue it first, otherwise one cloud
// would stand in both queues and could be handed out while still counted as active.
void WorldSpawnManager::RecycleCloud(Cloud* cloud) {
  if (!cloud) return;
  cloud->SetSpawnableActive(false);
  mCloudPool.Enqueue(cloud);
}

void WorldSpawnManager::RecycleAllClouds() {
  while (!mActiveClouds.empty())
    if (Cloud* cloud = mActiveClouds.Dequeue().Get()) RecycleCloud(cloud);
}

// The active clouds are moved into the pool first, so the one loop below destroys both kinds.
void WorldSpawnManager::DestroyCloudPool() {
  RecycleAllClouds();
  while (!mCloudPool.empty())
    if (Cloud* cloud = mCloudPool.Dequeue().Get()) engine::DestroyImmediate(&cloud->gameObject());
}

void WorldSpawnManager::UpdateClouds() {
  // A frame in which no time passes makes no decision and takes no draw from the day's sequence.
  if (engine::Time::deltaTime() <= 0) return;
  GameState* game = GameState::Instance();
  Player* craft = mPlayer.Get();
  if (!craft || !worldDef) return;
  const double p = game ? static_cast<double>(game->GetRotationPct()) : 0.0;
  // While this test fails the distance is not reset, so once the other conditions hold again a
  // cloud can be decided on at once. Without a game p is 0, which passes the 0.6 limit.
  if (!(DistanceSinceCloudSpawn > kCloudSpawnInterval && mSpawnCloudsThisRound &&
        (p < 0.6 || worldDef->alwaysSpawnClouds)))
    return;
  // The reset comes before the density draw, so a refused cloud costs a full interval too. With a
  // density of 0.25, a draw of 0.3 ends the decision and 0.2 goes on to place a cloud.
  DistanceSinceCloudSpawn = 0;
  if (!(GameRandom::Range(0.0f, 1.0f) < mCloudDensity)) return;
  const int32_t h = GameRandom::Range(250, 1000);
  // Drawn only to keep the day's sequence as it has always been: the value is not used.
  (void)GameRandom::Range(3.0f, 5.0f);
  // The draws come in a fixed order (density, height, the unused one, sideways offset) and all
  // before GetCloud, so a cloud that can't be made still uses up the same part of the sequence.
  const int32_t d = GameRandom::Range(-16000, 16000);
  const Vector3 at = craft->transform().position();
  Cloud* cloud = GetCloud();
  if (cloud) {
    // Distance and offset are relative to the craft, the height is not. With the craft at x 500, z
    // 100, a height of 400 and an offset of -2000, the cloud appears at (16500, 400, -1900).
    cloud->transform().SetPosition({at.x + 16000, static_cast<float>(h), at.z + static_cast<float>(d)});
    // Each cloud is placed the same distance ahead of the craft and queued at the end, so in
    // forward flight the head of the queue is the one passed first. That is why looking at the
    // head alone is enough below.
    mActiveClouds.Enqueue(cloud);
    PlaneShadow* shadow = cloud->gameObject().GetComponentInChildren<PlaneShadow>(true);
    if (shadow && shadow->enabled()) SetupShadowComponent(shadow, nullptr);
    StartRoutine(BlendInCloud(cloud));
  }
  // The oldest cloud goes back once the craft has passed it; one a decision is enough at this spacing.
  if (Cloud* oldest = mActiveClouds.Peek().Get(); oldest && oldest->transform().position().x < at.x) {
    mActiveClouds.Dequeue();
    RecycleCloud(oldest);
  }
}

// Fades the cloud from nearly the fog colour to mCloudColor over one second, then gives it the
// common cloud material. After a wait only the Ref to the renderer and the shared fade material
// are used, because the cloud may have been destroyed meanwhile.
engine::Routine WorldSpawnManager::BlendInCloud(engine::Ref<Cloud> cloud) {
  Cloud* c = cloud.Get();
  engine::MeshRenderer* r = c ? c->gameObject().GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
  if (!r) co_return;
  engine::Ref<engine::MeshRenderer> renderer = r;
  std::shared_ptr<engine::Material> fade = c->fadeMaterial;
  if (fade && mCloudBlendInMat) {
    // The fade material still has the end colour of the cloud's previous fade, so its properties
    // are set afresh from the blend material each time.
    fade->CopyPropertiesFromMaterial(*mCloudBlendInMat);
    r->SetSharedMaterial(fade);
    constexpr float duration = 1;
    const engine::Color start = engine::RenderSettings::fogColor() * 0.95f;
    float left = duration;
    while (left > 0) {
      // Clamping at 0 makes the last step land exactly on the target colour: with 0.01 s left and
      // a frame of 0.016 s, left becomes 0 and the fraction (1 - 0) / 1 is 1.
      left = std::max(0.0f, left - engine::Time::deltaTime());
      fade->SetColor(engine::Color::Lerp(start, mCloudColor, (duration - left) / duration));
      co_await engine::WaitForNextFrame{};
    }
  }
  if (engine::MeshRenderer* still = renderer.Get(); still && mCloudMaterial) still->SetSharedMaterial(mCloudMaterial);
}

// ---------------------------------------------------------------------------------------------------------
// Whiz-by whooshes

void WorldSpawnManager::CreateWhizByObjects() {
  DestroyWhizByObjects();
  SceneObject* tmpl = mWhooshSoundPrefabObj.Get();
  if (!tmpl) {
    Log::Warning("The spawn manager has no whoosh template; buildings fly by without a sound");
    return;
  }
  // Room for twice the pool, because GetWhizByObj makes extra whooshes when the stack runs out and
  // these come back to the same stack.
  WhizbyObjects.reserve(kWhooshPoolSize * 2);
  for (int32_t i = 0; i < kWhooshPoolSize; ++i)
    WhizbyObjects.emplace_back(engine::Instantiate(*tmpl, RECYCLE_LOC(), engine::Quaternion::identity()));
}

// The stack holds only idle whooshes, so one in play is not reached here; it comes back when its
// routine ends.
void WorldSpawnManager::DestroyWhizByObjects() {
  for (const engine::Ref<SceneObject>& o : WhizbyObjects)
    if (SceneObject* obj = o.Get()) engine::DestroyImmediate(obj);
  WhizbyObjects.clear();
}

// Takes the last whoosh put back and drops entries whose object is gone. An extra one made here
// joins the stack after playing, so the stack grows to the largest number in use at once.
SceneObject* WorldSpawnManager::GetWhizByObj(Vector3 pos) {
  while (!WhizbyObjects.empty()) {
    SceneObject* obj = WhizbyObjects.back().Get();
    WhizbyObjects.pop_back();
    if (obj) return obj;
  }
  SceneObject* tmpl = mWhooshSoundPrefabObj.Get();
  return tmpl ? engine::Instantiate(*tmpl, pos, engine::Quaternion::identity()) : nullptr;
}

void WorldSpawnManager::PlayWhizby(Vector3 pos, float timeToPass) {
  SceneObject* obj = GetWhizByObj(pos);
  if (!obj) return;
  obj->transform().SetPosition(pos);
  obj->SetActive(true);
  StartRoutine(DoWhizby(obj, timeToPass));
}

namespace {
// Gives a whoosh back to the stack however its routine ends: played out, or stopped by a restart's clean-up
// (which would otherwise lose it from the pool for good).
struct WhooshReturn {
  // Weak handles rather than plain pointers: the routine may be torn down after the manager or the
  // whoosh has gone, and then the destructor must do nothing.
  engine::Ref<WorldSpawnManager> manager;
  engine::Ref<SceneObject> obj;
  ~WhooshReturn() {
    if (WorldSpawnManager* m = manager.Get()) m->RecycleWhizByObj(obj.Get());
  }
};
}  // namespace

engine::Routine WorldSpawnManager::DoWhizby(engine::Ref<SceneObject> obj, float timeToPass) {
  // Made before the first wait, so that a stop at either wait still runs its destructor.
  WhooshReturn giveBack{this, obj};
  // The sound starts 0.1 s before the pass: a time of 0.5 waits 0.4 s, and 0.1 or less doesn't go
  // below a wait of 0.
  co_await engine::WaitForSeconds{std::max(0.0f, timeToPass - 0.1f)};
  if (SceneObject* o = obj.Get())
    if (engine::AudioSource* audio = o->GetComponent<engine::AudioSource>()) audio->Play();
  // The whoosh stays out of the stack for this long after the sound starts. Recycling then stops
  // the source, so a longer sound is cut off.
  co_await engine::WaitForSeconds{0.75f};
}

void WorldSpawnManager::RecycleWhizByObj(SceneObject* obj) {
  if (!obj) return;
  if (engine::AudioSource* audio = obj->GetComponent<engine::AudioSource>()) audio->Stop();
  WhizbyObjects.emplace_back(obj);
}

// ---------------------------------------------------------------------------------------------------------
// Pickup hit effects

void WorldSpawnManager::InitPowerupFX() {
  DestroyPowerupFXPools();
  mPowerupEffectPools.assign(Powerup::PT_PowerupTypeCount, RefQueue<SceneObject>(2));
  for (const PowerupPrefabInfo& row : mPowerupPrefabs) {
    SceneObject* tmpl = row.Template.Get();
    Powerup* powerup = tmpl ? tmpl->GetComponent<Powerup>() : nullptr;
    SceneObject* effect = powerup ? powerup->mHitEffect.Get() : nullptr;
    if (!effect) continue;
    // A negative kind turns into a huge number in this cast, so the single check below rejects
    // values on both sides of the range.
    const auto kind = static_cast<size_t>(powerup->mType);
    if (kind >= mPowerupEffectPools.size()) continue;
    RefQueue<SceneObject>& queue = mPowerupEffectPools[kind];
    // Kinds shared by several rows get their two effects once.
    if (!queue.empty()) continue;
    for (int copies = 0; copies < 2; ++copies) {
      SceneObject* copy = engine::Instantiate(*effect, RECYCLE_LOC(), effect->transform().rotation());
      copy->SetActive(false);
      if (!copy->GetComponentInChildren<engine::ParticleSystem>(true)) {
        Log::Error("Couldn't spawn powerup effect : " + tmpl->name());
        engine::DestroyImmediate(copy);
        continue;
      }
      queue.Enqueue(copy);
    }
  }
}

// GetPowerupFX leaves an effect in its queue while it plays, so this also destroys the effects in
// use.
void WorldSpawnManager::DestroyPowerupFXPools() {
  for (RefQueue<SceneObject>& queue : mPowerupEffectPools)
    while (!queue.empty())
      if (SceneObject* o = queue.Dequeue().Get()) engine::DestroyImmediate(o);
  mPowerupEffectPools.clear();
}

// Effects are lent, not removed: the one at the head goes straight to the back. With two effects,
// a third pickup gets the first one again even if it is still playing.
SceneObject* WorldSpawnManager::GetPowerupFX(int32_t kind, Powerup* powerup) {
  SceneObject* effect = nullptr;
  if (kind >= 0 && static_cast<size_t>(kind) < mPowerupEffectPools.size()) {
    RefQueue<SceneObject>& queue = mPowerupEffectPools[static_cast<size_t>(kind)];
    if (!queue.empty()) {
      engine::Ref<SceneObject> next = queue.Dequeue();
      effect = next.Get();
      // The kind's effects take turns; one that no longer exists leaves the turn.
      if (effect) queue.Enqueue(next);
    }
  }
  if (!effect) {
    Log::Error("GetPowerupFX Returned null object!");
    return nullptr;
  }
  // The name records which pickup holds the effect now. RecyclePowerupFX_Internal compares it
  // after its wait, so changing the name here takes the effect away from an earlier pickup.
  effect->SetName(powerup ? std::to_string(powerup->GetInstanceID()) : std::string("UnusedPowerupFX"));
  effect->SetActive(true);
  return effect;
}

void WorldSpawnManager::RecyclePowerupFX(Powerup* powerup, SceneObject* effect, int32_t) {
  if (!effect) return;
  // The owner's name is worked out now and passed by value, because the pickup may be gone when
  // the wait ends. Without a pickup the effect's current name serves instead.
  StartRoutine(RecyclePowerupFX_Internal(effect, powerup ? std::to_string(powerup->GetInstanceID()) : effect->name()));
}

engine::Routine WorldSpawnManager::RecyclePowerupFX_Internal(engine::Ref<SceneObject> effect, std::string ownerName) {
  co_await engine::WaitForSeconds{kPowerupRecycleLifetime};
  SceneObject* e = effect.Get();
  // A later pickup of the same kind may have taken the effect meanwhile: then it is that pickup's to end.
  if (!e || e->name() != ownerName) co_return;
  e->SetName("UnusedPowerupFX");
  e->SetActive(false);
}

void WorldSpawnManager::PlayPowerupFX(int32_t kind, Powerup* powerup, engine::Vector3 position) {
  SceneObject* effect = GetPowerupFX(kind, powerup);
  if (!effect) return;
  effect->transform().SetPosition(position);
  // Restarted where it is: the same effect may still be playing for an earlier pickup.
  if (engine::ParticleSystem* particles = effect->GetComponentInChildren<engine::ParticleSystem>(true)) {
    particles->Clear();
    particles->Play();
  }
  RecyclePowerupFX(powerup, effect, kind);
}

// ---------------------------------------------------------------------------------------------------------
// Score markers

void WorldSpawnManager::InitializeInWorldScores() {
  GameState* game = GameState::Instance();
  if (!game || !game->currentMasterWorldInfo || !game->currentMasterWorldInfo->hasLeaderboards) return;
  // The markers of the previous run go before the new scores are asked for, since AddInWorldScores
  // only adds to the list.
  CleanupAllInWorldScoreData();
  // The answer may arrive after the manager has been destroyed, so the callback holds a Ref and
  // drops the list if the manager is gone.
  engine::Ref<WorldSpawnManager> self = this;
  auto onComplete = [self](std::vector<FloatingScoreData> list) {
    if (WorldSpawnManager* manager = self.Get()) manager->AddInWorldScores(list);
  };
  StartRoutine(game->GetInWorldPlayerHighscores(std::move(onComplete)));
}

void WorldSpawnManager::AddInWorldScores(const std::vector<FloatingScoreData>& list) {
  GameState* game = GameState::Instance();
  SceneObject* tmpl = game ? game->floatingTextPrefab.Get() : nullptr;
  if (!tmpl) {
    if (!list.empty()) Log::Warning("The game has no floating text template; the scores to beat are not shown");
    return;
  }
  for (const FloatingScoreData& entry : list) {
    // The limit itself is left out: 5000 gets no marker, 5001 does.
    if (entry.score <= 5000) continue;
    SceneObject* copy = engine::Instantiate(*tmpl, Vector3::zero(), engine::Quaternion::identity());
    // Templates wait inactive in the scene.
    copy->SetActive(true);
    auto* marker = copy->AddComponent<FloatingScoreText>();
    // Every marker is recorded here because CleanupAllInWorldScoreData destroys only what this
    // list holds.
    skyScoreData.emplace_back(marker);
    marker->Initialize(entry);
  }
}

void WorldSpawnManager::CleanupAllInWorldScoreData() {
  for (const engine::Ref<FloatingScoreText>& marker : skyScoreData)
    if (FloatingScoreText* m = marker.Get()) engine::DestroyImmediate(&m->gameObject());
  skyScoreData.clear();
}

// ---------------------------------------------------------------------------------------------------------
// The pickups' magnet

float WorldSpawnManager::CalculatePowerupScale() {
  // The plain magnet is tested first, so it decides the scale when both abilities are active. The
  // result is also stored in powerupScale, which is static and so shared by all managers.
  const GameState* game = GameState::Instance();
  float scale = 1;
  if (powerup_craft::IsAbilityActive(game, ItemID::Ability_Magnet))
    scale = 2;
  else if (powerup_craft::IsAbilityActive(game, ItemID::Ability_Magnet2))
    scale = 4;
  powerupScale = scale;
  return scale;
}

void WorldSpawnManager::NotifyAbilitiesChanged() {
  // Set ahead of the early returns, so the craft is rebuilt even when the magnet scale stays the
  // same.
  playerShipChanged = true;
  GameState* game = GameState::Instance();
  if (!game || !game->spawnManager()) return;
  // The old value has to be read first, because CalculatePowerupScale overwrites it. Its results
  // are exactly 1, 2 or 4, so comparing the floats directly is enough.
  const float old = powerupScale;
  if (CalculatePowerupScale() == old) return;
  auto& all = Powerup::allSpawnedPowerups();
  engine::Log::Info("Magnet Ability changed, updating " + std::to_string(all.size()) + " powerups");
  for (auto& p : all)
    if (p) p->ResetRadius(game);
}
