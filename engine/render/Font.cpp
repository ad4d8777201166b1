/*
 * Bakes a TrueType file into a texture atlas and a glyph table that text can be laid out from.
 * Load() does the work in one pass: it reads the file, takes the metrics, packs the glyphs, then
 * flips both image and coordinates from stb's top-down order to bottom-up. Glyph() afterwards only
 * reads the table, while Kerning() still goes to the font data. The material is made when first
 * asked for.
 */
#include "engine/render/Font.h"

#include <cmath>

#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

namespace {
constexpr int kFirst = 32, kCount = 224;  // Latin-1
constexpr int kAtlas = 1024;
constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}  // namespace

std::shared_ptr<Font> Font::Load(const std::string& path, int pixelHeight) {
  std::optional<std::string> data = ReadFile(path);
  if (!data) {
    Log::Error("Font::Load: cannot read " + path);
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  // stbtt_fontinfo keeps a pointer into these bytes and Kerning() uses it later, so mData must
  // live unchanged as long as the font and be in place before the pointer is taken.
  f->mData = std::move(*data);
  f->mPixelHeight = pixelHeight;
  auto* bytes = reinterpret_cast<const unsigned char*>(f->mData.data());
  f->mInfoStorage.resize(sizeof(stbtt_fontinfo));
  auto* info = reinterpret_cast<stbtt_fontinfo*>(f->mInfoStorage.data());
  if (!stbtt_InitFont(info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) {
    Log::Error("Font::Load: " + path + " is not a TrueType font");
    return nullptr;
  }
  f->mScale = stbtt_ScaleForPixelHeight(info, static_cast<float>(pixelHeight));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
  f->mAscent = static_cast<float>(asc) * f->mScale;
  f->mDescent = static_cast<float>(desc) * f->mScale;
  // desc is negative, so subtracting it adds. With asc 1900, desc -500 and gap 0, a height of 48
  // gives scale 0.02, ascent 38, descent -10 and line height 48.
  f->mLineHeight = static_cast<float>(asc - desc + gap) * f->mScale;

  std::vector<unsigned char> alpha(static_cast<size_t>(kAtlas) * kAtlas);
  // Entries start zeroed, so a glyph that doesn't fit stays not present and is drawn as '?'.
  std::vector<stbtt_packedchar> chars(kCount);
  stbtt_pack_context pc;
  // The 2 pixels of padding keep texture filtering from picking up a neighbouring glyph.
  if (!stbtt_PackBegin(&pc, alpha.data(), kAtlas, kAtlas, 0, 2, nullptr)) {
    Log::Error("Font::Load: could not start packing " + path);
    return nullptr;
  }
  stbtt_PackSetOversampling(&pc, 1, 1);
  if (!stbtt_PackFontRange(&pc, bytes, 0, static_cast<float>(pixelHeight), kFirst, kCount, chars.data()))
    Log::Warning("Font::Load: not every glyph of " + path + " fitted in the atlas");
  stbtt_PackEnd(&pc);

  f->mAtlas = std::make_shared<Texture2D>(kAtlas, kAtlas);
  f->mAtlas->SetName(path);
  std::vector<Color32> px(static_cast<size_t>(kAtlas) * kAtlas);
  // White glyphs with coverage as alpha; atlas row 0 at the bottom, as textures are kept.
  for (int y = 0; y < kAtlas; ++y)
    for (int x = 0; x < kAtlas; ++x)
      px[static_cast<size_t>(kAtlas - 1 - y) * kAtlas + static_cast<size_t>(x)] =
          Color32(255, 255, 255, alpha[static_cast<size_t>(y) * kAtlas + static_cast<size_t>(x)]);
  f->mAtlas->SetPixels32(px);
  f->mAtlas->SetMipmaps(false);
  f->mAtlas->SetWrapMode(TextureWrapMode::Clamp);
  f->mAtlas->Apply();

  f->mGlyphs.resize(kCount);
  const float inv = 1.0f / kAtlas;
  for (int i = 0; i < kCount; ++i) {
    const stbtt_packedchar& c = chars[static_cast<size_t>(i)];
    GlyphInfo& g = f->mGlyphs[static_cast<size_t>(i)];
    // A space has no pixels but does have an advance, so it counts as present.
    g.present = c.x1 > c.x0 || c.xadvance > 0;
    g.advance = c.xadvance;
    // stb's y grows downward; ours grows upward from the baseline.
    g.x0 = c.xoff;
    g.x1 = c.xoff2;
    // The two swap as the sign flips: yoff -30 and yoff2 6 give y0 -6 and y1 30.
    g.y0 = -c.yoff2;
    g.y1 = -c.yoff;
    g.u0 = c.x0 * inv;
    g.u1 = c.x1 * inv;
    // Matches the flipped rows: a glyph in atlas rows 0 to 256 gets v from 0.75 to 1.
    g.v0 = 1.0f - c.y1 * inv;
    g.v1 = 1.0f - c.y0 * inv;
  }
  auto slash = path.find_last_of('/');
  // The name keeps its extension: "fonts/A.ttf" gives "A.ttf".
  f->mName = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return f;
}

std::shared_ptr<Font> Font::Default() {
  // Loaded once per run; a failed load is kept too, so later calls return null without trying
  // again.
  static std::shared_ptr<Font> f = Load(kDefaultPath, 48);
  return f;
}

const GlyphInfo& Font::Glyph(uint32_t cp) const {
  // The range test comes first, so the table is never indexed outside its 224 entries; 233 reads
  // entry 201.
  if (cp < kFirst || cp >= kFirst + kCount || !mGlyphs[cp - kFirst].present) cp = '?';
  return mGlyphs[cp - kFirst];
}

float Font::Kerning(uint32_t a, uint32_t b) const {
  auto* info = reinterpret_cast<const stbtt_fontinfo*>(mInfoStorage.data());
  // Font units are scaled to pixels at the baked height. The codepoints are not limited to the
  // baked range.
  return static_cast<float>(stbtt_GetCodepointKernAdvance(info, static_cast<int>(a), static_cast<int>(b))) * mScale;
}

// Every caller gets the same material, so a change to it shows in all text that draws with it.
const std::shared_ptr<Material>& Font::material() {
  if (!mMaterial) {
    mMaterial = Material::Create("Text");
    mMaterial->SetName("Font Material (" + mName + ")");
    mMaterial->SetMainTexture(mAtlas);
  }
  return mMaterial;
}

}  // namespace engine
