// Progress bars and sliders: a value from 0 to 1 (in numberOfSteps steps when that is 2 or more) shown by a
// foreground widget that fills the background in the fill direction (a Filled sprite by its fill amount,
// any other widget by its draw region) and by a thumb placed at the value's point. onChange runs after every
// change of the value, with UIProgressBar::current() set.
//
// A slider is a progress bar the player moves: pressing or dragging on it (or on its thumb, when the thumb
// has a collider) sets the value under the pointer; while it is selected, the arrow keys of its fill axis
// step it (by one step, or an eighth without steps) instead of moving the selection.
#pragma once

#include "engine/input/KeyCode.h"
#include "engine/scene/Component.h"
#include "engine/widgets/UIDelegate.h"

namespace engine {

class UIWidget;

enum class UIProgressFill { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UIProgressBar : public Component {
  ENGINE_COMPONENT(UIProgressBar)
  UIProgressBar() = default;
  UIProgressBar(const UIProgressBar&) = default;

  Ref<UIWidget> foregroundWidget, backgroundWidget;
  Ref<Transform> thumb;
  UIProgressFill fillDirection = UIProgressFill::LeftToRight;
  int numberOfSteps = 0;
  UIDelegateList onChange;

  static UIProgressBar* current() { return sCurrent; }

  float value() const { return mValue; }
  void SetValue(float v, bool notify = true);
  // The value at a screen point (pixels), through the UI camera that handles input.
  float ScreenToValue(Vector2 screen) const;
  // Brings the foreground and the thumb up to date.
  void ForceUpdate();
  bool isHorizontal() const {
    return fillDirection == UIProgressFill::LeftToRight || fillDirection == UIProgressFill::RightToLeft;
  }
  bool isInverted() const {
    return fillDirection == UIProgressFill::RightToLeft || fillDirection == UIProgressFill::TopToBottom;
  }

  void Reflect(FieldVisitor& v) override;
  void Start() override { ForceUpdate(); }

protected:
  float Snap(float v) const;
  float mValue = 1;

private:
  static inline UIProgressBar* sCurrent = nullptr;
};

class UISlider final : public UIProgressBar {
  ENGINE_COMPONENT(UISlider)
  UISlider() = default;
  UISlider(const UISlider&) = default;

  void OnPress(bool down);
  void OnDrag(Vector2 delta);
  void OnKey(KeyCode key);
  void Start() override;

private:
  void SetFromPointer();
};

}  // namespace engine
