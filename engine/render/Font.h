// Fonts for 3D text: a TrueType file baked once into an alpha atlas with stb_truetype. The default font is
// DejaVu Sans from the system's font folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Texture2D;
class Material;

struct GlyphInfo {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, pixels, y up
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
  float advance = 0;
  bool present = false;
};

class Font {
public:
  // Null (with a log line) when the file cannot be read or is not a font.
  static std::shared_ptr<Font> Load(const std::string& path, int pixelHeight = 48);
  // DejaVu Sans; null when the font is not installed.
  static std::shared_ptr<Font> Default();

  const std::string& name() const { return mName; }
  int pixelHeight() const { return mPixelHeight; }
  float ascent() const { return mAscent; }
  float descent() const { return mDescent; }  // negative
  float lineHeight() const { return mLineHeight; }
  // Glyphs for Latin-1 (32 to 255); others are drawn as '?'.
  const GlyphInfo& Glyph(uint32_t codepoint) const;
  float Kerning(uint32_t a, uint32_t b) const;
  const std::shared_ptr<Texture2D>& atlas() const { return mAtlas; }
  // The material that text with this font draws with unless its renderer has one: shader "Text".
  const std::shared_ptr<Material>& material();

private:
  Font() = default;
  std::string mName;
  std::string mData;
  std::vector<unsigned char> mInfoStorage;
  int mPixelHeight = 48;
  float mScale = 1;
  float mAscent = 0, mDescent = 0, mLineHeight = 0;
  std::vector<GlyphInfo> mGlyphs;  // index codepoint - 32
  std::shared_ptr<Texture2D> mAtlas;
  std::shared_ptr<Material> mMaterial;
};

}  // namespace engine
