// A growing sphere around a source that runs an event when it reaches the craft.
#pragma once

#include <string>

#include "engine/scene/Object.h"
#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"
#include "world/MaterialRef.h"

namespace engine {
class Transform;
}

class GE_Shockwave : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_Shockwave";
  // The asset-library id of the sphere's template.
  static constexpr const char* debugSpherePrefabName = "UnitSphere";

  GameObjectLink sourceObject;
  float startRadius = 0;
  float endRadius = 0;
  // Seconds of growth; must be above 0.
  float duration = 1;
  std::string hitPlayerEventID;
  bool drawSphere = false;
  MaterialRef mShockwaveMaterial{"default", nullptr};

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
  // The wave's growth, on the explosion root's own component; runs the hit event at most once.
  engine::Routine DoGrowth(engine::Ref<SpawnObjectScriptBase> explosion, engine::Ref<SpawnObjectScriptBase> source,
                           int32_t contextID, engine::Vector3 position, engine::Ref<engine::Transform> sphere,
                           engine::Vector3 scale, engine::Ref<engine::Transform> craft);
  // Whether the segment flown in a frame touches the sphere; never for a segment of length 0.
  static bool DoesLineSegmentIntersectSphere(engine::Vector3 start, engine::Vector3 end, engine::Vector3 centre,
                                             float radius);

private:
  static engine::Routine RemoveWhenIdle(engine::Ref<engine::SceneObject> root);
};
