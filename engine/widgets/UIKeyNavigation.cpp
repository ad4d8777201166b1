/*
 * Answers where the selection goes for a direction, and may claim the selection when enabled.
 * Vertical input wins: Get(1, 1) returns the up link, or null if that is unusable, without trying
 * the right one.
 */
#include "engine/widgets/UIKeyNavigation.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UICamera.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIKeyNavigation)

SceneObject* UIKeyNavigation::Get(int dx, int dy) const {
  if (dy > 0) return GetUp();
  if (dy < 0) return GetDown();
  if (dx < 0) return GetLeft();
  if (dx > 0) return GetRight();
  return nullptr;
}

void UIKeyNavigation::OnEnable() {
  // Among several such controls, the first one enabled gets the selection.
  if (startsSelected && !UICamera::selectedObject() && UICamera::currentScheme() == UIControlScheme::Controller)
    UICamera::SetSelectedObject(&gameObject());
}

void UIKeyNavigation::Reflect(FieldVisitor& v) {
  Visit(v, "onUp", onUp);
  Visit(v, "onDown", onDown);
  Visit(v, "onLeft", onLeft);
  Visit(v, "onRight", onRight);
  Visit(v, "startsSelected", startsSelected);
}

}  // namespace engine
