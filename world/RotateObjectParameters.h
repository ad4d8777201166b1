// The rotate part of a rotate event: how an object turns toward its target's rotation plus an offset.
// Acceleration, Accelerate_MaxSpeed and targetOffsetSpace are stored but do nothing for rotations.
#pragma once

#include "engine/reflect/Reflect.h"
#include "world/MoveObjectParameters.h"
#include "world/Vector3Serialized.h"

class RotateObjectParameters {
public:
  static constexpr const char* kReflectName = "RotateObjectParameters";

  MoveObjectType moveType = MoveObjectType::Interpolate_Linear;
  float Interpolate_Time = 0;
  float Acceleration = 0;
  float Accelerate_MaxSpeed = 0;
  OffsetSpace targetOffsetSpace = OffsetSpace::World;
  // Euler degrees.
  Vector3Serialized rotationOffset;

  void Reflect(engine::FieldVisitor& v);
};
