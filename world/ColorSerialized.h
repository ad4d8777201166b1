// A colour as world files store it: four integers, 0 to 255 by convention (not clamped), written as the
// attributes r, g, b and a.
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"

class ColorSerialized {
public:
  static constexpr const char* kReflectName = "ColorSerialized";

  int32_t r = 0, g = 0, b = 0, a = 0;

  constexpr ColorSerialized() = default;
  constexpr ColorSerialized(int32_t r_, int32_t g_, int32_t b_, int32_t a_) : r(r_), g(g_), b(b_), a(a_) {}

  // Each channel divided by 255; values above 255 give channels above 1.
  engine::Color ToColor() const;

  friend bool operator==(const ColorSerialized& x, const ColorSerialized& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }

  void Reflect(engine::FieldVisitor& v);
};
