// A vector as world files store it: three floats, written as the attributes x, y and z.
#pragma once

#include <string>

#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"

class Vector3Serialized {
public:
  static constexpr const char* kReflectName = "Vector3Serialized";

  float x = 0, y = 0, z = 0;

  constexpr Vector3Serialized() = default;
  constexpr Vector3Serialized(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  engine::Vector3 ToVector() const { return {x, y, z}; }
  // The three components as text (seven significant digits) into target[0..2].
  static void ToStrings(const Vector3Serialized& source, std::string* target);

  friend bool operator==(const Vector3Serialized& a, const Vector3Serialized& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }

  void Reflect(engine::FieldVisitor& v);
};
