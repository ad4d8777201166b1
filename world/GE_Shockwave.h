// A growing sphere around a source that runs an event when it reaches the craft.
#pragma once

#include <string>

#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"
#include "world/MaterialRef.h"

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
};
