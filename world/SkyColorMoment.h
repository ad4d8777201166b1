// One sky colour key: the sky and sunset-glow colours at a sun angle.
#pragma once

#include "engine/reflect/Reflect.h"
#include "world/ColorSerialized.h"

class SkyColorMoment {
public:
  static constexpr const char* kReflectName = "SkyColorMoment";

  // Sun angle in degrees at which the key holds; a world's keys are kept in ascending mTime.
  float mTime = 0;
  ColorSerialized mSkyColor{127, 127, 127, 255};
  ColorSerialized mSunsetColor{0, 0, 0, 0};

  void Reflect(engine::FieldVisitor& v);
};
