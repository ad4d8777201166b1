// The common base of widgets and panels: a rectangle that can be anchored to another one, and an alpha that
// multiplies down the hierarchy (a widget's final alpha is its own times that of the nearest rectangle above
// it, widget or panel).
//
// Anchors: each side may follow a target: a widget (its rectangle), a panel (its clipped area, or the screen
// when it does not clip), the UI root or a UI camera (the screen's safe region), or any other object (its
// position). `relative` picks the point on the target from its left/bottom edge (0) to its right/top edge (1);
// `absolute` adds UI units. A side without a target keeps the rectangle's size on that axis.
//
//   "leftAnchor": {"target": "@root", "relative": 0, "absolute": 20},
//   "rightAnchor": {"target": "@root", "relative": 1, "absolute": -20}
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/widgets/UIRoot.h"

namespace engine {

enum class UIPivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
inline constexpr const char* kUIPivotNames[] = {"TopLeft",    "Top",    "TopRight",    "Left",     "Center",
                                                 "Right",      "BottomLeft", "Bottom", "BottomRight"};
// (0, 0) is the bottom left of the rectangle, (1, 1) its top right.
Vector2 UIPivotOffset(UIPivot pivot);

class UIRect;

struct UIAnchorPoint {
  Ref<Transform> target;
  float relative = 0;
  float absolute = 0;
  bool active() const { return static_cast<bool>(target); }
  void Reflect(FieldVisitor& v);

  // What kind of thing the target is, found once per change of the target's ancestry (see TargetRect).
  struct Resolved {
    const Transform* target = nullptr;
    uint64_t stamp = 0;
    Ref<UIRect> rect;
    Ref<UIRoot> root;
  };
  mutable Resolved resolved;
};

class UIRect : public Component {
public:
  enum class AnchorUpdate { OnEnable, OnUpdate };

  UIAnchorPoint leftAnchor, rightAnchor, bottomAnchor, topAnchor;
  AnchorUpdate updateAnchors = AnchorUpdate::OnUpdate;

  virtual float alpha() const = 0;
  virtual void SetAlpha(float a) = 0;
  // Own alpha times the final alpha of the nearest rectangle on a parent object.
  float finalAlpha() const;
  UIRect* parentRect() const;

  bool isAnchored() const {
    return leftAnchor.active() || rightAnchor.active() || bottomAnchor.active() || topAnchor.active();
  }
  // Applies the anchors now (the panels do it every frame before they build their geometry).
  void UpdateAnchors();
  // The rectangle a child anchored to this one sees, as corners in world space: bottom left, top left, top
  // right, bottom right.
  virtual void GetWorldCorners(Vector3 out[4]) const = 0;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override { mAnchorsApplied = false; }

  // The rectangle of any anchor target, in the local space of `space` (world space when null): x0, y0, x1,
  // y1. False without a target.
  static bool TargetRect(const Transform* target, const Transform* space, Vector4& out);
  // The same with the target's kind kept in the anchor between frames.
  static bool TargetRect(const UIAnchorPoint& anchor, const Transform* space, Vector4& out);

protected:
  UIRect() = default;
  UIRect(const UIRect&) = default;
  // Receives the anchored rectangle in the parent's local space (x0, y0, x1, y1); sides without an anchor
  // already hold the current values.
  virtual void ApplyAnchoredRect(const Vector4& rect) = 0;
  // The current rectangle in the parent's local space.
  virtual Vector4 CurrentRectInParent() const = 0;

private:
  // The rectangles whose alpha multiplies into this one's: the others on this object, then every one above,
  // nearest first. Kept while the transform's ancestry stamp stands.
  const std::vector<Ref<UIRect>>& AlphaChain() const;
  bool mAnchorsApplied = false;
  mutable std::vector<Ref<UIRect>> mAlphaChain;
  mutable uint64_t mAlphaChainStamp = 0;
  mutable Ref<UIRect> mParentRect;
  mutable uint64_t mParentRectStamp = 0;
};

}  // namespace engine
