/*
 * Draws its texture as one quad over the widget's local rectangle, with mUVRect giving the texture
 * coordinates at the corners. The setters and a reading Reflect store new state and call
 * MarkAsChanged; OnFill turns that state into geometry.
 */
#include "engine/widgets/UITexture.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UITexture)

void UITexture::SetTexture(std::shared_ptr<Texture> t) {
  // Setting the same texture again does not mark the widget as changed.
  if (t == mTexture) return;
  mTexture = std::move(t);
  MarkAsChanged();
}

void UITexture::SetUVRect(Rect r) {
  if (r == mUVRect) return;
  mUVRect = r;
  MarkAsChanged();
}

void UITexture::MakePixelPerfect() {
  if (mTexture) SetDimensions(mTexture->width(), mTexture->height());
}

void UITexture::OnFill(UIGeometry& geo) {
  if (!mTexture) return;
  // Here x, y is one corner and z, w the opposite one, not a size.
  Vector4 r = localRect();
  geo.AddQuad(mTexture, {r.x, r.y}, {r.z, r.w}, {mUVRect.x, mUVRect.y}, {mUVRect.xMax(), mUVRect.yMax()}, color());
}

void UITexture::Reflect(FieldVisitor& v) {
  UIWidget::Reflect(v);
  std::shared_ptr<Texture> t = mTexture;
  ReflectTexture(v, "texture", t);
  Vector4 uv{mUVRect.x, mUVRect.y, mUVRect.width, mUVRect.height};
  Visit(v, "uvRect", uv);
  if (v.IsReading()) {
    mTexture = t;
    mUVRect = {uv.x, uv.y, uv.z, uv.w};
    MarkAsChanged();
  }
}

}  // namespace engine
