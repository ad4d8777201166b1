// What the spawn manager does for parts of the game that are not built yet: clouds, whiz-by sounds, pickup
// effects and rival score markers; and the pickups' magnet scale. Each says once that it is not built yet.
#include "core/GameSeams.h"
#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/PowerupCraft.h"
#include "world/WorldSpawnManager.h"

void WorldSpawnManager::InitClouds() { seam::NotBuilt("WorldSpawnManager.InitClouds", false); }
void WorldSpawnManager::InitPowerupFX() { seam::NotBuilt("WorldSpawnManager.InitPowerupFX", false); }
void WorldSpawnManager::CreateWhizByObjects() { seam::NotBuilt("WorldSpawnManager.CreateWhizByObjects", false); }
void WorldSpawnManager::InitializeInWorldScores() {
  seam::NotBuilt("WorldSpawnManager.InitializeInWorldScores", false);
}
void WorldSpawnManager::UpdateClouds() { seam::NotBuilt("WorldSpawnManager.UpdateClouds", false); }
void WorldSpawnManager::RecycleAllClouds() { seam::NotBuilt("WorldSpawnManager.RecycleAllClouds", false); }
void WorldSpawnManager::DestroyCloudPool() { seam::NotBuilt("WorldSpawnManager.DestroyCloudPool", false); }
void WorldSpawnManager::DestroyPowerupFXPools() { seam::NotBuilt("WorldSpawnManager.DestroyPowerupFXPools", false); }
void WorldSpawnManager::DestroyWhizByObjects() { seam::NotBuilt("WorldSpawnManager.DestroyWhizByObjects", false); }
void WorldSpawnManager::DestroyInWorldScores() { seam::NotBuilt("WorldSpawnManager.DestroyInWorldScores", false); }
float WorldSpawnManager::CalculatePowerupScale() {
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
  playerShipChanged = true;
  GameState* game = GameState::Instance();
  if (!game || !game->spawnManager()) return;
  const float old = powerupScale;
  if (CalculatePowerupScale() == old) return;
  auto& all = Powerup::allSpawnedPowerups();
  engine::Log::Info("Magnet Ability changed, updating " + std::to_string(all.size()) + " powerups");
  for (auto& p : all)
    if (p) p->ResetRadius(game);
}

engine::SceneObject* WorldSpawnManager::GetPowerupFX(int32_t, Powerup*) {
  seam::NotBuilt("WorldSpawnManager.GetPowerupFX", false);
  return nullptr;
}

void WorldSpawnManager::RecyclePowerupFX(Powerup*, engine::SceneObject*, int32_t) {
  seam::NotBuilt("WorldSpawnManager.RecyclePowerupFX", false);
}

void WorldSpawnManager::PlayPowerupFX(int32_t kind, Powerup* powerup, engine::Vector3 position) {
  engine::SceneObject* effect = GetPowerupFX(kind, powerup);
  if (!effect) return;
  effect->transform().SetPosition(position);
  effect->SetActive(true);
  RecyclePowerupFX(powerup, effect, kind);
}
