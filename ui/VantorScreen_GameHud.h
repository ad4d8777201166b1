// The in-run HUD: the score, the multiplier with its five tri-combo pips, the floating bonus labels, the
// jump and shield counters, the three ability icons, the centre message, the portal indicator and the
// pause panel. It computes almost nothing: the craft and the game controller call it and write its labels.
//
//   hud->ResetHud();                  // run start: pips unlit, message parked
//   hud->AddTriComboPip();            // a tri: the next pip lights; the fifth flashes the whole row
//   hud->UpdatePickupCount(0, 2, 3);  // "2/3" jumps
#pragma once

#include <vector>
#include <cstdint>
#include <string>

#include "engine/math/Math.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "ui/VantorScreen_Base.h"


// One pickup slot: the pickup's icon, its "2/3" counter and the frame around both.
class PickupHudObject {
public:
  engine::Ref<engine::SceneObject> model;
  engine::Ref<engine::UILabel> counterLabel;
  engine::Ref<engine::SceneObject> holder;
  void Reflect(engine::FieldVisitor& v);
};

class AbilityHudObject {
public:
  engine::Ref<engine::UISprite> icon;
  engine::Ref<engine::SceneObject> holder;
  void Reflect(engine::FieldVisitor& v);
};

class VantorScreen_GameHud : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_GameHud)
  VantorScreen_GameHud() = default;
  VantorScreen_GameHud(const VantorScreen_GameHud&) = default;

  static constexpr int32_t kPipCount = 5;
  static constexpr float kFilledStep = 0.15f;

  engine::Ref<engine::SceneObject> hudMsgObj;
  engine::Ref<engine::Transform> hudMsgAnim;
  engine::Ref<engine::SceneObject> multiplierPipTemplate;
  engine::Ref<engine::UIGrid> multiplierPipGrid;
  engine::Ref<engine::UISprite> multiplierBG;
  engine::Ref<engine::UILabel> scoreLabel;
  engine::Ref<engine::UILabel> multiplierLabel;
  engine::Ref<engine::UILabel> messageLabel;
  engine::Ref<engine::SceneObject> multiplierRoot;
  engine::Ref<engine::SceneObject> pauseButton;
  engine::Ref<engine::SceneObject> resumeButton;
  engine::Ref<engine::SceneObject> cameraToggleButton;
  engine::Ref<engine::SceneObject> mainMenuButton;
  // Shown while the run is in a portal world.
  engine::Ref<engine::SceneObject> portalIndicatorObj;
  engine::Ref<engine::UILabel> cameraModeLabel;
  engine::Ref<engine::SceneObject> controlsToggleButton;
  engine::Ref<engine::UILabel> controlsToggleLabel;
  engine::Ref<engine::UILabel> extraScoreTemplate;
  engine::Ref<engine::Transform> scoreBGParent;
  float scoreBGShiftPerDigit = 0;
  int32_t scoreBGMinDigits = 0;
  engine::Ref<engine::SceneObject> jumpButton;
  // Slot 0 jumps, 1 shields; 2 is laid out like them and not driven.
  std::vector<PickupHudObject> pickupSlots = std::vector<PickupHudObject>(3);
  std::vector<AbilityHudObject> abilitySlots = std::vector<AbilityHudObject>(3);
  int32_t comboCountCurrent = 0;
  bool doingTriLevelupSequence = false;

  engine::SceneObject* GetDefaultSelectedButton() override;
  void OnScreenEnabled() override;
  void ActivatePause();
  void OnClickPause(engine::SceneObject* clicked);
  void OnClickResume(engine::SceneObject* clicked);
  void onClickCameraToggle(engine::SceneObject* clicked);
  void OnClickControlsToggle(engine::SceneObject* clicked);
  void OnClickMain(engine::SceneObject* clicked);
  void OnPressJump(engine::SceneObject* source, bool pressed);
  static void UpdateControlsToggleLabel(engine::UILabel* label);
  void UpdateCameraModeLabel();
  static bool ShowJumpButton();
  void OnUpdateJumpVisibility();

  void SetupTriComboGrid();
  void ResetTriComboCount();
  void AddTriComboPip();
  void AddPoints(float points);
  void UpdatePickupCount(int32_t index, int32_t amount, int32_t max);
  void UpdateAbilities();
  void ResetHud();
  void HudMessageDeactivated();

  // The 1,234,567 form of the score and the bonus labels.
  static std::string GroupSeparated(int64_t value);

  void Update() override;
  void Reflect(engine::FieldVisitor& v) override;

private:
  void PreparePips();
  engine::SceneObject* Pip(int32_t index) const;
  engine::Routine AddTriPipInternal(int32_t index);
  engine::Routine ComboFilledSequenced();
  engine::Vector3 mPipScale{1, 1, 1};
  bool mPipsPrepared = false;
};
