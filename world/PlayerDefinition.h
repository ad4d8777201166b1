// A world's flight and camera parameters for the craft.
#pragma once

#include "engine/reflect/Reflect.h"
#include "world/Vector3Serialized.h"

class PlayerDefinition {
public:
  static constexpr const char* kReflectName = "PlayerDefinition";
  // Euler degrees; the craft also uses it instead of the world's camera rotation in VR mode.
  static constexpr Vector3Serialized DEFAULT_CAMERA_ORIENTATION{1.644791f, 0, 0};

  float maxSpeed = 600;
  float acceleration = 75;
  float strafeAccel = 475;
  float maxStrafeSpeed = 400;
  float strafeBrakeFriction = 2;
  float playerScale = 1;
  float floatHeight = 2.6f;
  // Fraction of maxSpeed added per region reached.
  float speedIncreasePerRegion = 0.05f;
  Vector3Serialized cameraOffset{0, 3.157f, -15.66234f};
  Vector3Serialized cameraRotation = DEFAULT_CAMERA_ORIENTATION;

  void Reflect(engine::FieldVisitor& v);
};
