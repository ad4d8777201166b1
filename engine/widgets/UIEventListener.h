// Event listeners: code callbacks for the UI events an object receives (see UICamera.h), without writing a
// component. Get() adds one to the object when it has none. Each callback is a single slot: assigning one
// replaces the last.
//
//   engine::UIEventListener::Get(jumpButton)->onPress = [this](engine::SceneObject*, bool down) { ... };
#pragma once

#include <functional>

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class SceneObject;

class UIEventListener final : public Component {
  ENGINE_COMPONENT(UIEventListener)
  UIEventListener() = default;
  UIEventListener(const UIEventListener&) = default;

  static UIEventListener* Get(SceneObject* o);

  std::function<void(SceneObject*)> onClick, onDragStart, onDragEnd;
  std::function<void(SceneObject*, bool)> onHover, onPress, onSelect;
  std::function<void(SceneObject*, Vector2)> onDrag;
  std::function<void(SceneObject*, float)> onScroll;
  std::function<void(SceneObject*, KeyCode)> onKey;

  void OnClick();
  void OnDragStart();
  void OnDragEnd();
  void OnHover(bool v);
  void OnPress(bool v);
  void OnSelect(bool v);
  void OnDrag(Vector2 d);
  void OnScroll(float d);
  void OnKey(KeyCode k);
};

}  // namespace engine
