// Plays the tweens of a target object (this one when unset; with includeChildren, also every tween below it)
// whose tweenGroup matches, when this object receives its trigger event. This is how a scene hangs
// animations on a control or on a named "event" object: sending such an object "OnClick" plays them.
//
//   trigger           OnClick (forward), OnHover / OnPress / OnSelect (forward on true, back on false), or
//                     one direction of those only (OnHoverTrue, OnPressFalse, ...)
//   playDirection     Forward, Reverse (everything backwards) or Toggle (each tween turns round)
//   ifDisabledOnPlay  EnableThenPlay activates an inactive target first; DoNothing leaves it
//   disableWhenFinished  hide the target once all its tweens have finished in that direction
//
// onFinished runs once all the tweens it started have finished (UIPlayTween::current() is set meanwhile).
#pragma once

#include "engine/scene/Component.h"
#include "engine/widgets/UIDelegate.h"

namespace engine {

enum class UITweenTrigger {
  OnClick, OnHover, OnPress, OnSelect, OnHoverTrue, OnHoverFalse, OnPressTrue, OnPressFalse, OnSelectTrue, OnSelectFalse
};
enum class UIPlayDirection { Forward, Reverse, Toggle };
enum class UIEnableCondition { DoNothing, EnableThenPlay };
enum class UIDisableCondition { DoNotDisable, DisableAfterForward, DisableAfterReverse };

class UIPlayTween final : public Component {
  ENGINE_COMPONENT(UIPlayTween)
  UIPlayTween() = default;
  UIPlayTween(const UIPlayTween&) = default;

  Ref<SceneObject> tweenTarget;
  int tweenGroup = 0;
  UITweenTrigger trigger = UITweenTrigger::OnClick;
  UIPlayDirection playDirection = UIPlayDirection::Forward;
  bool resetOnPlay = false;
  bool resetIfDisabled = false;
  bool includeChildren = false;
  UIEnableCondition ifDisabledOnPlay = UIEnableCondition::DoNothing;
  UIDisableCondition disableWhenFinished = UIDisableCondition::DoNotDisable;
  UIDelegateList onFinished;

  static UIPlayTween* current() { return sCurrent; }
  // Plays as the trigger would (forward: the trigger's true side).
  void Play(bool forward);
  // Tweens still running from the last Play.
  int activeTweens() const { return mActive; }

  void OnClick();
  void OnHover(bool v);
  void OnPress(bool v);
  void OnSelect(bool v);
  void Reflect(FieldVisitor& v) override;

private:
  void Trigger(UITweenTrigger both, UITweenTrigger onTrue, UITweenTrigger onFalse, bool v);
  void TweenFinished();
  int mActive = 0;
  bool mForward = true;
  static inline UIPlayTween* sCurrent = nullptr;
};

}  // namespace engine
