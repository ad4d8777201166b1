/*
 * Decides at each spawn whether the gate opens, and sends the craft into the portal world on
 * contact. OnSpawnedInWorld asks ShouldSpawnPortal, then sets the frame, collider and core from
 * the answer and the unlock. The distance of the last opening is static, so all gates share it and
 * one opening holds back the others.
 */
#include "world/UserWorldPortal.h"

#include "core/CurrentRoundStats.h"
#include "core/GameRandom.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "engine/io/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "world/PowerupCraft.h"
#include "world/WorldSpawnManager.h"

ENGINE_REGISTER_COMPONENT(UserWorldPortal)

void UserWorldPortal::Reflect(engine::FieldVisitor& v) {
  SpawnObjectScriptBase::Reflect(v);
  engine::Visit(v, "portalObject", portalObject);
  engine::Visit(v, "portalCore", portalCore);
  engine::Visit(v, "spawnChance", spawnChance);
  engine::Visit(v, "minDistanceBetweenPortals", minDistanceBetweenPortals);
  engine::Visit(v, "mMinStage", mMinStage);
  engine::Visit(v, "portalCollider", portalCollider);
}

bool UserWorldPortal::ShouldSpawnPortal(GameState* game) const {
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  WorldSpawnManager* sm = game ? game->spawnManager() : nullptr;
  if (!game || !craft || !sm || game->editor) {
    engine::Log::Info("SPawning portal because of special circumstances.");
    return true;
  }
  if (game->inPortalWorld || (game->roundStats && game->roundStats->enteredPortal)) return false;
  if (sm->CurrentStage() < mMinStage) return false;
  // With the default spacing and a last opening at 4000, a gate at 13999 stays shut and one at
  // 14000 may roll. From a reset value of 0, the first 10000 units have no portal. The checks
  // above and this one return before a random number is drawn, so their order affects the shared
  // generator's sequence.
  if (powerup_craft::Distance(*craft) - lastSpawnDistance < static_cast<double>(minDistanceBetweenPortals)) return false;
  // The shared generator goes on from the last reseed, so the day's field decides this too.
  return GameRandom::Range(0.0f, 1.0f) <= spawnChance;
}

void UserWorldPortal::OnSpawnedInWorld() {
  GameState* game = GameState::Instance();
  const bool open = ShouldSpawnPortal(game);
  const bool usable = !game || game->editor || powerup_craft::IsItemUnlocked(game, ItemID::Feature_UserWorldPortals);
  // The frame follows open alone, while the collider and core also need the unlock.
  if (portalObject) portalObject->SetActive(open);
  if (portalCollider) portalCollider->SetEnabled(open && usable);
  if (portalCore) portalCore->SetActive(open && usable);
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  // Recorded only after the decision, which compares against the previous opening. A gate that
  // opened but can't be entered counts too.
  if (open && craft) lastSpawnDistance = powerup_craft::Distance(*craft);
  SpawnObjectScriptBase::OnSpawnedInWorld();
}

void UserWorldPortal::RecycledIntoPool() {
  SpawnObjectScriptBase::RecycledIntoPool();
  if (portalObject) portalObject->SetActive(false);
}

void UserWorldPortal::OnTriggerEnter(engine::Collider& other) {
  GameState* game = GameState::Instance();
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  // Other colliders, including any of the craft's besides its character, are ignored.
  if (!craft || craft->character.Get() != &other) return;
  Player::NotifyEnteringPortal(craft);
  game->EnterPortalWorld();
}
