/*
 * Runs a pickup from its listing on Awake to its return to a pool. A trigger from the craft's own
 * controller leads to TouchedBy, which checks the line of sight and whether the craft may take it,
 * then DoTouchPlayer announces the pickup and DoDeath hands the object back. The hit flag blocks
 * repeated touches until OnSpawnedInWorld or SetOwnerSpawner clears it for the next use.
 */
#include "world/Powerup.h"

#include "core/GameState.h"
#include "core/Player.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/PowerupCraft.h"
#include "world/Powerup_RandomSpawner.h"
#include "world/WorldSpawnManager.h"

ENGINE_REGISTER_COMPONENT(Powerup)

using engine::Log;

Powerup::Powerup() {
  classIdx = -1;
  spawnedChunkIdx = -1;
}

std::vector<engine::Ref<Powerup>>& Powerup::allSpawnedPowerups() {
  // Built on the first call, with room for 1000 entries before the vector has to reallocate.
  static std::vector<engine::Ref<Powerup>> list = [] {
    std::vector<engine::Ref<Powerup>> l;
    l.reserve(1000);
    return l;
  }();
  return list;
}

void Powerup::ResetAllPowerupsList() {
  // The flags must be cleared along with the list; a surviving powerup still marked as listed
  // would be turned away by AddToSpawnedList. Empty references are skipped.
  for (auto& p : allSpawnedPowerups())
    if (p) p->mListed.listed = false;
  allSpawnedPowerups().clear();
}

void Powerup::AddToSpawnedList() {
  // The flag prevents duplicates without searching the list.
  if (mListed.listed) return;
  mListed.listed = true;
  allSpawnedPowerups().emplace_back(this);
}

void Powerup::Awake() { AddToSpawnedList(); }

void Powerup::Reflect(engine::FieldVisitor& v) {
  SpawnObjectScriptBase::Reflect(v);
  engine::Visit(v, "mType", mType);
  engine::Visit(v, "mPickupSound", mPickupSound);
  engine::Visit(v, "mHitEffect", mHitEffect);
  engine::Visit(v, "defaultCollisionRadius", defaultCollisionRadius);
  engine::Visit(v, "setRadius", setRadius);
  engine::Visit(v, "mySpawner", mySpawner);
  engine::Visit(v, "mySpawnerPrefabIndex", mySpawnerPrefabIndex);
}

void PowerupPrefabInfo::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "Template", Template);
  engine::Visit(v, "mFrequency", mFrequency);
  engine::Visit(v, "mMinStage", mMinStage);
  engine::Visit(v, "mMaxStage", mMaxStage);
  engine::Visit(v, "mRequiredItemUnlock", mRequiredItemUnlock);
  engine::Visit(v, "mMinDistanceBetween", mMinDistanceBetween);
}

// A region warp keeps the collider size it has, yet is still marked as set. For the others the
// radius is computed from the default, not the current size, so repeated calls do not compound the
// scale.
void Powerup::ResetRadius(GameState*) {
  if (mType != PT_RegionWarp) {
    const float r = defaultCollisionRadius * WorldSpawnManager::powerupScale;
    if (auto* capsule = gameObject().GetComponent<engine::CapsuleCollider>()) {
      if (capsule->radius() != r) capsule->SetRadius(r);
    } else if (auto* sphere = gameObject().GetComponent<engine::SphereCollider>()) {
      sphere->SetRadius(r);
    }
  }
  setRadius = true;
}

void Powerup::SetupTemplate_WorldLoaded() {
  GameState* game = GameState::Instance();
  if (!game) return;
  if (setRadius) Log::Warning("Double set radius! " + gameObject().name());
  if (!game->editor) ResetRadius(game);
}

void Powerup::OnSpawnedInWorld() {
  if (engine::Application::isDevelopmentBuild() && classIdx == -1)
    Log::Warning("Powerup spawned without a spawnable class index... " + gameObject().name());
  hit = false;
  SpawnObjectScriptBase::OnSpawnedInWorld();
}

void Powerup::SetOwnerSpawner(Powerup_RandomSpawner* spawner, int32_t prefabIdx) {
  hit = false;
  mySpawner = spawner;
  mySpawnerPrefabIndex = prefabIdx;
}

void Powerup::OnTriggerEnter(engine::Collider& other) {
  GameState* game = GameState::Instance();
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  // Other colliders, including others on the craft, are ignored.
  if (!craft || craft->character.Get() != &other) return;
  TouchedBy(craft, other);
}

void Powerup::TouchedBy(Player* player, engine::Collider& craftCollider) {
  if (hit) return;
  // Before the tests: a pickup refused once stays inert until it is placed again.
  hit = true;
  auto* own = gameObject().GetComponent<engine::Collider>();
  const engine::Vector3 from = own ? own->bounds().center : transform().position();
  const engine::Vector3 to = craftCollider.bounds().center;
  const engine::Vector3 delta = to - from;
  const float distance = delta.magnitude();
  // Casts from the pickup to the craft against the buildings layer alone, so a wall between them
  // blocks the pickup. The distance test comes first because coinciding centres would divide by
  // zero.
  if (distance > 0 && engine::Physics::Raycast(from, delta / distance, nullptr, distance, 1 << GameState::LAYER_BUILDINGS))
    return;
  if (!powerup_craft::CanGrabPowerup(*player, mType)) return;
  if (powerup_craft::MagnetActive()) powerup_craft::TriggerMagnetEffect(*player);
  DoTouchPlayer(player);
}

void Powerup::DoTouchPlayer(Player* player) {
  powerup_craft::NotifyTouchedPowerup(*player, mType, mPickupSound);
  // The pooled hit effects are the spawn manager's; they play once it has them.
  if (mHitEffect && spawnManager) spawnManager->PlayPowerupFX(mType, this, transform().position() + engine::Vector3{50, 0, 0});
  DoDeath();
}

// Picks the pool by owner. A class index of 0 or more means the spawn manager's bucket, and the
// recycled check keeps the object from being returned twice; otherwise a random spawner takes it
// back under its prefab index. With neither, the object stays where it is, and development builds
// log a warning.
void Powerup::DoDeath() {
  spawnedChunkIdx = -1;
  if (classIdx >= 0) {
    if (!recycled && spawnManager) spawnManager->RecycleBuildingIntoBucket(this, classIdx, true, false);
  } else if (mySpawner) {
    Powerup_RandomSpawner::RecyclePowerup(mySpawnerPrefabIndex, &gameObject());
  } else if (engine::Application::isDevelopmentBuild()) {
    engine::Transform* parent = transform().parent();
    Log::Warning("Powerup " + gameObject().name() + " (parent " + (parent ? parent->gameObject().name() : "none") +
                 ", kind " + std::to_string(mType) + ", row " + std::to_string(mySpawnerPrefabIndex) +
                 ", class " + std::to_string(classIdx) + ") belongs to no pool and stays in place");
  }
}
