// The in-run HUD, as far as the game shell reaches it so far: the pause button that a fullscreen exit
// presses, and the resume button selected while paused. Score, multiplier pips, counters and the pause panel
// come with the HUD itself.
#pragma once

#include "ui/VantorScreen_Base.h"

class VantorScreen_GameHud : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_GameHud)
  VantorScreen_GameHud() = default;
  VantorScreen_GameHud(const VantorScreen_GameHud&) = default;

  engine::Ref<engine::SceneObject> pauseButton;
  engine::Ref<engine::SceneObject> resumeButton;
  // Shown while the run is in a portal world.
  engine::Ref<engine::SceneObject> portalIndicatorObj;

  engine::SceneObject* GetDefaultSelectedButton() override;
  void OnScreenEnabled() override;
  void OnClickPause(engine::SceneObject* clicked);
  void OnClickResume(engine::SceneObject* clicked);

  void Reflect(engine::FieldVisitor& v) override;
};
