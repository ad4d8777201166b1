/*
 * Keeps a widget's size, pivot, colour and depth, and derives its rectangles, corners and cached
 * geometry from them. The setters for size, pivot and colour mark the widget changed only when the
 * value really differs, and geometry() refills through OnFill on the next request. localRect() is
 * the base for the drawn part, the corners, the rectangle in the parent and the collider box. A
 * copied widget takes the settings but starts marked changed, with no geometry, panel or collider
 * carried over.
 */
#include "engine/widgets/UIWidget.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIReflect.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIWidget)

UIWidget::UIWidget(const UIWidget& o)
    : UIRect(o),
      autoResizeBoxCollider(o.autoResizeBoxCollider),
      mWidth(o.mWidth),
      mHeight(o.mHeight),
      mDepth(o.mDepth),
      mPivot(o.mPivot),
      mColor(o.mColor),
      mDrawRegion(o.mDrawRegion) {}

UIWidget::~UIWidget() = default;

void UIWidget::SetWidth(int w) {
  // Clamped before the comparison, so a negative width on a widget already at 0 changes nothing
  // and causes no refill.
  w = std::max(w, 0);
  if (w == mWidth) return;
  mWidth = w;
  MarkAsChanged();
}

void UIWidget::SetHeight(int h) {
  h = std::max(h, 0);
  if (h == mHeight) return;
  mHeight = h;
  MarkAsChanged();
}

void UIWidget::SetDimensions(int w, int h) {
  SetWidth(w);
  SetHeight(h);
}

void UIWidget::SetDepth(int d) {
  if (d == mDepth) return;
  mDepth = d;
  // Depth doesn't alter this widget's own geometry, so the panel is refreshed instead of the
  // widget being marked changed.
  if (UIPanel* p = panel()) p->Refresh();
}

void UIWidget::SetPivot(UIPivot p) {
  if (p == mPivot) return;
  mPivot = p;
  MarkAsChanged();
}

void UIWidget::SetColor(Color c) {
  if (c == mColor) return;
  mColor = c;
  MarkAsChanged();
}

void UIWidget::SetAlpha(float a) {
  // Alpha is applied when the panel batches, so changing it needs no new geometry.
  mColor.a = a;
}

void UIWidget::SetDrawRegion(Vector4 r) {
  r.x = Mathf::Clamp01(r.x), r.y = Mathf::Clamp01(r.y), r.z = Mathf::Clamp01(r.z), r.w = Mathf::Clamp01(r.w);
  mDrawRegion = r;
}

Vector4 UIWidget::localRect() const {
  Vector2 po = pivotOffset();
  // The pivot sits at the local origin: with an offset of 0.5 and a width of 100, x runs from -50
  // to 50.
  float x0 = -po.x * static_cast<float>(mWidth), y0 = -po.y * static_cast<float>(mHeight);
  return {x0, y0, x0 + static_cast<float>(mWidth), y0 + static_cast<float>(mHeight)};
}

Vector4 UIWidget::drawingDimensions() const {
  Vector4 r = localRect();
  float w = r.z - r.x, h = r.w - r.y;
  // The fractions are measured from the low edge: for x from -50 to 50, a region of 0 to 0.25
  // draws -50 to -25.
  return {r.x + w * mDrawRegion.x, r.y + h * mDrawRegion.y, r.x + w * mDrawRegion.z, r.y + h * mDrawRegion.w};
}

void UIWidget::GetLocalCorners(Vector3 out[4]) const {
  Vector4 r = localRect();
  out[0] = {r.x, r.y, 0};
  out[1] = {r.x, r.w, 0};
  out[2] = {r.z, r.w, 0};
  out[3] = {r.z, r.y, 0};
}

void UIWidget::GetWorldCorners(Vector3 out[4]) const {
  GetLocalCorners(out);
  const Matrix4x4& m = transform().localToWorldMatrix();
  for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint3x4(out[i]);
}

UIPanel* UIWidget::panel() const {
  // The cast holds because only a UIPanel is ever stored in mPanel. A failed search stores null,
  // so the next call searches again.
  if (UIRect* r = mPanel.Get()) return static_cast<UIPanel*>(r);
  UIPanel* p = UIPanel::Find(transform());
  mPanel = p;
  return p;
}

const UIGeometry& UIWidget::geometry() {
  if (mChanged) {
    mGeometry.Clear();
    OnFill(mGeometry);
    // Cleared after the fill, so a MarkAsChanged made inside OnFill doesn't cause another one.
    mChanged = false;
  }
  return mGeometry;
}

// Inverse of CurrentRectInParent, up to rounding. For x from 10 to 110, scale 2 and pivot offset
// 0.5, the width becomes 50 and the position 60; scaled back, that spans 10 to 110 again.
void UIWidget::ApplyAnchoredRect(const Vector4& r) {
  Vector3 s = transform().localScale();
  // A scale of almost zero counts as 1, which avoids dividing by it.
  float sx = std::fabs(s.x) > 1e-6f ? s.x : 1.0f, sy = std::fabs(s.y) > 1e-6f ? s.y : 1.0f;
  float w = (r.z - r.x) / sx, h = (r.w - r.y) / sy;
  Vector2 po = pivotOffset();
  Vector3 p = transform().localPosition();
  Vector3 np{r.x + po.x * (r.z - r.x), r.y + po.y * (r.w - r.y), p.z};
  if (!(np == p)) transform().SetLocalPosition(np);
  SetDimensions(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
}

Vector4 UIWidget::CurrentRectInParent() const {
  Vector4 r = localRect();
  Vector3 s = transform().localScale(), p = transform().localPosition();
  return {p.x + r.x * s.x, p.y + r.y * s.y, p.x + r.z * s.x, p.y + r.w * s.y};
}

void UIWidget::ResizeCollider() {
  if (!autoResizeBoxCollider) return;
  // Every frame: the collider is looked for again only when the object's components changed.
  if (mBoxColliderStamp != transform().ancestryStamp()) {
    // Stored even if no collider turns up, so a miss isn't searched for again until the stamp
    // moves.
    mBoxColliderStamp = transform().ancestryStamp();
    mBoxCollider = gameObject().GetComponent<BoxCollider>();
  }
  auto* box = static_cast<BoxCollider*>(mBoxCollider.Get());
  if (!box) return;
  Vector4 r = localRect();
  // Depth along z stays as the collider has it; only x and y follow the rectangle.
  Vector3 c{(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f, box->center().z};
  Vector3 sz{r.z - r.x, r.w - r.y, box->size().z};
  if (!(box->center() == c)) box->SetCenter(c);
  if (!(box->size() == sz)) box->SetSize(sz);
}

void UIWidget::OnEnable() {
  UIRect::OnEnable();
  mPanel = nullptr;  // it may have moved under another panel while it was off
  MarkAsChanged();
}

void UIWidget::OnDisable() { mVisible = false; }

void UIWidget::Reflect(FieldVisitor& v) {
  UIRect::Reflect(v);
  int w = mWidth, h = mHeight, d = mDepth;
  Visit(v, "width", w);
  Visit(v, "height", h);
  Visit(v, "depth", d);
  VisitEnumName(v, "pivot", mPivot, kUIPivotNames);
  Color c = mColor;
  Visit(v, "color", c);
  Visit(v, "autoResizeBoxCollider", autoResizeBoxCollider);
  // Reading bypasses the setters, so the clamping and the change mark are repeated here.
  if (v.IsReading()) {
    mWidth = std::max(w, 0), mHeight = std::max(h, 0), mDepth = d, mColor = c;
    MarkAsChanged();
  }
}

}  // namespace engine
