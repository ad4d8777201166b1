// Scroll views: a clipping panel (on the same object) whose content the player drags, flicks or scrolls with
// the wheel. Moving the content moves the panel and counter-moves its clip offset, so the visible area stays
// where it is. When restrictWithinPanel is on, content dragged past its ends springs back once released.
//
// The content's children carry UIDragScrollView (and colliders) so that dragging on them drags the view; the
// scroll view's own object may have a collider for dragging on empty space.
//
// SpringPanel eases a panel to a local position (spring strength: larger is faster), moving the clip offset
// with it; scroll views and the list's keep-in-view use it.
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/widgets/UIDelegate.h"

namespace engine {

class UIPanel;

class UIScrollView final : public Component {
  ENGINE_COMPONENT(UIScrollView)
  UIScrollView() = default;
  UIScrollView(const UIScrollView&) = default;

  enum class Movement { Horizontal, Vertical, Unrestricted };
  enum class DragEffect { None, Momentum, MomentumAndSpring };
  Movement movement = Movement::Horizontal;
  DragEffect dragEffect = DragEffect::MomentumAndSpring;
  bool restrictWithinPanel = true;
  float scrollWheelStep = 60;  // UI units per wheel notch
  float momentumAmount = 35;

  UIPanel* panel() const;
  bool isDragging() const { return mDragging; }
  bool canMoveHorizontally() const { return movement != Movement::Vertical; }
  bool canMoveVertically() const { return movement != Movement::Horizontal; }

  // The box around the content, in the panel's space.
  Bounds bounds() const;
  // Moves the content by delta (panel space).
  void MoveRelative(Vector3 delta);
  // Brings the content back within the panel; instantly or with a spring. True when it had to move.
  bool RestrictWithinBounds(bool instant);
  // Puts the content at its start: its top for vertical movement, its left edge for horizontal.
  void ResetPosition();
  // 0..1 along each axis: 0 shows the content's top / left end, 1 its bottom / right end.
  void SetDragAmount(float x, float y);

  void Press(bool down);
  void Drag(Vector2 screenDelta);
  void Scroll(float delta);
  void OnPress(bool down) { Press(down); }
  void OnDrag(Vector2 d) { Drag(d); }
  void OnScroll(float d) { Scroll(d); }

  void Reflect(FieldVisitor& v) override;
  void Update() override;

private:
  Vector3 Constrain(Vector3 v) const;
  bool mDragging = false;
  Vector3 mMomentum;
  int64_t mLastDragFrame = -1;
};

class UIDragScrollView final : public Component {
  ENGINE_COMPONENT(UIDragScrollView)
  UIDragScrollView() = default;
  UIDragScrollView(const UIDragScrollView&) = default;

  Ref<UIScrollView> scrollView;  // the nearest one above when unset

  void OnPress(bool down);
  void OnDrag(Vector2 d);
  void OnScroll(float d);
  void Reflect(FieldVisitor& v) override;

private:
  UIScrollView* view();
};

class SpringPanel final : public Component {
  ENGINE_COMPONENT(SpringPanel)
  SpringPanel() = default;
  SpringPanel(const SpringPanel&) = default;

  Vector3 target;
  float strength = 10;
  UIDelegateList onFinished;

  // Starts (or retargets) the spring on the panel's object.
  static SpringPanel* Begin(SceneObject* panelObject, Vector3 localPosition, float strength);
  void Update() override;
};

}  // namespace engine
