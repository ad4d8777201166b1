// Sprite atlases: one texture holding many small pictures, each found by name. An atlas is a resource pair
// under data/: "<path>.json" describes the sprites, its "texture" names the picture (a resource path without
// extension). tools/uiatlas packs a folder of PNG files into both.
//
//   { "texture": "ui/Atlases/Main",
//     "sprites": [ { "name": "button", "x": 2, "y": 2, "width": 64, "height": 64, "border": [12, 12, 12, 12] } ] }
//
// x and y are pixels from the top left of the picture; the border (left, bottom, right, top, in pixels) marks
// the part that a sliced sprite keeps unstretched.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Texture2D;

struct UISpriteData {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  bool hasBorder() const { return borderLeft | borderBottom | borderRight | borderTop; }
};

class UIAtlas {
public:
  // Loaded once per path and shared; null (logged once) when the description or its picture is missing.
  static std::shared_ptr<UIAtlas> Load(const std::string& path);
  // From a description's text and a picture (tests and tools).
  static std::shared_ptr<UIAtlas> FromJson(const std::string& text, const std::string& label,
                                           std::shared_ptr<Texture2D> texture);
  static void ClearCache();

  const std::string& path() const { return mPath; }
  const std::shared_ptr<Texture2D>& texture() const { return mTexture; }
  const UISpriteData* GetSprite(const std::string& name) const;
  std::vector<std::string> spriteNames() const;
  // The sprite's outer rectangle in texture coordinates (u0, v0, u1, v1; v grows upward).
  Vector4 OuterUV(const UISpriteData& s) const;

private:
  std::string mPath;
  std::shared_ptr<Texture2D> mTexture;
  std::map<std::string, UISpriteData> mSprites;
};

}  // namespace engine
