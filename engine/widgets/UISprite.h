// Sprites: a picture from an atlas by name, drawn over the widget's rectangle.
//   Simple  stretched over the rectangle
//   Sliced  the border stays at its size in UI units (one unit per atlas pixel) and the middle stretches
//   Filled  only fillAmount of it shows, from the left (or the bottom), from the other side when inverted
#pragma once

#include <memory>
#include <string>

#include "engine/widgets/UIWidget.h"

namespace engine {

class UIAtlas;
struct UISpriteData;

enum class UISpriteType { Simple, Sliced, Filled };
enum class UIFillDirection { Horizontal, Vertical };

class UISprite final : public UIWidget {
  ENGINE_COMPONENT(UISprite)
  UISprite() = default;
  UISprite(const UISprite&) = default;

  const std::shared_ptr<UIAtlas>& atlas() const;
  void SetAtlas(std::shared_ptr<UIAtlas> atlas);
  const std::string& spriteName() const { return mSpriteName; }
  void SetSpriteName(std::string name);
  // Null when the atlas has no sprite of that name.
  const UISpriteData* sprite() const;

  UISpriteType type() const { return mType; }
  void SetType(UISpriteType t);
  UIFillDirection fillDirection() const { return mFillDirection; }
  void SetFillDirection(UIFillDirection d);
  float fillAmount() const { return mFillAmount; }
  void SetFillAmount(float f);
  bool invert() const { return mInvert; }
  void SetInvert(bool i);

  // The widget takes the sprite's size in atlas pixels.
  void MakePixelPerfect();

  std::shared_ptr<Texture> mainTexture() const override;
  void Reflect(FieldVisitor& v) override;

protected:
  void OnFill(UIGeometry& geometry) override;

private:
  std::string mAtlasPath;
  mutable std::shared_ptr<UIAtlas> mAtlas;
  std::string mSpriteName;
  UISpriteType mType = UISpriteType::Simple;
  UIFillDirection mFillDirection = UIFillDirection::Horizontal;
  float mFillAmount = 1;
  bool mInvert = false;
  mutable bool mWarned = false;
};

}  // namespace engine
