/*
 * Starts a group of tweens on a target in answer to UI messages and reports when they have all
 * finished. Handlers pass through Trigger to Play, which starts the matching tweens, counts them
 * in mActive and hangs a delegate on each. Those delegates lead to TweenFinished, which counts
 * down and, at zero, runs onFinished and may deactivate the target.
 */
#include "engine/widgets/UIPlayTween.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UITween.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIPlayTween)

namespace {
const bool kRegistered = [] {
  using P = UIPlayTween;
  Messages::Register<P>("OnClick", &P::OnClick);
  Messages::Register<P, P, bool>("OnHover", &P::OnHover);
  Messages::Register<P, P, bool>("OnPress", &P::OnPress);
  Messages::Register<P, P, bool>("OnSelect", &P::OnSelect);
  return true;
}();

constexpr const char* kTriggerNames[] = {"OnClick",      "OnHover",     "OnPress",      "OnSelect",
                                         "OnHoverTrue",  "OnHoverFalse", "OnPressTrue", "OnPressFalse",
                                         "OnSelectTrue", "OnSelectFalse"};
constexpr const char* kDirectionNames[] = {"Forward", "Reverse", "Toggle"};
constexpr const char* kEnableNames[] = {"DoNothing", "EnableThenPlay"};
constexpr const char* kDisableNames[] = {"DoNotDisable", "DisableAfterForward", "DisableAfterReverse"};
}  // namespace

void UIPlayTween::OnClick() {
  if (trigger == UITweenTrigger::OnClick) Play(true);
}

// A both-way trigger passes v on as the direction, while a one-sided trigger plays forward
// whichever side it listens to. With OnHoverFalse, v = false matches the last test and gives
// Play(true); with OnHover the same event gives Play(false).
void UIPlayTween::Trigger(UITweenTrigger both, UITweenTrigger onTrue, UITweenTrigger onFalse, bool v) {
  if (trigger == both || (v && trigger == onTrue) || (!v && trigger == onFalse)) Play(v || trigger == onFalse);
}

void UIPlayTween::OnHover(bool v) { Trigger(UITweenTrigger::OnHover, UITweenTrigger::OnHoverTrue, UITweenTrigger::OnHoverFalse, v); }
void UIPlayTween::OnPress(bool v) { Trigger(UITweenTrigger::OnPress, UITweenTrigger::OnPressTrue, UITweenTrigger::OnPressFalse, v); }
void UIPlayTween::OnSelect(bool v) { Trigger(UITweenTrigger::OnSelect, UITweenTrigger::OnSelectTrue, UITweenTrigger::OnSelectFalse, v); }

void UIPlayTween::Play(bool forward) {
  SceneObject* target = tweenTarget ? tweenTarget.Get() : &gameObject();
  if (!target) return;
  if (!target->activeInHierarchy()) {
    if (ifDisabledOnPlay != UIEnableCondition::EnableThenPlay) return;
    // Activated before the tweens are gathered and played; with DoNothing an inactive target ends
    // the call above.
    target->SetActive(true);
  }
  std::vector<UITween*> tweens;
  if (includeChildren) target->GetComponentsInChildren(tweens, true);
  else target->GetComponents(tweens);

  bool fwd = playDirection == UIPlayDirection::Reverse ? !forward : forward;
  // Kept for TweenFinished, which compares it with disableWhenFinished.
  mForward = fwd;
  // The count starts afresh, so playing again while tweens run doesn't add to the old number.
  mActive = 0;
  for (UITween* tw : tweens) {
    if (tw->tweenGroup != tweenGroup) continue;
    bool wasEnabled = tw->enabled();
    if (playDirection == UIPlayDirection::Toggle) tw->Toggle();
    else tw->Play(fwd);
    // wasEnabled was read before the tween was started, because resetIfDisabled asks about its
    // state before this call.
    if (resetOnPlay || (resetIfDisabled && !wasEnabled)) tw->ResetToBeginning();
    ++mActive;
    // The delegate holds a Ref and tests it, so a tween that outlives this player calls nothing.
    Ref<UIPlayTween> self(this);
    // One delegate per player and tween: playing again reuses it, so finishes are never counted twice.
    UIDelegates::Add(tw->onFinished, UIDelegate(this, "UIPlayTween", [self](SceneObject*) {
      if (UIPlayTween* p = self.Get()) p->TweenFinished();
    }));
  }
}

void UIPlayTween::TweenFinished() {
  SceneObject* target = tweenTarget ? tweenTarget.Get() : &gameObject();
  // A copied tween still carries its original's delegate; only our own target's tweens count.
  const UITween* tw = UITween::current();
  if (!target || !tw || !tw->transform().IsChildOf(&target->transform())) return;
  // With two tweens the first finish leaves 1 and returns, the second reaches 0 and goes on. A
  // finish that comes at zero is ignored, so the count can't go negative.
  if (mActive <= 0 || --mActive > 0) return;
  // Restored afterwards, so a player finishing inside another's callback leaves current() right
  // for the outer one.
  UIPlayTween* before = sCurrent;
  sCurrent = this;
  UIDelegates::Execute(onFinished, target);
  sCurrent = before;
  if ((mForward && disableWhenFinished == UIDisableCondition::DisableAfterForward) ||
      (!mForward && disableWhenFinished == UIDisableCondition::DisableAfterReverse))
    target->SetActive(false);
}

void UIPlayTween::Reflect(FieldVisitor& v) {
  Visit(v, "tweenTarget", tweenTarget);
  Visit(v, "tweenGroup", tweenGroup);
  VisitEnumName(v, "trigger", trigger, kTriggerNames);
  VisitEnumName(v, "playDirection", playDirection, kDirectionNames);
  Visit(v, "resetOnPlay", resetOnPlay);
  Visit(v, "resetIfDisabled", resetIfDisabled);
  Visit(v, "includeChildren", includeChildren);
  VisitEnumName(v, "ifDisabledOnPlay", ifDisabledOnPlay, kEnableNames);
  VisitEnumName(v, "disableWhenFinished", disableWhenFinished, kDisableNames);
  Visit(v, "onFinished", onFinished);
}

}  // namespace engine
