/*
 * Moves a tab's widgets between drawing depths and toggles its page, while the manager decides
 * which tab is in front. A click goes from OnClick to the manager's ActivateTab, which calls
 * UpdateState back on the tabs.
 */
#include "ui/Vantor_Tab.h"

#include <algorithm>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UIWidget.h"
#include "ui/Vantor_TabManager.h"

ENGINE_REGISTER_COMPONENT(Vantor_Tab)

namespace {
const bool sMessages = [] {
  engine::Messages::Register<Vantor_Tab>("OnClick", &Vantor_Tab::OnClick);
  return true;
}();

std::vector<engine::UIWidget*> Widgets(engine::SceneObject& o) {
  std::vector<engine::UIWidget*> out;
  o.GetComponentsInChildren(out, true);
  return out;
}
}  // namespace

void Vantor_Tab::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "manager", manager);
  engine::Visit(v, "page", page);
}

void Vantor_Tab::OnEnable() { MeasureDepth(); }

void Vantor_Tab::MeasureDepth() {
  // Starting at 100 caps the result, and a tab without widgets measures 100.
  currentDepth = 100;
  for (engine::UIWidget* w : Widgets(gameObject())) currentDepth = std::min(currentDepth, w->depth());
  mDepthKnown = true;
}

void Vantor_Tab::UpdateState(int depth, bool visible) {
  // A bar is enabled before its tabs, so its default tab may come forward before the tab was measured.
  if (!mDepthKnown) MeasureDepth();
  // Each widget gets the same shift, so their order within the tab stays: depths 3 and 5 with a
  // target of 2 give a delta of -1 and become 2 and 4.
  const int delta = depth - currentDepth;
  for (engine::UIWidget* w : Widgets(gameObject())) w->SetDepth(w->depth() + delta);
  currentDepth = depth;
  if (engine::SceneObject* p = page.Get()) p->SetActive(visible);
}

void Vantor_Tab::OnClick() {
  if (Vantor_TabManager* m = manager.Get()) m->ActivateTab(this);
}
