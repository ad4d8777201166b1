// Buttons: a control that answers clicks (onClick, with UIButton::current set while they run) and colours
// its target widget by state: normal (the target's colour at start), hover (the mouse over it, or selected
// under the controller scheme), pressed and disabled, blending over `duration` real seconds. A disabled button
// (isEnabled false) has its collider off, so it cannot be hit, and ignores clicks sent to it.
//
// Handlers are added with UIDelegates::Add(button->onClick, ...) (the ones already there stay) or made the
// only one with UIDelegates::Set; scene files bind them as { "target": "@obj", "method": "Name" }.
#pragma once

#include "engine/scene/Component.h"
#include "engine/widgets/UIDelegate.h"

namespace engine {

class UIWidget;

class UIButton final : public Component {
  ENGINE_COMPONENT(UIButton)
  UIButton() = default;
  UIButton(const UIButton& o);

  enum class State { Normal, Hover, Pressed, Disabled };

  Ref<SceneObject> tweenTarget;  // the object whose widget is coloured; this object when unset
  Color hover{0.88f, 0.88f, 0.88f, 1};
  Color pressed{0.72f, 0.72f, 0.72f, 1};
  Color disabledColor{0.5f, 0.5f, 0.5f, 1};
  float duration = 0.2f;
  UIDelegateList onClick;

  // The button whose onClick is running, or null.
  static UIButton* current() { return sCurrent; }

  bool isEnabled() const;
  void SetIsEnabled(bool on);
  State state() const { return mState; }
  void SetState(State s, bool instant);
  // The colour of the normal state (taken from the target when the button starts).
  Color defaultColor() const { return mDefaultColor; }
  void SetDefaultColor(Color c);

  void OnHover(bool over);
  void OnPress(bool down);
  void OnSelect(bool selected);
  void OnClick();

  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  UIWidget* targetWidget() const;
  // Selected under the controller scheme, where the selection shows like hover.
  bool SelectionShown() const;
  Color ColorFor(State s) const;
  void Init();

  State mState = State::Normal;
  Color mDefaultColor = Color::white();
  Color mFrom = Color::white();
  float mBlendStart = -1;
  bool mInitialized = false;
  bool mHovered = false, mPressed = false;
  static inline UIButton* sCurrent = nullptr;
};

}  // namespace engine
