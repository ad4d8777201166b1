// Key and controller navigation between controls: where the selection goes from this control for up, down,
// left and right. Only explicit links: a missing or hidden target keeps the selection where it is. A control
// that startsSelected is selected when it is enabled under the controller scheme and nothing else is.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class UIKeyNavigation final : public Component {
  ENGINE_COMPONENT(UIKeyNavigation)
  UIKeyNavigation() = default;
  UIKeyNavigation(const UIKeyNavigation&) = default;

  Ref<SceneObject> onUp, onDown, onLeft, onRight;
  bool startsSelected = false;

  // The linked control when it is active in the scene, else null.
  SceneObject* GetUp() const { return Usable(onUp); }
  SceneObject* GetDown() const { return Usable(onDown); }
  SceneObject* GetLeft() const { return Usable(onLeft); }
  SceneObject* GetRight() const { return Usable(onRight); }
  // dx, dy: -1, 0 or 1 (dy 1 is up).
  SceneObject* Get(int dx, int dy) const;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;

private:
  static SceneObject* Usable(const Ref<SceneObject>& r) {
    SceneObject* o = r.Get();
    return o && o->activeInHierarchy() ? o : nullptr;
  }
};

}  // namespace engine
