// The sun: the run's clock. A pivot that follows the craft, with the visible sun hanging from it, turns its
// roll angle (the sun angle) from the world's begin angle toward the sunset, every second frame. Each of those
// steps casts the shadow ray from the camera toward the sun and tells the craft its light level (1 in
// sunlight, 0.01 in shadow, 0 once the sun has set), colours the sky, fog, ambient and sun light from the
// world's sky keys, and blends the stack of timed light overrides on top (speed-boost tints, the world's
// colour events, the screen fades).
//
//   sun->Init();                       // once, after the load sequence copied the sun's template
//   sun->SetPlayer(player);            // each run: the craft, the world, then the 15-degree start nudge
//   sun->ResetRound(worldDef);
//   sun->BeginRound();
//   sun->AddRotation(2, 3);            // a pain object: the sunset comes 2 degrees closer over 3 s
//
//   LightOverride flash;  flash.mOverrideScreenColor = true;  flash.mScreenColor = {255, 255, 255, 255};
//   sun->AddColorOverride(std::make_shared<LightOverride>(flash));
//   engine::Color c = sun->GetCurrentScreenColor(sun->defaultScreenFadeColor);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "ui/ScreenFadeManager.h"
#include "ui/VelkoraHUD.h"
#include "world/LightOverride.h"

namespace engine {
class AudioClip;
class Material;
}  // namespace engine
class Player;
class WorldDefinition;

// One live entry of the override stack. The override is shared with whoever added it, so the same record
// may be live several times.
struct LightOverrideInstance {
  std::shared_ptr<LightOverride> mOverride;
  // Starts at the duration and goes negative during the blend-out.
  float mTimeLeft = 0;
  float mCurrentWeight = 0;
};

class SunPivot : public engine::Component {
  ENGINE_COMPONENT(SunPivot)
  SunPivot() = default;
  SunPivot(const SunPivot&) = default;

  // --- Tuning and scene references (the sun's template sets these) -----------------------------------------
  // Sun angle at which a run starts; the world's value replaces it at each run.
  float mBeginRotation = 60;
  // The visible sun, a child placed away from the pivot; it carries the blur trail.
  engine::Ref<engine::SceneObject> mSun;
  float mLineRendererStretchScale = 1;
  // How many times larger the sun is at sunset.
  float SunsetScaleFactor = 2;
  std::shared_ptr<engine::AudioClip> sunDropAudio, sunRiseAudio;

  // --- Found at Init ---------------------------------------------------------------------------------------
  engine::Ref<engine::Light> mSunLight;
  engine::Ref<engine::MeshRenderer> mHorizonObj;
  engine::Ref<engine::MeshRenderer> mSunsetSheetObj;
  engine::Ref<engine::LineRenderer> mBlurTrailRenderer;
  engine::Ref<engine::SceneObject> horizonRoot;
  // "HorizonObjRoot" less the pivot, at Init; the craft copies it when a world starts.
  engine::Vector3 mHorizonRootObjOffset;
  std::shared_ptr<engine::Material> defaultSkyboxMat;
  engine::Color defaultSunlightColor = engine::Color::white();
  float startScale = 1;

  // --- State -----------------------------------------------------------------------------------------------
  engine::Ref<Player> mPlayer;
  // The world the colours and the turning come from; the editor's while editing.
  std::shared_ptr<WorldDefinition> worldDef;
  float extraRotRate = 0;
  bool inShadow = false;
  // The running nudge; lerpTimeLeft 0 when none runs, and then targetAngles follows the sun.
  float lerpTimeLeft = 0, lerpTimeTotal = 0;
  float lerpStartAngles = 0, targetAngles = 0;
  float lastUpdateTime = 0;
  // The pivot's turning speed with its sign reversed, smoothed; stretches the blur trail.
  float rotRateSmoothed = 0;

  static constexpr float FOG_MIN_DENSITY = 0.001f;
  static constexpr float FOG_MAX_DENSITY = 0.01f;
  // Base colour of the screen fades: white with no alpha, so a fade at the bottom of the stack takes its
  // hue from the fade itself.
  engine::Color defaultScreenFadeColor{1, 1, 1, 0};
  // Ascending priority; equal priorities in the order they were added.
  std::vector<LightOverrideInstance> mLightAndColorOverrides;

  // --- The clock -------------------------------------------------------------------------------------------
  void Init();
  void SetPlayer(Player* player);
  // Sky, fog and sun for a run in world (also the editor's world when it loads one).
  void ResetRound(std::shared_ptr<WorldDefinition> world);
  void ResetTime();
  void BeginRound() { AddRotation(15, 6); }
  void EndRound() {}
  // A timed nudge of the sun angle, positive toward the sunset, eased by the square root of the time spent.
  void AddRotation(float deltaDegrees, float time);
  void HitPainPowerup() { AddRotation(2, 3); }
  void GotSpeedBoost() { AddRotation(-2.75f, 3); }
  void GlancedBuilding();
  // The pivot's roll, degrees in [0, 360).
  float SunAngle() const;
  bool SunIsSet() const;
  bool InRound() const;
  bool InShadow() const { return inShadow; }
  // Turns faster by rate degrees a second for duration seconds.
  engine::Routine DoExtraRot(float rate, float duration);

  // --- Colours and overrides -------------------------------------------------------------------------------
  void AddColorOverride(std::shared_ptr<LightOverride> o);
  // Removes the topmost entry with that tag, at most one.
  void RemoveColorOverride(const std::string& tag);
  void UpdateColorOverrides(float dt);
  engine::Color GetCurrentSkyColor(engine::Color baseColor) const;
  engine::Color GetCurrentAmbientColor(engine::Color baseColor) const;
  engine::Color GetCurrentSunlightColor(engine::Color baseColor) const;
  engine::Color GetCurrentScreenColor(engine::Color baseColor) const;
  float GetCurrentIntensity() const;
  // The sky keys at the sun angle and the overrides, onto the skybox, fog, sun light, horizon and glow sheet.
  void UpdateSunColor();

  // --- Component -------------------------------------------------------------------------------------------
  void Reflect(engine::FieldVisitor& v) override;
  // Every second frame while time runs (see the file's head).
  void Update() override;

private:
  void SetAngle(float angle);
  void ShadowTest(Player& player, engine::Color& base, float& bonus);
  void DebugKeys();
  static void ActivateFadeManager();
};
