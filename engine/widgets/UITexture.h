// A widget that draws a whole texture (a loaded picture, a downloaded image or a render texture) over its
// rectangle, or the part of it that uvRect picks (x, y, width, height in texture coordinates; a rectangle
// larger than the texture repeats or clamps by the texture's wrap mode).
#pragma once

#include <memory>

#include "engine/render/Rect.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

class UITexture final : public UIWidget {
  ENGINE_COMPONENT(UITexture)
  UITexture() = default;
  UITexture(const UITexture&) = default;

  const std::shared_ptr<Texture>& texture() const { return mTexture; }
  void SetTexture(std::shared_ptr<Texture> t);
  Rect uvRect() const { return mUVRect; }
  void SetUVRect(Rect r);
  // The widget takes the texture's size in pixels.
  void MakePixelPerfect();

  std::shared_ptr<Texture> mainTexture() const override { return mTexture; }
  void Reflect(FieldVisitor& v) override;

protected:
  void OnFill(UIGeometry& geometry) override;

private:
  std::shared_ptr<Texture> mTexture;
  Rect mUVRect{0, 0, 1, 1};
};

}  // namespace engine
