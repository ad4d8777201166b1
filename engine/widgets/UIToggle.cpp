/*
 * Keeps an on/off state and shows it through the alpha of activeSprite. Enabled toggles are kept
 * in one shared list, which Set searches to switch off the rest of a radio group and
 * GetActiveToggle searches for the one that is on. Clicks go through OnClick to Set; Start applies
 * startsActive unless Set came first.
 */
#include "engine/widgets/UIToggle.h"

#include <algorithm>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UITween.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIToggle)

namespace {
const bool kRegistered = [] {
  Messages::Register<UIToggle>("OnClick", &UIToggle::OnClick);
  return true;
}();

// Holds plain pointers without owning them, so OnDisable and the destructor must take the toggle
// out.
std::vector<UIToggle*>& Toggles() {
  static std::vector<UIToggle*> list;
  return list;
}
}  // namespace

// The copy is not listed until its own OnEnable. Since mApplied is copied too, a copy of a started
// toggle keeps its present value instead of returning to startsActive.
UIToggle::UIToggle(const UIToggle& o)
    : Component(o),
      group(o.group),
      activeSprite(o.activeSprite),
      startsActive(o.startsActive),
      optionCanBeNone(o.optionCanBeNone),
      instantTween(o.instantTween),
      onChange(o.onChange),
      mValue(o.mValue),
      mApplied(o.mApplied) {}

UIToggle::~UIToggle() {
  auto& t = Toggles();
  t.erase(std::remove(t.begin(), t.end(), this), t.end());
}

UIToggle* UIToggle::GetActiveToggle(int g) {
  for (UIToggle* t : Toggles())
    if (t->group == g && t->mValue) return t;
  return nullptr;
}

void UIToggle::Start() {
  // Code that built the toggle had until now to set startsActive; a Set before this wins.
  if (!mApplied) {
    mValue = startsActive;
    mApplied = true;
  }
  ShowState(true);
}

void UIToggle::OnEnable() {
  auto& t = Toggles();
  if (std::find(t.begin(), t.end(), this) == t.end()) t.push_back(this);
  ShowState(true);
}

void UIToggle::OnDisable() {
  auto& t = Toggles();
  t.erase(std::remove(t.begin(), t.end(), this), t.end());
}

void UIToggle::OnClick() {
  if (!isActiveAndEnabled()) return;
  if (mValue && group != 0 && !optionCanBeNone) return;
  Set(!mValue);
}

void UIToggle::Set(bool state, bool notify) {
  // Set ahead of the early return, so that Set(false) before Start still overrides a true
  // startsActive.
  mApplied = true;
  if (state == mValue) return;
  if (state && group != 0) {
    // Radio group: the others go off first, so onChange sees one toggle on at a time.
    std::vector<UIToggle*> others = Toggles();
    // Loops over a copy because onChange handlers may enable or disable toggles, which alters the
    // shared list.
    for (UIToggle* t : others)
      if (t != this && t->group == group && t->mValue) t->Set(false, notify);
  }
  mValue = state;
  ShowState(instantTween);
  if (!notify) return;
  UIToggle* before = sCurrent;
  sCurrent = this;
  UIDelegates::Execute(onChange, &gameObject());
  sCurrent = before;
}

void UIToggle::ShowState(bool instant) {
  UIWidget* w = activeSprite.Get();
  if (!w) return;
  float a = mValue ? 1.0f : 0.0f;
  if (instant || !w->gameObject().activeInHierarchy()) {
    // A fade still running would overwrite the alpha set here.
    if (auto* tw = w->gameObject().GetComponent<TweenAlpha>()) tw->SetEnabled(false);
    w->SetAlpha(a);
  } else {
    TweenAlpha::Begin(&w->gameObject(), 0.15f, a);
  }
}

// The current value is not visited: a loaded toggle gets it from startsActive in Start.
void UIToggle::Reflect(FieldVisitor& v) {
  Visit(v, "group", group);
  Visit(v, "activeSprite", activeSprite);
  Visit(v, "startsActive", startsActive);
  Visit(v, "optionCanBeNone", optionCanBeNone);
  Visit(v, "instantTween", instantTween);
  Visit(v, "onChange", onChange);
}

}  // namespace engine
