/*
 * Compares the selected object with the last one followed on every update and starts a spring on
 * this object when the selection lies outside the panel's clipped area. Start must have found the
 * scroll view first; without it, Update does nothing.
 */
#include "ui/Vantor_ListKeepSelectedVisible.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UITools.h"
#include "ui/VantorManager.h"

ENGINE_REGISTER_COMPONENT(Vantor_ListKeepSelectedVisible)

void Vantor_ListKeepSelectedVisible::Start() { draggablePanel = gameObject().GetComponentInParent<engine::UIScrollView>(); }

void Vantor_ListKeepSelectedVisible::Update() {
  engine::UIScrollView* view = draggablePanel.Get();
  engine::SceneObject* sel = VantorManager::SelectedObject();
  if (!view || !sel || sel == lastFollowed.Get()) return;
  if (!sel->transform().IsChildOf(&view->transform())) return;
  // Touch and mouse scroll by hand.
  if (engine::UICamera::currentScheme() != engine::UIControlScheme::Controller) return;
  engine::UIPanel* panel = gameObject().GetComponent<engine::UIPanel>();
  if (!panel) return;
  const engine::Bounds b = engine::UITools::CalculateRelativeWidgetBounds(view->transform(), sel->transform());
  const engine::Vector3 lo = b.min(), hi = b.max();
  engine::Vector3 offset = panel->CalculateConstrainOffset({lo.x, lo.y}, {hi.x, hi.y});
  // A direction the view cannot scroll in is dropped before the length test, so a purely sideways
  // overhang in a vertical list starts no spring.
  if (!view->canMoveVertically()) offset.y = 0;
  if (!view->canMoveHorizontally()) offset.x = 0;
  // The limit is on the squared length, so it stands for a distance of 0.001.
  if (offset.sqrMagnitude() <= 0.000001f) return;
  engine::SpringPanel::Begin(&gameObject(), transform().localPosition() + offset, 13);
  lastFollowed = sel;
}
