// Toggles: a control that a click switches on and off. Its activeSprite shows while it is on (alpha 1) and
// hides while it is off (alpha 0). Toggles with the same non-zero group are radio buttons: switching one on
// switches the others off, and the one that is on cannot be switched off by a click unless optionCanBeNone.
// onChange runs after every change, with UIToggle::current() set.
#pragma once

#include "engine/scene/Component.h"
#include "engine/widgets/UIDelegate.h"

namespace engine {

class UIWidget;

class UIToggle final : public Component {
  ENGINE_COMPONENT(UIToggle)
  UIToggle() = default;
  UIToggle(const UIToggle& o);
  ~UIToggle() override;

  int group = 0;
  Ref<UIWidget> activeSprite;
  bool startsActive = false;
  bool optionCanBeNone = false;
  bool instantTween = false;  // show and hide activeSprite at once rather than fading it
  UIDelegateList onChange;

  static UIToggle* current() { return sCurrent; }
  // The toggle of the group that is on, or null.
  static UIToggle* GetActiveToggle(int group);

  bool value() const { return mValue; }
  void Set(bool state, bool notify = true);

  void OnClick();
  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  void ShowState(bool instant);
  bool mValue = false;
  bool mApplied = false;
  static inline UIToggle* sCurrent = nullptr;
};

}  // namespace engine
