// A gate in the field that, with a chance and a least spacing along the run, opens and carries the craft into
// the day's portal world. A player without the portal unlock sees the frame but cannot enter.
#pragma once

#include "world/SpawnObjectScriptBase.h"

class GameState;
namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

class UserWorldPortal : public SpawnObjectScriptBase {
  ENGINE_COMPONENT(UserWorldPortal)
  UserWorldPortal() = default;
  UserWorldPortal(const UserWorldPortal&) = default;

  engine::Ref<engine::SceneObject> portalObject;
  // Shown only when the portal can be entered.
  engine::Ref<engine::SceneObject> portalCore;
  float spawnChance = 0.5f;
  float minDistanceBetweenPortals = 10000;
  int32_t mMinStage = 1;
  engine::Ref<engine::Collider> portalCollider;
  // Run distance at which the last portal opened.
  static inline double lastSpawnDistance = 0;

  static void ResetRound() { lastSpawnDistance = 0; }
  static void PlayerTeleported(float deltaX) { lastSpawnDistance += deltaX; }
  bool ShouldSpawnPortal(GameState* game) const;

  bool IsDynamic() override { return true; }
  void OnSpawnedInWorld() override;
  void RecycledIntoPool() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Reflect(engine::FieldVisitor& v) override;
};
