// Scrolls a list so that the row the controller selects stays in view: when the selection moves to a control
// inside the scroll view (under the controller scheme only), the panel springs by the least offset that
// brings that control inside its clipped area.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace engine {
class UIScrollView;
}

class Vantor_ListKeepSelectedVisible : public engine::Component {
  ENGINE_COMPONENT(Vantor_ListKeepSelectedVisible)
  Vantor_ListKeepSelectedVisible() = default;
  Vantor_ListKeepSelectedVisible(const Vantor_ListKeepSelectedVisible&) = default;

  // The scroll view on this object or the nearest parent that has one.
  engine::Ref<engine::UIScrollView> draggablePanel;
  // The control last scrolled to.
  engine::Ref<engine::SceneObject> lastFollowed;

  void Start() override;
  void Update() override;
};
