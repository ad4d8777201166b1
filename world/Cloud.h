// A cloud of the spawn manager's pool: flying into it counts the craft's "clouds touched" statistic once
// per three seconds of contact.
#pragma once

#include <memory>

#include "engine/scene/Routine.h"
#include "world/SpawnObjectScriptBase.h"

namespace engine {
class Collider;
class Material;
}

class Cloud : public SpawnObjectScriptBase {
  ENGINE_COMPONENT(Cloud)
  Cloud() = default;
  // A copy fades with a material of its own, made by the spawn manager.
  Cloud(const Cloud& other) : SpawnObjectScriptBase(other) {}

  // The craft's contact has been counted and is not re-armed yet.
  bool hit = false;
  static constexpr float kResetCollisionTime = 3;
  // This cloud's fade-in material, released with the cloud.
  std::shared_ptr<engine::Material> fadeMaterial;

  bool IsDynamic() override { return true; }
  void OnTriggerEnter(engine::Collider& other) override;
  void OnDisable() override;
  engine::Routine ResetCloudCollision();
};
