// A tab of a tab bar: clicking it brings it to the front (its widgets drawn at the manager's front depth and
// its page shown) and sends the other tabs back (their pages hidden).
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

class Vantor_TabManager;

class Vantor_Tab : public engine::Component {
  ENGINE_COMPONENT(Vantor_Tab)
  Vantor_Tab() = default;
  Vantor_Tab(const Vantor_Tab&) = default;

  engine::Ref<Vantor_TabManager> manager;
  // Shown while the tab is in front.
  engine::Ref<engine::SceneObject> page;
  // The smallest drawing depth among the tab's widgets (at most 100).
  int currentDepth = 100;

  // Moves every widget of the tab by (depth - currentDepth) and shows or hides the page.
  void UpdateState(int depth, bool visible);
  void OnClick();

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;

private:
  void MeasureDepth();
  bool mDepthKnown = false;
};
