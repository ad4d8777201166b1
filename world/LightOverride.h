// A timed override of the sun, sky, ambient and screen colours and the sun's intensity. Worlds store them in
// their colour events; the sun keeps live entries of them on its override stack.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/Reflect.h"
#include "world/ColorSerialized.h"

class LightOverride {
public:
  static constexpr const char* kReflectName = "LightOverride";

  bool mOverrideSunColor = false;
  ColorSerialized mSunColor{0, 0, 0, 255};
  bool mOverrideSkyColor = false;
  ColorSerialized mSkyColor{0, 0, 0, 255};
  bool mOverrideAmbientColor = false;
  ColorSerialized mAmbientColor{0, 0, 0, 255};
  bool mOverrideScreenColor = false;
  ColorSerialized mScreenColor{0, 0, 0, 0};
  bool mOverrideSunIntensity = false;
  float mSunIntensity = 0.25f;
  // Seconds at full effect from the moment the override is added; the blend-in happens inside it.
  float mDuration = 0;
  float mBlendWeight = 1;
  float mBlendInTime = 0.5f;
  float mBlendOutTime = 0.5f;
  // Higher values apply later and so win.
  int32_t mPriority = 1;
  std::string mTag;

  void Reflect(engine::FieldVisitor& v);
};
