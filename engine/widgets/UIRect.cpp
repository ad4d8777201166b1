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

void UIAnchorPoint::Reflect(FieldVisitor& v) {
  Visit(v, "target", target);
  Visit(v, "relative", relative);
  Visit(v, "absolute", absolute);
}

UIRect* UIRect::parentRect() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (UIRect* r = t->gameObject().GetComponent<UIRect>()) return r;
  return nullptr;
}

float UIRect::finalAlpha() const {
  // Every other rectangle on this object and every one above it multiplies in (a panel and a widget may share
  // an object: a screen's own panel fades the widgets on it too).
  float a = alpha();
  for (const auto& c : gameObject().components())
    if (c.get() != this)
      if (auto* r = dynamic_cast<const UIRect*>(c.get())) a *= r->alpha();
  for (Transform* t = transform().parent(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* r = dynamic_cast<const UIRect*>(c.get())) a *= r->alpha();
  return a;
}

namespace {
Vector4 CornersToRect(const Vector3 c[4], const Transform* space) {
  Matrix4x4 toSpace = space ? space->worldToLocalMatrix() : Matrix4x4::identity();
  Vector4 r{1e30f, 1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 4; ++i) {
    Vector3 p = toSpace.MultiplyPoint3x4(c[i]);
    r.x = std::min(r.x, p.x), r.y = std::min(r.y, p.y);
    r.z = std::max(r.z, p.x), r.w = std::max(r.w, p.y);
  }
  return r;
}
}  // namespace

bool UIRect::TargetRect(const Transform* target, const Transform* space, Vector4& out) {
  if (!target) return false;
  SceneObject& o = target->gameObject();
  Vector3 c[4];
  if (UIRect* r = o.GetComponent<UIRect>()) {
    r->GetWorldCorners(c);
    out = CornersToRect(c, space);
    return true;
  }
  const UIRoot* root = o.GetComponent<UIRoot>();
  if (!root && o.GetComponent<Camera>()) root = UIRoot::FindFor(*target);
  if (root) {
    root->GetSafeWorldCorners(c);
    out = CornersToRect(c, space);
    return true;
  }
  Vector3 p = space ? space->InverseTransformPoint(target->position()) : target->position();
  out = {p.x, p.y, p.x, p.y};
  return true;
}

void UIRect::UpdateAnchors() {
  if (!isAnchored()) return;
  if (updateAnchors == AnchorUpdate::OnEnable && mAnchorsApplied) return;
  const Transform* space = transform().parent();
  const Vector4 cur = CurrentRectInParent();
  Vector4 r = cur;
  auto side = [&](const UIAnchorPoint& a, bool vertical, float& value) {
    Vector4 t;
    if (!a.active() || !TargetRect(a.target.Get(), space, t)) return false;
    float lo = vertical ? t.y : t.x, hi = vertical ? t.w : t.z;
    value = lo + (hi - lo) * a.relative + a.absolute;
    return true;
  };
  bool l = side(leftAnchor, false, r.x), rr = side(rightAnchor, false, r.z);
  bool b = side(bottomAnchor, true, r.y), t = side(topAnchor, true, r.w);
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
