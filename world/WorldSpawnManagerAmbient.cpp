// What the spawn manager does for parts of the game that are not built yet: clouds, whiz-by sounds, pickup
// effects, rival score markers and the pickups' magnet scale. Each says once that it is not built yet.
#include "core/GameSeams.h"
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
  seam::NotBuilt("WorldSpawnManager.CalculatePowerupScale", false);
  return powerupScale;
}
