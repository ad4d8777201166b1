/*
 * Turns a string into one mesh of textured quads, laid out in font pixels and scaled to object
 * units at the end. Setters only store a value and set mDirty; the work waits until mesh() is
 * called, so several changes in a row cost one rebuild. Rebuild decodes the text, places glyphs
 * line by line from the top left, then moves each line for alignment and the whole block for the
 * anchor. The same Mesh object is refilled each time, so those who hold it see the new text.
 */
#include "engine/render/TextMesh.h"

#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
// Decodes UTF-8; bad bytes come out as '?'.
void Decode(const std::string& s, std::vector<uint32_t>& out) {
  // A two-byte example: C3 A9 gives (3 << 6) | 29 hex = E9 hex. A complete four-byte sequence is
  // skipped whole and yields a single '?', while a sequence cut off by the end of the string
  // yields one '?' per byte.
  out.clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = '?';
    size_t len = 1;
    if (c < 0x80) cp = c;
    else if ((c >> 5) == 6 && i + 1 < s.size())
      cp = ((c & 0x1fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3fu), len = 2;
    else if ((c >> 4) == 14 && i + 2 < s.size())
      cp = ((c & 0x0fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3fu),
      len = 3;
    else if ((c >> 3) == 30 && i + 3 < s.size()) len = 4;
    out.push_back(cp);
    i += len;
  }
}
}  // namespace

// The mesh is left out on purpose: mMesh starts null and mDirty true, so the copy builds its own.
// Sharing it would let one text overwrite the other's vertices.
TextMesh::TextMesh(const TextMesh& o)
    : Component(o),
      mText(o.mText),
      mColor(o.mColor),
      mFont(o.mFont),
      mFontSize(o.mFontSize),
      mCharacterSize(o.mCharacterSize),
      mLineSpacing(o.mLineSpacing),
      mAnchor(o.mAnchor),
      mAlignment(o.mAlignment) {}

void TextMesh::SetText(std::string t) {
  if (t != mText) mText = std::move(t), mDirty = true;
}
void TextMesh::SetColor(Color c) { mColor = c, mDirty = true; }
void TextMesh::SetFont(std::shared_ptr<Font> f) { mFont = std::move(f), mDirty = true; }
void TextMesh::SetFontSize(int s) { mFontSize = s, mDirty = true; }
void TextMesh::SetCharacterSize(float s) { mCharacterSize = s, mDirty = true; }
void TextMesh::SetLineSpacing(float s) { mLineSpacing = s, mDirty = true; }
void TextMesh::SetAnchor(TextAnchor a) { mAnchor = a, mDirty = true; }
void TextMesh::SetAlignment(TextAlignment a) { mAlignment = a, mDirty = true; }

void TextMesh::Awake() {
  // The font has to be settled first, because the fallback material below comes from it.
  if (!mFont) mFont = Font::Default();
  auto* r = gameObject().GetComponent<MeshRenderer>();
  if (!r) r = gameObject().AddComponent<MeshRenderer>();
  if (!r->sharedMaterial() && mFont) r->SetSharedMaterial(mFont->material());
}

const std::shared_ptr<Mesh>& TextMesh::mesh() const {
  if (!mMesh) mMesh = std::make_shared<Mesh>();
  if (mDirty) Rebuild();
  return mMesh;
}

void TextMesh::Rebuild() const {
  mDirty = false;
  if (!mMesh) mMesh = std::make_shared<Mesh>();
  const Font* font = mFont ? mFont.get() : Font::Default().get();
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  std::vector<Color32> col;
  std::vector<uint32_t> tri;
  // mDirty is already false here, so the mesh stays empty until something marks the text changed
  // again.
  if (!font) {
    mMesh->Clear();
    return;
  }
  std::vector<uint32_t> cps;
  Decode(mText, cps);
  // Units per font pixel: a line is characterSize x fontSize / 10 units tall (a font size of 0 reads as 10).
  float size = mFontSize > 0 ? static_cast<float>(mFontSize) : 10.0f;
  // With characterSize 1, font size 20 and a lineHeight of 32, k = 2 / 32, so a line is 2 units
  // tall. Line spacing moves the lines apart but leaves the glyph size alone.
  float k = mCharacterSize * size / 10.0f / font->lineHeight();
  float line = font->lineHeight() * mLineSpacing;

  // Lay out lines, recording each line's width for alignment.
  struct LineSpan {
    size_t firstVertex;
    float width;
  };
  std::vector<LineSpan> lines{{0, 0}};
  // The pen's y is the baseline; starting at -ascent puts the top of the first line at y = 0.
  float penX = 0, penY = -font->ascent();
  uint32_t prev = 0;
  Color32 c = Color32::FromColor(mColor);
  for (uint32_t cp : cps) {
    if (cp == '\n') {
      lines.back().width = penX;
      lines.push_back({v.size(), 0});
      penX = 0;
      penY -= line;
      // Zero means no previous glyph, so no kerning is applied across a line break.
      prev = 0;
      continue;
    }
    if (prev) penX += font->Kerning(prev, cp);
    const GlyphInfo& g = font->Glyph(cp);
    // A glyph without width, such as a space, adds no quad but still advances the pen.
    if (g.x1 > g.x0) {
      uint32_t base = static_cast<uint32_t>(v.size());
      v.push_back({penX + g.x0, penY + g.y0, 0});
      v.push_back({penX + g.x1, penY + g.y0, 0});
      v.push_back({penX + g.x1, penY + g.y1, 0});
      v.push_back({penX + g.x0, penY + g.y1, 0});
      uv.push_back({g.u0, g.v0});
      uv.push_back({g.u1, g.v0});
      uv.push_back({g.u1, g.v1});
      uv.push_back({g.u0, g.v1});
      for (int i = 0; i < 4; ++i) col.push_back(c);
      // Clockwise seen from -z (the front of text that faces a camera looking along +z).
      for (uint32_t i : {0u, 3u, 2u, 0u, 2u, 1u}) tri.push_back(base + i);
    }
    penX += g.advance;
    prev = cp;
  }
  lines.back().width = penX;
  float total = static_cast<float>(lines.size() - 1) * line + font->ascent() - font->descent();
  float maxW = 0;
  for (const auto& l : lines) maxW = Mathf::Max(maxW, l.width);

  // Relies on TextAnchor listing three columns per row: MiddleRight is 5, so column 2 and row 1,
  // which moves the block left by maxW and up by half its height.
  int col3 = static_cast<int>(mAnchor) % 3, row3 = static_cast<int>(mAnchor) / 3;
  float ax = col3 == 0 ? 0 : (col3 == 1 ? -maxW * 0.5f : -maxW);
  float ay = row3 == 0 ? 0 : (row3 == 1 ? total * 0.5f : total);
  for (size_t li = 0; li < lines.size(); ++li) {
    size_t end = li + 1 < lines.size() ? lines[li + 1].firstVertex : v.size();
    // Aligns within the widest line: for widths 100 and 60, the shorter line moves 20 when centred
    // and 40 when right-aligned.
    float shift =
        mAlignment == TextAlignment::Left
            ? 0
            : (mAlignment == TextAlignment::Center ? (maxW - lines[li].width) * 0.5f : maxW - lines[li].width);
    for (size_t i = lines[li].firstVertex; i < end; ++i) {
      v[i].x = (v[i].x + shift + ax) * k;
      v[i].y = (v[i].y + ay) * k;
    }
  }
  std::vector<Vector3> n(v.size(), Vector3{0, 0, -1});
  mMesh->Clear();
  mMesh->SetVertices(std::move(v));
  mMesh->SetNormals(std::move(n));
  mMesh->SetUVs(std::move(uv));
  mMesh->SetColors(std::move(col));
  mMesh->SetTriangles(std::move(tri), 0);
  mMesh->RecalculateBounds();
}

void TextMesh::Reflect(FieldVisitor& v) {
  // The locals let one set of Visit calls serve both reading and writing. The font is not visited,
  // so reading leaves it as it was.
  std::string text = mText;
  Visit(v, "mText", text);
  if (v.IsReading()) SetText(text);
  Color c = mColor;
  Visit(v, "mColor", c);
  if (v.IsReading() && !(c == mColor)) SetColor(c);
  int fs = mFontSize;
  Visit(v, "mFontSize", fs);
  float cs = mCharacterSize, ls = mLineSpacing;
  Visit(v, "mCharacterSize", cs);
  Visit(v, "mLineSpacing", ls);
  TextAnchor a = mAnchor;
  TextAlignment al = mAlignment;
  Visit(v, "mAnchor", a);
  Visit(v, "mAlignment", al);
  if (v.IsReading()) {
    mFontSize = fs, mCharacterSize = cs, mLineSpacing = ls, mAnchor = a, mAlignment = al;
    mDirty = true;
  }
}

ENGINE_REGISTER_COMPONENT(TextMesh)

}  // namespace engine
