/*
 * Maps a slider position between 0 and 1 onto a caller's value range and hands the result to a
 * callback. DoDialog stores the range, places the slider and keeps both callbacks; each slider
 * change then recomputes currentValue and its label. OK and Cancel hide the dialog, call their
 * callback and leave the screen, and only OK passes the value on.
 */
#include "ui/VantorScreen_RatingDialog.h"

#include "ui/ButtonBinding.h"

#include <charconv>

#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UIButton.h"

using engine::SceneObject;

ENGINE_REGISTER_COMPONENT(VantorScreen_RatingDialog)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_RatingDialog, VantorScreen_Base>();
  engine::Messages::Register<VantorScreen_RatingDialog>("OnSliderChange", &VantorScreen_RatingDialog::OnSliderChange);
  return true;
}();

}  // namespace

void VantorScreen_RatingDialog::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "slider", slider);
  engine::Visit(v, "ratingLabel", ratingLabel);
  engine::Visit(v, "title", title);
  engine::Visit(v, "okButton", okButton);
  engine::Visit(v, "cancelButton", cancelButton);
  engine::Visit(v, "downVoteButton", downVoteButton);
  engine::Visit(v, "upVoteButton", upVoteButton);
}

std::string VantorScreen_RatingDialog::FormatValue(float value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// The start value becomes a fraction of the range: 3 between 1 and 5 puts the slider at (3 - 1) /
// (5 - 1) = 0.5, and OnSliderChange turns 0.5 back into 1 + 4 * 0.5 = 3.
void VantorScreen_RatingDialog::DoDialog(const std::string& titleText, float startValue, float minV, float maxV,
                                         int steps, GenericRatingDialogMessage onOK, GenericDialogMessage onCancel) {
  gameObject().SetActive(true);
  if (SceneObject* o = downVoteButton.Get()) o->SetActive(false);
  if (SceneObject* o = upVoteButton.Get()) o->SetActive(false);
  if (engine::UILabel* t = title.Get()) t->SetText(titleText);
  // The range first: the slider reports its change at once.
  minValue = minV;
  maxValue = maxV;
  if (engine::UISlider* s = slider.Get()) {
    s->numberOfSteps = steps;
    // An empty range would divide by zero; the slider then sits at its start.
    s->SetValue(maxV != minV ? (startValue - minV) / (maxV - minV) : 0.0f);
  }
  // Set after the slider, because the change it reports makes OnSliderChange overwrite
  // currentValue; the caller's exact start value has to win until the user moves the slider.
  currentValue = startValue;
  if (engine::UILabel* l = ratingLabel.Get()) l->SetText(FormatValue(currentValue));
  onOKMessage = std::move(onOK);
  onCancelMessage = std::move(onCancel);
}

void VantorScreen_RatingDialog::OnSliderChange() {
  if (!slider) return;
  currentValue = minValue + (maxValue - minValue) * slider->value();
  if (engine::UILabel* l = ratingLabel.Get()) l->SetText(FormatValue(currentValue));
}

void VantorScreen_RatingDialog::OnScreenEnabled() {
  VantorScreen_Base::OnScreenEnabled();
  BindClick(okButton.Get(), this, "onClickOK", &VantorScreen_RatingDialog::onClickOK);
  BindClick(cancelButton.Get(), this, "onClickCancel", &VantorScreen_RatingDialog::onClickCancel);
}

void VantorScreen_RatingDialog::onClickOK(SceneObject*) {
  gameObject().SetActive(false);
  // Calls a copy, so a callback that sets onOKMessage again does not destroy the function that is
  // still running. An empty callback is skipped.
  if (const GenericRatingDialogMessage cb = onOKMessage) cb(currentValue);
  OnScreenExit();
}

void VantorScreen_RatingDialog::onClickCancel(SceneObject*) {
  gameObject().SetActive(false);
  if (const GenericDialogMessage cb = onCancelMessage) cb();
  OnScreenExit();
}
