// The level-up screen: fading panels that present what a new level unlocks, item by item, then the level's
// tris, with a next button. The objectives panel's payout opens it, fills it and steps it on; the next
// button is bound in the scene to the panel's LevelUpNextButton.
//
//   levelup->FadeInPanels();    // shows the screen and fades every panel in
//   levelup->FadeOutPanels();   // fades them out; the screen hides itself when the first panel is clear
#pragma once

#include <vector>

#include "engine/widgets/UITween.h"
#include "ui/VantorScreen_Base.h"

class VantorScreen_Levelup : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_Levelup)
  VantorScreen_Levelup() = default;
  VantorScreen_Levelup(const VantorScreen_Levelup&) = default;

  engine::Ref<engine::SceneObject> nextBtn;
  std::vector<engine::Ref<engine::TweenAlpha>> panels;

  engine::SceneObject* GetDefaultSelectedButton() override { return nextBtn.Get(); }
  void FadeInPanels();
  void FadeOutPanels();

  void Awake() override;
  void Reflect(engine::FieldVisitor& v) override;

private:
  void OnFirstPanelFinished();
};
