/*
 * Works out where anchored rectangles go and how alpha multiplies down the hierarchy.
 * UpdateAnchors turns each side's target into a box in the parent's space through TargetRect,
 * picks a point on it, and hands the result to the subclass through ApplyAnchoredRect. Lookups
 * through the hierarchy are cached against transform stamps, so they are repeated only when a
 * stamp differs.
 */
#include "engine/widgets/UIRect.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

Vector2 UIPivotOffset(UIPivot p) {
  switch (p) {
    case UIPivot::TopLeft: return {0, 1};
    case UIPivot::Top: return {0.5f, 1};
    case UIPivot::TopRight: return {1, 1};
    case UIPivot::Left: return {0, 0.5f};
    case UIPivot::Center: return {0.5f, 0.5f};
    case UIPivot::Right: return {1, 0.5f};
    case UIPivot::BottomLeft: return {0, 0};
    case UIPivot::Bottom: return {0.5f, 0};
    case UIPivot::BottomRight: return {1, 0};
  }
  return {0.5f, 0.5f};
}

// The resolved cache is not visited; TargetRect fills it again when target or stamp differs.
void UIAnchorPoint::Reflect(FieldVisitor& v) {
  Visit(v, "target", target);
  Visit(v, "relative", relative);
  Visit(v, "absolute", absolute);
}

// The search begins at the parent, so another rectangle on this same object is not returned.
// Finding none is cached as well, which spares a root-level rectangle the walk on later calls.
UIRect* UIRect::parentRect() const {
  const uint64_t stamp = transform().ancestryStamp();
  if (mParentRectStamp != stamp) {
    mParentRectStamp = stamp;
    mParentRect = nullptr;
    for (Transform* t = transform().parent(); t; t = t->parent())
      if (UIRect* r = t->gameObject().GetComponent<UIRect>()) {
        mParentRect = r;
        break;
      }
  }
  return mParentRect.Get();
}

const std::vector<Ref<UIRect>>& UIRect::AlphaChain() const {
  const uint64_t stamp = transform().ancestryStamp();
  if (mAlphaChainStamp == stamp) return mAlphaChain;
  mAlphaChainStamp = stamp;
  mAlphaChain.clear();
  // All components are walked because one object may hold several rectangles. This one is skipped,
  // since finalAlpha already starts from its own alpha.
  for (const auto& c : gameObject().components())
    if (c.get() != this)
      if (auto* r = dynamic_cast<UIRect*>(c.get())) mAlphaChain.emplace_back(r);
  for (Transform* t = transform().parent(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* r = dynamic_cast<UIRect*>(c.get())) mAlphaChain.emplace_back(r);
  return mAlphaChain;
}

float UIRect::finalAlpha() const {
  // Every other rectangle on this object and every one above it multiplies in (a panel and a widget may share
  // an object: a screen's own panel fades the widgets on it too). Panels ask every widget every frame, so the
  // rectangles are found once and kept until something above changes.
  float a = alpha();
  // Own alpha 0.8 with two rectangles of 0.5 in the chain gives 0.2. Whether a rectangle is
  // enabled is not asked, and one that no longer exists is skipped.
  for (const Ref<UIRect>& ref : AlphaChain())
    if (const UIRect* r = ref.Get()) a *= r->alpha();
  return a;
}

namespace {
Vector4 CornersToRect(const Vector3 c[4], const Transform* space) {
  Matrix4x4 toSpace = space ? space->worldToLocalMatrix() : Matrix4x4::identity();
  // Starts inside out, so the first corner sets all four values. The result is the axis-aligned
  // box around the corners: a square of side 2 turned by 45 degrees gives a box about 2.83 wide.
  Vector4 r{1e30f, 1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 4; ++i) {
    Vector3 p = toSpace.MultiplyPoint3x4(c[i]);
    r.x = std::min(r.x, p.x), r.y = std::min(r.y, p.y);
    r.z = std::max(r.z, p.x), r.w = std::max(r.w, p.y);
  }
  return r;
}
}  // namespace

namespace {
void Resolve(const Transform& target, UIAnchorPoint::Resolved& r) {
  SceneObject& o = target.gameObject();
  r.target = &target;
  r.stamp = target.ancestryStamp();
  r.rect = o.GetComponent<UIRect>();
  r.root = nullptr;
  // A rectangle on the target wins over a root or camera there. A camera stands for the root above
  // it; with neither found, both refs stay null and ResolvedRect uses the position.
  if (r.rect) return;
  UIRoot* root = o.GetComponent<UIRoot>();
  if (!root && o.GetComponent<Camera>()) root = UIRoot::FindFor(target);
  r.root = root;
}

bool ResolvedRect(const Transform& target, const UIAnchorPoint::Resolved& r, const Transform* space, Vector4& out) {
  Vector3 c[4];
  if (UIRect* rect = r.rect.Get()) {
    rect->GetWorldCorners(c);
    out = CornersToRect(c, space);
    return true;
  }
  if (const UIRoot* root = r.root.Get()) {
    root->GetSafeWorldCorners(c);
    out = CornersToRect(c, space);
    return true;
  }
  // A plain object becomes a box of no size, so an anchor's relative has no effect on it and only
  // absolute shifts the side.
  Vector3 p = space ? space->InverseTransformPoint(target.position()) : target.position();
  out = {p.x, p.y, p.x, p.y};
  return true;
}
}  // namespace

// Resolves the target on each call, for callers that have no anchor to keep the result in.
bool UIRect::TargetRect(const Transform* target, const Transform* space, Vector4& out) {
  if (!target) return false;
  UIAnchorPoint::Resolved r;
  Resolve(*target, r);
  return ResolvedRect(*target, r, space, out);
}

bool UIRect::TargetRect(const UIAnchorPoint& anchor, const Transform* space, Vector4& out) {
  const Transform* target = anchor.target.Get();
  if (!target) return false;
  UIAnchorPoint::Resolved& r = anchor.resolved;
  // The stamp never repeats, so a new target at an old one's address can't pass for it.
  if (r.target != target || r.stamp != target->ancestryStamp()) Resolve(*target, r);
  return ResolvedRect(*target, r, space, out);
}

void UIRect::UpdateAnchors() {
  if (!isAnchored()) return;
  // OnEnable clears the flag, so in this mode the anchors are applied once after each enabling.
  if (updateAnchors == AnchorUpdate::OnEnable && mAnchorsApplied) return;
  // Null for an object without a parent, in which case the targets are measured in world space.
  const Transform* space = transform().parent();
  const Vector4 cur = CurrentRectInParent();
  Vector4 r = cur;
  auto side = [&](const UIAnchorPoint& a, bool vertical, float& value) {
    Vector4 t;
    if (!a.active() || !TargetRect(a, space, t)) return false;
    float lo = vertical ? t.y : t.x, hi = vertical ? t.w : t.z;
    // A target spanning -640 to 640 with relative 1 and absolute -20 gives -640 + 1280 - 20 = 620.
    value = lo + (hi - lo) * a.relative + a.absolute;
    return true;
  };
  bool l = side(leftAnchor, false, r.x), rr = side(rightAnchor, false, r.z);
  bool b = side(bottomAnchor, true, r.y), t = side(topAnchor, true, r.w);
  // With one side of an axis anchored, the other follows at the old size: a rectangle from 100 to
  // 300 whose left side moves to 50 ends at 250. With both anchored it stretches, and with neither
  // it keeps its values.
  if (l && !rr) r.z = r.x + (cur.z - cur.x);
  if (!l && rr) r.x = r.z - (cur.z - cur.x);
  if (b && !t) r.w = r.y + (cur.w - cur.y);
  if (!b && t) r.y = r.w - (cur.w - cur.y);
  ApplyAnchoredRect(r);
  mAnchorsApplied = true;
}

void UIRect::Reflect(FieldVisitor& v) {
  Visit(v, "leftAnchor", leftAnchor);
  Visit(v, "rightAnchor", rightAnchor);
  Visit(v, "bottomAnchor", bottomAnchor);
  Visit(v, "topAnchor", topAnchor);
  static const char* const kUpdate[] = {"OnEnable", "OnUpdate"};
  VisitEnumName(v, "updateAnchors", updateAnchors, kUpdate);
}

}  // namespace engine
