#include "engine/widgets/UIButton.h"

#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIButton)

namespace {
const bool kRegistered = [] {
  Messages::Register<UIButton, UIButton, bool>("OnHover", &UIButton::OnHover);
  Messages::Register<UIButton, UIButton, bool>("OnPress", &UIButton::OnPress);
  Messages::Register<UIButton, UIButton, bool>("OnSelect", &UIButton::OnSelect);
  Messages::Register<UIButton>("OnClick", &UIButton::OnClick);
  return true;
}();
}  // namespace

UIButton::UIButton(const UIButton& o)
    : Component(o),
      tweenTarget(o.tweenTarget),
      hover(o.hover),
      pressed(o.pressed),
      disabledColor(o.disabledColor),
      duration(o.duration),
      onClick(o.onClick),
      mDefaultColor(o.mDefaultColor),
      mInitialized(o.mInitialized) {}

UIWidget* UIButton::targetWidget() const {
  SceneObject* t = tweenTarget ? tweenTarget.Get() : &gameObject();
  return t ? t->GetComponent<UIWidget>() : nullptr;
}

void UIButton::Init() {
  if (mInitialized) return;
  mInitialized = true;
  if (UIWidget* w = targetWidget()) mDefaultColor = w->color();
}

bool UIButton::SelectionShown() const {
  return UICamera::currentScheme() == UIControlScheme::Controller && UICamera::selectedObject() == &gameObject();
}

bool UIButton::isEnabled() const {
  if (!isActiveAndEnabled()) return false;
  const Collider* c = gameObject().GetComponent<Collider>();
  return !c || c->enabled();
}

void UIButton::SetIsEnabled(bool on) {
  if (Collider* c = gameObject().GetComponent<Collider>()) c->SetEnabled(on);
  else SetEnabled(on);
  // A selection that came while it was off was not shown; it is now.
  if (on && SelectionShown()) mHovered = true;
  SetState(on ? (mHovered ? State::Hover : State::Normal) : State::Disabled, false);
}

void UIButton::SetDefaultColor(Color c) {
  Init();
  mDefaultColor = c;
  SetState(mState, true);
}

Color UIButton::ColorFor(State s) const {
  switch (s) {
    case State::Hover: return hover;
    case State::Pressed: return pressed;
    case State::Disabled: return disabledColor;
    case State::Normal: break;
  }
  return mDefaultColor;
}

void UIButton::SetState(State s, bool instant) {
  Init();
  mState = s;
  UIWidget* w = targetWidget();
  if (!w) return;
  if (instant || duration <= 0) {
    w->SetColor(ColorFor(s));
    mBlendStart = -1;
  } else {
    mFrom = w->color();
    mBlendStart = UICamera::RealTime();
  }
}

void UIButton::Update() {
  if (mBlendStart < 0) return;
  UIWidget* w = targetWidget();
  if (!w) return;
  float t = (UICamera::RealTime() - mBlendStart) / duration;
  w->SetColor(Color::Lerp(mFrom, ColorFor(mState), t));
  if (t >= 1) mBlendStart = -1;
}

void UIButton::OnHover(bool over) {
  mHovered = over;
  if (!isEnabled()) return;
  if (!mPressed) SetState(over ? State::Hover : State::Normal, false);
}

void UIButton::OnPress(bool down) {
  mPressed = down;
  if (!isEnabled()) return;
  if (down) SetState(State::Pressed, false);
  else SetState(mHovered || UICamera::selectedObject() == &gameObject() ? State::Hover : State::Normal, false);
}

void UIButton::OnSelect(bool selected) {
  // Under the controller scheme the selection is what the player looks at; show it like hover.
  if (!isEnabled()) return;
  if (UICamera::currentScheme() == UIControlScheme::Controller || !selected) OnHover(selected);
}

void UIButton::OnClick() {
  if (!isEnabled()) return;
  UIButton* before = sCurrent;
  sCurrent = this;
  UIDelegates::Execute(onClick, &gameObject());
  sCurrent = before;
}

void UIButton::Start() {
  Init();
  // A selection that came before the first Start (see OnEnable) shows now.
  if (mState == State::Normal && isEnabled() && SelectionShown()) {
    mHovered = true;
    SetState(State::Hover, true);
  }
}

void UIButton::OnEnable() {
  // It may have been selected while its object was still hidden (a screen picks its default button as it
  // shows, before its children show), so that selection never reached it. Before its first Start the target
  // is not known yet: Start shows it.
  mHovered = SelectionShown();
  if (mInitialized) SetState(!isEnabled() ? State::Disabled : mHovered ? State::Hover : State::Normal, true);
}

void UIButton::OnDisable() {
  mHovered = mPressed = false;
  if (mInitialized && targetWidget()) {
    mState = State::Normal;
    targetWidget()->SetColor(mDefaultColor);
    mBlendStart = -1;
  }
}

void UIButton::Reflect(FieldVisitor& v) {
  Visit(v, "tweenTarget", tweenTarget);
  Visit(v, "hover", hover);
  Visit(v, "pressed", pressed);
  Visit(v, "disabledColor", disabledColor);
  Visit(v, "duration", duration);
  Visit(v, "onClick", onClick);
}

}  // namespace engine
