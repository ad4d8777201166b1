// The rating dialog: a title, a slider between a minimum and a maximum value, and OK and Cancel. OK reports
// the value under the slider (the start value when it was not moved). Open it through
// VantorManager::RatingDialog.
#pragma once

#include <string>

#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISlider.h"
#include "ui/DialogType.h"
#include "ui/VantorScreen_Base.h"

class VantorScreen_RatingDialog : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_RatingDialog)
  VantorScreen_RatingDialog() = default;
  VantorScreen_RatingDialog(const VantorScreen_RatingDialog&) = default;

  engine::Ref<engine::UISlider> slider;
  engine::Ref<engine::UILabel> ratingLabel;
  engine::Ref<engine::UILabel> title;
  engine::Ref<engine::SceneObject> okButton;
  engine::Ref<engine::SceneObject> cancelButton;
  // Always hidden.
  engine::Ref<engine::SceneObject> downVoteButton;
  engine::Ref<engine::SceneObject> upVoteButton;
  float minValue = 0, maxValue = 1, currentValue = 0;
  GenericRatingDialogMessage onOKMessage;
  GenericDialogMessage onCancelMessage;

  void DoDialog(const std::string& titleText, float startValue, float minV, float maxV, int steps,
                GenericRatingDialogMessage onOK, GenericDialogMessage onCancel);
  // Hung on the slider's change event.
  void OnSliderChange();
  engine::SceneObject* GetDefaultSelectedButton() override { return okButton.Get(); }
  void OnScreenEnabled() override;
  void onClickOK(engine::SceneObject* clicked);
  void onClickCancel(engine::SceneObject* clicked);

  // A value as the rating label shows it: the shortest text that reads back as the same float ("3",
  // "2.5", "0.1").
  static std::string FormatValue(float value);

  void Reflect(engine::FieldVisitor& v) override;
};
