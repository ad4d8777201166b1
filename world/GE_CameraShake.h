// Shakes the camera, at full power within rangeMin of the source and not at all from rangeMax on.
#pragma once

#include <cstdint>

#include "world/GameEventBase.h"
#include "world/Vector3Serialized.h"

class GE_CameraShake : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_CameraShake";

  int32_t numShakes = 1;
  // Largest camera displacement per axis at full power.
  Vector3Serialized positionExtents;
  // Largest camera rotation per axis at full power.
  Vector3Serialized rotationExtents;
  float initialDistance = 0;
  float speed = 1;
  // 0 to 1; larger values decay faster.
  float decay = 0.5f;
  float rangeMin = 50;
  float rangeMax = 150;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
