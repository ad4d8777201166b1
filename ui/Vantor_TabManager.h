// The tabs of one tab bar: one in front, the others behind. A default tab is brought to the front when the
// bar is shown and that tab's page is hidden.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

class Vantor_Tab;

class Vantor_TabManager : public engine::Component {
  ENGINE_COMPONENT(Vantor_TabManager)
  Vantor_TabManager() = default;
  Vantor_TabManager(const Vantor_TabManager&) = default;

  std::vector<engine::Ref<Vantor_Tab>> tabs;
  int backDepth = -1;
  int frontDepth = 2;
  // -1: none.
  int defaultTabIdx = -1;

  void ActivateTab(Vantor_Tab* tab);

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void OnEnable() override;
};
