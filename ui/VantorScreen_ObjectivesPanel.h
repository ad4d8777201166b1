// The objectives panel, as far as the screen manager, the save code and the hints reach it so far: the flag
// its end-of-run level-up sequence holds, the refresh after the progress was reloaded, the hint's target and
// the configure-ship button. Its layout and refresh come with the panel itself. It never enters the screen
// stack: it shows over the end-of-run screen and the pause panel.
#pragma once

#include "engine/io/Log.h"
#include "ui/VantorScreen_Base.h"

class VantorScreen_ObjectivesPanel : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_ObjectivesPanel)
  VantorScreen_ObjectivesPanel() = default;
  VantorScreen_ObjectivesPanel(const VantorScreen_ObjectivesPanel&) = default;

  // Set while the end-of-run payout commits experience and levels up; a reload of the progress waits.
  static inline bool doingEndGameLevelUp = false;

  // Opens the player screen.
  engine::Ref<engine::SceneObject> configureShipBtn;
  // Target of the objectives hint.
  engine::Ref<engine::SceneObject> objectivesCenterObj;

  engine::SceneObject* GetDefaultSelectedButton() override { return nullptr; }
  void OnScreenDisabled() override { doingEndGameLevelUp = false; }

  // Shows the progress record afresh.
  void ForceUpdatePanel() {
    ++forceUpdateCount;
    engine::Log::Info("Objectives panel: refreshing after the progress was reloaded");
  }
  int forceUpdateCount = 0;

  void Reflect(engine::FieldVisitor& v) override;
};
