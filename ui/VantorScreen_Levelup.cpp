/*
 * Fades a set of panels in and out together and takes the screen down once they are clear. Awake
 * listens to the first panel's tween alone, so that panel's fade stands for all of them, and
 * OnFirstPanelFinished tells from its value which direction has just ended.
 */
#include "ui/VantorScreen_Levelup.h"

#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_Levelup)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_Levelup, VantorScreen_Base>();
  return true;
}();
}  // namespace

void VantorScreen_Levelup::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "nextBtn", nextBtn);
  engine::Visit(v, "panels", panels);
}

void VantorScreen_Levelup::Awake() {
  engine::TweenAlpha* first = panels.empty() ? nullptr : panels.front().Get();
  if (!first) return;
  // The delegate holds a Ref and looks it up on each call, so it does nothing once the screen is
  // gone.
  engine::Ref<VantorScreen_Levelup> self(this);
  engine::UIDelegates::Add(first->onFinished, engine::UIDelegate(this, "LevelupPanelFinished", [self](engine::SceneObject*) {
                             if (VantorScreen_Levelup* s = self.Get()) s->OnFirstPanelFinished();
                           }));
}

// Runs after a fade in either direction: a value above 0 is the end of a fade-in and leaves the
// screen up.
void VantorScreen_Levelup::OnFirstPanelFinished() {
  engine::TweenAlpha* first = panels.empty() ? nullptr : panels.front().Get();
  // The fade-out has ended: the screen goes, and the one below it is on top again.
  if (!first || first->value() > 0) return;
  OnScreenExit();
  gameObject().SetActive(false);
}

void VantorScreen_Levelup::FadeInPanels() {
  gameObject().SetActive(true);
  for (const auto& p : panels)
    if (engine::TweenAlpha* t = p.Get()) t->PlayForward();
}

void VantorScreen_Levelup::FadeOutPanels() {
  for (const auto& p : panels)
    if (engine::TweenAlpha* t = p.Get()) t->PlayReverse();
}
