// Lines: a strip through a list of points, turned to face the camera, with widths and colours blended
// from start to end. TrailRenderer leaves such a strip behind its moving object.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer final : public Renderer {
  ENGINE_COMPONENT(LineRenderer)
  LineRenderer() = default;
  LineRenderer(const LineRenderer&) = default;
  RendererKind kind() const override { return RendererKind::Line; }

  int positionCount() const { return static_cast<int>(mPositions.size()); }
  void SetPositionCount(int n);
  // Out-of-range indices are ignored with a log line (the get answers zero).
  void SetPosition(int index, Vector3 p);
  Vector3 GetPosition(int index) const;
  void SetPositions(std::vector<Vector3> p) { mPositions = std::move(p); }
  const std::vector<Vector3>& positions() const { return mPositions; }

  float startWidth() const { return mStartWidth; }
  float endWidth() const { return mEndWidth; }
  void SetWidth(float start, float end) { mStartWidth = start, mEndWidth = end; }
  Color startColor() const { return mStartColor; }
  Color endColor() const { return mEndColor; }
  void SetColors(Color start, Color end) { mStartColor = start, mEndColor = end; }
  // Points in world space, or in the object's space.
  bool useWorldSpace() const { return mWorldSpace; }
  void SetUseWorldSpace(bool w) { mWorldSpace = w; }

  Bounds bounds() const override;
  // The world-space points the strip runs through.
  void WorldPoints(std::vector<Vector3>& out) const;
  void Reflect(FieldVisitor& v) override;

private:
  std::vector<Vector3> mPositions{{0, 0, 0}, {0, 0, 1}};
  float mStartWidth = 1, mEndWidth = 1;
  Color mStartColor = Color::white(), mEndColor = Color::white();
  bool mWorldSpace = true;
};

class TrailRenderer final : public Renderer {
  ENGINE_COMPONENT(TrailRenderer)
  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer& o)
      : Renderer(o),
        mTime(o.mTime),
        mStartWidth(o.mStartWidth),
        mEndWidth(o.mEndWidth),
        mMinVertexDistance(o.mMinVertexDistance),
        mStartColor(o.mStartColor),
        mEndColor(o.mEndColor) {}
  RendererKind kind() const override { return RendererKind::Trail; }

  float time() const { return mTime; }  // seconds a point lives
  void SetTime(float t) { mTime = t; }
  float startWidth() const { return mStartWidth; }
  float endWidth() const { return mEndWidth; }
  void SetWidth(float start, float end) { mStartWidth = start, mEndWidth = end; }
  Color startColor() const { return mStartColor; }
  Color endColor() const { return mEndColor; }
  void SetColors(Color start, Color end) { mStartColor = start, mEndColor = end; }
  float minVertexDistance() const { return mMinVertexDistance; }
  void SetMinVertexDistance(float d) { mMinVertexDistance = d; }
  void Clear() { mPoints.clear(); }
  int positionCount() const { return static_cast<int>(mPoints.size()); }

  struct Point {
    Vector3 position;
    float born;
  };
  const std::vector<Point>& points() const { return mPoints; }
  Bounds bounds() const override;
  void LateUpdate() override;
  void OnDisable() override;
  void Reflect(FieldVisitor& v) override;

private:
  float mTime = 5;
  float mStartWidth = 1, mEndWidth = 0;
  float mMinVertexDistance = 0.1f;
  Color mStartColor = Color::white(), mEndColor{1, 1, 1, 0};
  std::vector<Point> mPoints;
};

}  // namespace engine
