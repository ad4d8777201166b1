// Passes the selection on: when its control is selected, the first control of objectList that exists and is
// shown is selected instead (a panel's frame handing the selection to its first button).
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

class Vantor_SelectionPropagator : public engine::Component {
  ENGINE_COMPONENT(Vantor_SelectionPropagator)
  Vantor_SelectionPropagator() = default;
  Vantor_SelectionPropagator(const Vantor_SelectionPropagator&) = default;

  // Controls with key navigation, in priority order.
  std::vector<engine::Ref<engine::SceneObject>> objectList;

  void OnSelect(bool selected);
  void Reflect(engine::FieldVisitor& v) override;
};
