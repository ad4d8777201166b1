/*
 * Holds the points of two kinds of strip and works out the padded world-space boxes around them. A
 * line's points are set by the caller and go through WorldPoints, which applies the object's
 * matrix when they are stored in its own space. A trail gathers its own points in LateUpdate: it
 * samples the object's world position, stamps each point with the time and drops the ones that are
 * too old. Disabling a trail forgets its points.
 */
#include "engine/render/LineRenderer.h"

#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
Bounds BoundsOf(const Vector3* p, size_t n, float pad) {
  // Must come first, since p[0] is read next and an empty vector's data pointer may not be read.
  if (n == 0) return Bounds();
  Vector3 lo = p[0], hi = p[0];
  for (size_t i = 1; i < n; ++i) lo = Vector3::Min(lo, p[i]), hi = Vector3::Max(hi, p[i]);
  Bounds b;
  b.SetMinMax(lo - Vector3(pad, pad, pad), hi + Vector3(pad, pad, pad));
  return b;
}
}  // namespace

// A negative count becomes 0. Growing adds value-initialised points and keeps the existing ones;
// shrinking cuts from the end.
void LineRenderer::SetPositionCount(int n) { mPositions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }

void LineRenderer::SetPosition(int i, Vector3 p) {
  if (i < 0 || i >= positionCount()) {
    Log::Error("LineRenderer::SetPosition: index " + std::to_string(i) + " out of range (" +
               std::to_string(positionCount()) + " positions) on \"" + name() + "\"");
    return;
  }
  mPositions[static_cast<size_t>(i)] = p;
}

Vector3 LineRenderer::GetPosition(int i) const {
  if (i < 0 || i >= positionCount()) return {};
  return mPositions[static_cast<size_t>(i)];
}

void LineRenderer::WorldPoints(std::vector<Vector3>& out) const {
  // Clearing first lets a caller reuse one buffer, and the old contents never mix with the new.
  out.clear();
  if (mWorldSpace) {
    out.insert(out.end(), mPositions.begin(), mPositions.end());
    return;
  }
  const Matrix4x4& m = transform().localToWorldMatrix();
  for (const Vector3& p : mPositions) out.push_back(m.MultiplyPoint3x4(p));
}

Bounds LineRenderer::bounds() const {
  std::vector<Vector3> pts;
  WorldPoints(pts);
  // The strip reaches half its width to either side of the points, so the wider end decides:
  // widths 1 and 0.4 give a pad of 0.5.
  float pad = Mathf::Max(mStartWidth, mEndWidth) * 0.5f;
  return BoundsOf(pts.data(), pts.size(), pad);
}

void LineRenderer::Reflect(FieldVisitor& v) {
  Renderer::Reflect(v);
  Visit(v, "mPositions", mPositions);
  Visit(v, "mStartWidth", mStartWidth);
  Visit(v, "mEndWidth", mEndWidth);
  Visit(v, "mStartColor", mStartColor);
  Visit(v, "mEndColor", mEndColor);
  // The visited name differs from the member's own, so renaming the member must not change this
  // string.
  Visit(v, "mUseWorldSpace", mWorldSpace);
}

// --- TrailRenderer ---------------------------------------------------------------------------------------

void TrailRenderer::LateUpdate() {
  float now = World::Get().time();
  Vector3 p = transform().position();
  // Drop points that have lived their time (oldest first).
  size_t dead = 0;
  while (dead < mPoints.size() && now - mPoints[dead].born > mTime) ++dead;
  // Points are appended in time order, so the expired ones form a run at the front and one erase
  // removes them.
  if (dead) mPoints.erase(mPoints.begin(), mPoints.begin() + static_cast<std::ptrdiff_t>(dead));
  // The distance is measured from the last stored point, not the last frame, so slow movement adds
  // up: at a minimum of 0.1, steps of 0.04 store a point on the third. Squared lengths avoid a
  // root. When every point has expired, the current position starts the trail again.
  if (mPoints.empty() || (p - mPoints.back().position).sqrMagnitude() >= mMinVertexDistance * mMinVertexDistance)
    mPoints.push_back({p, now});
}

void TrailRenderer::OnDisable() {
  Renderer::OnDisable();
  mPoints.clear();
}

Bounds TrailRenderer::bounds() const {
  // With no points yet, the box has no size and sits at the object.
  if (mPoints.empty()) return Bounds(transform().position(), {});
  Vector3 lo = mPoints[0].position, hi = lo;
  for (const auto& pt : mPoints) lo = Vector3::Min(lo, pt.position), hi = Vector3::Max(hi, pt.position);
  float pad = Mathf::Max(mStartWidth, mEndWidth) * 0.5f;
  Bounds b;
  b.SetMinMax(lo - Vector3(pad, pad, pad), hi + Vector3(pad, pad, pad));
  return b;
}

void TrailRenderer::Reflect(FieldVisitor& v) {
  Renderer::Reflect(v);
  Visit(v, "mTime", mTime);
  Visit(v, "mStartWidth", mStartWidth);
  Visit(v, "mEndWidth", mEndWidth);
  Visit(v, "mMinVertexDistance", mMinVertexDistance);
  Visit(v, "mStartColor", mStartColor);
  Visit(v, "mEndColor", mEndColor);
}

ENGINE_REGISTER_COMPONENT(LineRenderer)
ENGINE_REGISTER_COMPONENT(TrailRenderer)

}  // namespace engine
