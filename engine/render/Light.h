// Lights. The first enabled directional light with shadows (or RenderSettings::sun) casts the shadow map;
// point lights light lit shaders within their range (the nearest few to the camera, see QualitySettings).
#pragma once

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

// The values are fixed by hand and zero is Spot, while a new Light starts as Directional (1), so a
// zeroed value is not the same as the default.
enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light final : public Component {
  ENGINE_COMPONENT(Light)
  Light() = default;
  Light(const Light&) = default;
  ~Light() override;

  // Hands back a reference to one shared list, not a copy. The raw pointers do not keep their
  // lights alive, so holding on to one past the light's life is not allowed.
  static const std::vector<Light*>& allLights();

  LightType type() const { return mType; }
  void SetType(LightType t) { mType = t; }
  Color color() const { return mColor; }
  void SetColor(Color c) { mColor = c; }
  float intensity() const { return mIntensity; }
  void SetIntensity(float i) { mIntensity = i; }
  float range() const { return mRange; }
  // Like the other setters here, this stores the number as given, with no clamping, so a negative
  // range stays negative.
  void SetRange(float r) { mRange = r; }
  float spotAngle() const { return mSpotAngle; }
  void SetSpotAngle(float a) { mSpotAngle = a; }
  LightShadows shadows() const { return mShadows; }
  void SetShadows(LightShadows s) { mShadows = s; }
  float shadowStrength() const { return mShadowStrength; }
  void SetShadowStrength(float s) { mShadowStrength = s; }
  float shadowBias() const { return mShadowBias; }
  void SetShadowBias(float b) { mShadowBias = b; }
  uint32_t cullingMask() const { return mCullingMask; }
  void SetCullingMask(uint32_t m) { mCullingMask = m; }

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(FieldVisitor& v) override;
  // Gives out the slot itself for changing in place. It lives inside the light, so the reference
  // ends with it.
  detail::RegistrySlot& registrySlot() { return mSlot; }

private:
  LightType mType = LightType::Directional;
  Color mColor = Color::white();
  float mIntensity = 1;
  float mRange = 10;
  float mSpotAngle = 30;
  LightShadows mShadows = LightShadows::None;
  float mShadowStrength = 1;
  float mShadowBias = 0.05f;
  // All 32 bits set, so a new light's mask leaves nothing out; clearing bit 0, for example, gives
  // 0xfffffffe.
  uint32_t mCullingMask = 0xffffffffu;
  detail::RegistrySlot mSlot;
};

}  // namespace engine
