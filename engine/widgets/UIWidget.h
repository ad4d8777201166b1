// Widgets: the things the UI draws, each a rectangle of width by height UI units around its object's position,
// placed by its pivot, drawn in order of depth (higher on top) inside the nearest panel above it, tinted by its
// colour and faded by its final alpha. A plain UIWidget draws nothing: it is a container that other widgets can
// anchor to and fade with.
//
// A widget whose object carries a BoxCollider can keep the collider's box on its rectangle
// (autoResizeBoxCollider), which is how buttons stay clickable when anchors resize them.
#pragma once

#include <memory>

#include "engine/widgets/UIGeometry.h"
#include "engine/widgets/UIRect.h"

namespace engine {

class Texture;
class UIPanel;

class UIWidget : public UIRect {
  ENGINE_COMPONENT(UIWidget)
  UIWidget() = default;
  UIWidget(const UIWidget& o);
  ~UIWidget() override;

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  void SetWidth(int w);
  void SetHeight(int h);
  void SetDimensions(int w, int h);
  Vector2 localSize() const { return {static_cast<float>(mWidth), static_cast<float>(mHeight)}; }
  int depth() const { return mDepth; }
  void SetDepth(int d);
  UIPivot pivot() const { return mPivot; }
  void SetPivot(UIPivot p);
  Vector2 pivotOffset() const { return UIPivotOffset(mPivot); }
  Color color() const { return mColor; }
  void SetColor(Color c);
  float alpha() const override { return mColor.a; }
  void SetAlpha(float a) override;

  // The part of the rectangle that is drawn, as fractions (x0, y0, x1, y1); progress bars shrink it.
  Vector4 drawRegion() const { return mDrawRegion; }
  void SetDrawRegion(Vector4 r);
  bool autoResizeBoxCollider = false;

  // The rectangle in local space (x0, y0, x1, y1), the drawn part of it, and its corners (bottom left, top
  // left, top right, bottom right).
  Vector4 localRect() const;
  Vector4 drawingDimensions() const;
  void GetLocalCorners(Vector3 out[4]) const;
  void GetWorldCorners(Vector3 out[4]) const override;

  // The panel that draws this widget (the nearest one on this object or above), as of the last frame.
  UIPanel* panel() const;
  // Drawn in the last frame (active, enabled, visible alpha, under a panel).
  bool isVisible() const { return mVisible; }

  // Geometry. Derived widgets fill `geometry` in local space; the panel asks for it when the widget changed.
  virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }
  // Lets a widget settle its own size (labels that resize to their text) before its panel uses it; the panel
  // calls it every frame after the anchors.
  virtual void UpdateLayout() {}
  void MarkAsChanged() { mChanged = true; }
  bool changed() const { return mChanged; }
  const UIGeometry& geometry();

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

protected:
  virtual void OnFill(UIGeometry& geometry) { (void)geometry; }
  void ApplyAnchoredRect(const Vector4& rect) override;
  Vector4 CurrentRectInParent() const override;
  // Keeps an attached BoxCollider on the rectangle when asked to.
  void ResizeCollider();

private:
  friend class UIPanel;
  int mWidth = 100, mHeight = 100;
  int mDepth = 0;
  UIPivot mPivot = UIPivot::Center;
  Color mColor = Color::white();
  Vector4 mDrawRegion{0, 0, 1, 1};
  bool mChanged = true;
  bool mVisible = false;
  UIGeometry mGeometry;
  mutable Ref<UIRect> mPanel;  // a UIPanel (the header only knows it as a rectangle)
  Ref<Component> mBoxCollider;  // a BoxCollider, as of mBoxColliderStamp (the object's ancestry stamp)
  uint64_t mBoxColliderStamp = 0;
};

}  // namespace engine
