// Scene-wide look: fog, ambient light and the skybox. One set for the process (the game has one scene look
// at a time); tests call Reset().
#pragma once

#include <memory>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Material;
class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
  static bool fog();
  static void SetFog(bool on);
  static FogMode fogMode();
  static void SetFogMode(FogMode m);
  static Color fogColor();
  static void SetFogColor(Color c);
  static float fogDensity();
  static void SetFogDensity(float d);
  static float fogStartDistance();
  static void SetFogStartDistance(float d);
  static float fogEndDistance();
  static void SetFogEndDistance(float d);

  // The ambient light (flat ambient: the sky colour lights everything).
  static Color ambientLight();
  static void SetAmbientLight(Color c);
  static float ambientIntensity();
  static void SetAmbientIntensity(float i);

  // The skybox material (shader "Sky"), drawn by cameras that clear to the skybox. Null: they clear to
  // their background colour.
  static const std::shared_ptr<Material>& skybox();
  static void SetSkybox(std::shared_ptr<Material> m);

  // The light that casts the shadow map; null picks the brightest directional light with shadows.
  static Light* sun();
  static void SetSun(Light* l);

  static void Reset();
};

// The scene file's way to set the look: applies its values to RenderSettings when it is enabled.
class SceneRenderSettings final : public Component {
  ENGINE_COMPONENT(SceneRenderSettings)
  SceneRenderSettings() = default;
  SceneRenderSettings(const SceneRenderSettings&) = default;

  bool mFog = false;
  FogMode mFogMode = FogMode::ExponentialSquared;
  Color mFogColor{0.5f, 0.5f, 0.5f, 1};
  float mFogDensity = 0.01f;
  float mFogStartDistance = 0, mFogEndDistance = 300;
  Color mAmbientLight{0.2f, 0.2f, 0.2f, 1};
  float mAmbientIntensity = 1;
  std::shared_ptr<Material> mSkybox;  // scene files name it by path ("Materials/Sky")
  Ref<Light> mSun;

  void Apply() const;
  void OnEnable() override { Apply(); }
  void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
