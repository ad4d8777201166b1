// Drives the main camera's colour overlay from the sun's screen colour while a screen fade is in effect.
// Its object ("FadeManager", made by the game shell) is inactive while no fade shows, so the overlay costs
// nothing then: the sun activates it when a fade with a visible colour gets weight, and it deactivates
// itself (switching the overlay off) in the first frame whose blended colour has no alpha.
#pragma once

#include "engine/render/ImageEffects.h"
#include "engine/scene/Component.h"

class ScreenFadeManager : public engine::Component {
  ENGINE_COMPONENT(ScreenFadeManager)
  ScreenFadeManager() = default;
  ScreenFadeManager(const ScreenFadeManager&) = default;

  // Taken from the main camera when unset.
  engine::Ref<engine::ColorOverlay> overlayEffect;

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
};
