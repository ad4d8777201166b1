// The move part of a move event: how an object travels toward its target plus an offset.
#pragma once

#include <cstdint>

#include "engine/reflect/Reflect.h"
#include "world/Vector3Serialized.h"

// The interpolation curve of a move or rotation. The names, misspelling included, are what files hold.
enum class MoveObjectType : int32_t {
  Interpolate_Linear = 0,
  Interpolate_Smooth = 1,
  Interpolate_EaseIn = 2,
  Ineterpolate_EaseInSteep = 3,
  Accelerate = 4,
};
const engine::EnumNames& ReflectEnumNames(MoveObjectType);

// World: the offset is added in world axes; Local: it is turned by the target's orientation first.
enum class OffsetSpace : int32_t { World = 0, Local = 1 };
const engine::EnumNames& ReflectEnumNames(OffsetSpace);

class MoveObjectParameters {
public:
  static constexpr const char* kReflectName = "MoveObjectParameters";

  MoveObjectType moveType = MoveObjectType::Interpolate_Linear;
  // Seconds; 0 or less places the object at once.
  float Interpolate_Time = 0;
  // Units per second squared, for Accelerate.
  float Acceleration = 0;
  // Units per second, the speed cap of Accelerate.
  float Accelerate_MaxSpeed = 0;
  OffsetSpace targetOffsetSpace = OffsetSpace::World;
  bool faceMovementDirection = false;
  Vector3Serialized offset;

  void Reflect(engine::FieldVisitor& v);
};
