/*
 * Makes itself the manager of its tabs in Start, so that their clicks reach ActivateTab, which
 * sends the other tabs back before it brings the chosen one forward.
 */
#include "ui/Vantor_TabManager.h"

#include "engine/scene/ComponentRegistry.h"
#include "ui/Vantor_Tab.h"

ENGINE_REGISTER_COMPONENT(Vantor_TabManager)

void Vantor_TabManager::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "tabs", tabs);
  engine::Visit(v, "backDepth", backDepth);
  engine::Visit(v, "frontDepth", frontDepth);
  engine::Visit(v, "defaultTabIdx", defaultTabIdx);
}

void Vantor_TabManager::Start() {
  for (const auto& t : tabs)
    if (Vantor_Tab* tab = t.Get()) tab->manager = this;
}

void Vantor_TabManager::OnEnable() {
  if (defaultTabIdx < 0 || defaultTabIdx >= static_cast<int>(tabs.size())) return;
  Vantor_Tab* tab = tabs[static_cast<size_t>(defaultTabIdx)].Get();
  // A default tab without a page, or whose page is already active, is left as it is.
  if (tab && tab->page && !tab->page->activeSelf()) ActivateTab(tab);
}

void Vantor_TabManager::ActivateTab(Vantor_Tab* tab) {
  for (const auto& t : tabs) {
    Vantor_Tab* other = t.Get();
    if (other && other != tab) other->UpdateState(backDepth, false);
  }
  // A null tab sends all the tabs back and brings none forward.
  if (tab) tab->UpdateState(frontDepth, true);
}
