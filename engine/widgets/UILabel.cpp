/*
 * Turns a string into lines of placed glyphs and symbols, and those into quads. UIText::Parse
 * splits the text into items, Layout breaks them into lines at a size that suits the overflow
 * mode, and OnFill emits the geometry. UpdateLayout reruns Layout only when the text is dirty or
 * the layout key differs, so code that reads the lines, scale or printed size calls it first.
 * Lines refer to items by index, and symbol items to the font's symbols by index, so a change of
 * font needs a new parse.
 */
#include "engine/widgets/UILabel.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UIFont.h"
#include "engine/widgets/UIReflect.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UILabel)

namespace {
constexpr const char* kOverflowNames[] = {"ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight"};
constexpr const char* kAlignmentNames[] = {"Automatic", "Left", "Center", "Right"};

bool IsSpace(const UITextItem& it) { return it.kind == UITextItem::Kind::Char && it.codepoint == ' '; }
}  // namespace

// Copies settings only and leaves the layout results at their defaults, so the copy works out its
// own lines. A new setting has to be added to this list too.
UILabel::UILabel(const UILabel& o)
    : UIWidget(o),
      spacingX(o.spacingX),
      spacingY(o.spacingY),
      maxLineCount(o.maxLineCount),
      mText(o.mText),
      mFontPath(o.mFontPath),
      mFont(o.mFont),
      mFontSize(o.mFontSize),
      mOverflow(o.mOverflow),
      mAlignment(o.mAlignment),
      mMarkup(o.mMarkup) {}

UILabel::~UILabel() = default;

void UILabel::SetText(std::string text) {
  if (text == mText) return;
  mText = std::move(text);
  mTextDirty = true;
  MarkAsChanged();
}

const std::shared_ptr<UIFont>& UILabel::font() const {
  if (!mFont) {
    mFont = mFontPath.empty() ? UIFont::Default() : UIFont::Load(mFontPath);
    // The fallback is stored, so a missing font is not looked up on each call, while mFontPath
    // keeps the requested name for Reflect to write.
    if (!mFont) mFont = UIFont::Default();
  }
  return mFont;
}

void UILabel::SetFont(std::shared_ptr<UIFont> f) {
  mFont = std::move(f);
  mFontPath = mFont ? mFont->path() : std::string();
  mTextDirty = true;
  MarkAsChanged();
}

void UILabel::SetFontSize(int size) {
  size = std::max(size, 1);
  if (size == mFontSize) return;
  // No need to mark the text dirty: size, overflow, alignment and markup are all part of the
  // layout key, so UpdateLayout notices the change itself.
  mFontSize = size;
  MarkAsChanged();
}

void UILabel::SetOverflow(UILabelOverflow o) {
  if (o == mOverflow) return;
  mOverflow = o;
  MarkAsChanged();
}

void UILabel::SetAlignment(UITextAlignment a) {
  if (a == mAlignment) return;
  mAlignment = a;
  MarkAsChanged();
}

void UILabel::SetSupportEncoding(bool on) {
  if (on == mMarkup) return;
  mMarkup = on;
  MarkAsChanged();
}

std::shared_ptr<Texture> UILabel::mainTexture() const {
  const auto& f = font();
  return f && f->font() ? f->font()->atlas() : nullptr;
}

// How far the pen moves for one item, spacingX included; callers measuring the end of a line
// subtract that spacing again. A null prev means the item starts its line and gets no kerning.
float UILabel::Advance(const UITextItem& it, const UITextItem* prev, float scale) const {
  const UIFont& uf = *font();
  if (it.kind == UITextItem::Kind::Symbol) {
    const UIFont::Symbol& s = uf.symbols()[static_cast<size_t>(it.symbol)];
    const UISpriteData* d = s.atlas->GetSprite(s.sprite);
    float h = static_cast<float>(uf.font()->pixelHeight()) * scale;
    // The symbol is as tall as the scaled font and keeps its sprite's proportions: a 40 by 20
    // sprite at height 30 is 60 wide.
    return (d && d->height > 0 ? h * static_cast<float>(d->width) / static_cast<float>(d->height) : h) + spacingX;
  }
  const Font& f = *uf.font();
  float adv = f.Glyph(it.codepoint).advance * scale;
  if (prev && prev->kind == UITextItem::Kind::Char) adv += f.Kerning(prev->codepoint, it.codepoint) * scale;
  return adv + spacingX;
}

UILabel::LayoutKey UILabel::CurrentKey() const {
  // A dimension that the mode ignores or sets itself enters the key as -1, so the resize done by
  // Layout does not call for another layout.
  const bool usesWidth = mOverflow != UILabelOverflow::ResizeFreely;
  const bool usesHeight = mOverflow == UILabelOverflow::ShrinkContent || mOverflow == UILabelOverflow::ClampContent;
  return {font().get(), mFontSize, static_cast<int>(mOverflow), static_cast<int>(mAlignment), maxLineCount,
          usesWidth ? width() : -1, usesHeight ? height() : -1, spacingX, spacingY, mMarkup};
}

void UILabel::UpdateLayout() {
  if (!mTextDirty && CurrentKey() == mLayoutKey) return;
  Layout();
  mTextDirty = false;
  mLayoutKey = CurrentKey();  // a resize above changes the key; the new one is the settled state
  MarkAsChanged();
}

void UILabel::Layout() {
  const std::shared_ptr<UIFont>& uf = font();
  mLines.clear();
  mItems.clear();
  mPrinted = {};
  if (!uf || !uf->font()) return;
  const Font& f = *uf->font();
  mItems = UIText::Parse(mText, mMarkup, uf.get());
  const bool wrap = mOverflow != UILabelOverflow::ResizeFreely;
  // Without wrapping the limit is too large for any line to reach.
  const float maxW = wrap ? static_cast<float>(width()) : 1e30f;
  const float px = static_cast<float>(std::max(f.pixelHeight(), 1));

  // Only ShrinkContent goes round again, one size smaller each time and down to 1 at the latest.
  // Every pass starts from empty lines, because a new scale moves the break points; the parsed
  // items are reused.
  for (int size = mFontSize;; --size) {
    mScale = static_cast<float>(size) / px;
    mFinalSize = static_cast<float>(size);
    mLines.assign(1, Line{});
    float x = 0;
    int lastSpace = -1;  // index into the current line's glyphs
    bool wrapped = false;
    for (int i = 0; i < static_cast<int>(mItems.size()); ++i) {
      const UITextItem& it = mItems[static_cast<size_t>(i)];
      Line* line = &mLines.back();
      if (it.kind == UITextItem::Kind::Newline) {
        mLines.emplace_back();
        x = 0, lastSpace = -1, wrapped = false;
        continue;
      }
      const UITextItem* prev = line->glyphs.empty() ? nullptr : &mItems[static_cast<size_t>(line->glyphs.back().item)];
      float adv = Advance(it, prev, mScale);
      // The spacing after the last glyph does not count: at x 95 with an advance of 8 and spacingX
      // 2, the end is 101, which wraps at width 100. Spaces never cause a wrap and may hang over
      // the edge. The first glyph of a line is always accepted, so a label narrower than one glyph
      // still gets through its text.
      if (wrap && !IsSpace(it) && !line->glyphs.empty() && x + adv - spacingX > maxW) {
        Line next;
        // With no space on the line, the break falls inside the word, just before the current
        // item. For "ab cd" overflowing at d, lastSpace is 2: c moves down and the old line is cut
        // to "ab".
        if (lastSpace >= 0) {
          // Move the word after the last space down; the space itself goes.
          for (size_t k = static_cast<size_t>(lastSpace) + 1; k < line->glyphs.size(); ++k) next.glyphs.push_back(line->glyphs[k]);
          line->glyphs.resize(static_cast<size_t>(lastSpace));
        }
        mLines.push_back(std::move(next));
        // Adding a line can reallocate the vector, so the old pointer must not be used any more.
        line = &mLines.back();
        // Re-measure the moved word from the start of its new line.
        x = 0;
        const UITextItem* p = nullptr;
        for (Placed& g : line->glyphs) {
          const UITextItem& gi = mItems[static_cast<size_t>(g.item)];
          g.x = x;
          x += Advance(gi, p, mScale);
          p = &gi;
        }
        prev = line->glyphs.empty() ? nullptr : &mItems[static_cast<size_t>(line->glyphs.back().item)];
        // The item's predecessor may have changed with the move, and its kerning with it.
        adv = Advance(it, prev, mScale);
        lastSpace = -1;
        wrapped = true;
      }
      if (IsSpace(it)) {
        if (wrapped && line->glyphs.empty()) continue;  // a wrapped line does not start with a space
        lastSpace = static_cast<int>(line->glyphs.size());
      }
      line->glyphs.push_back({i, x});
      x += adv;
    }
    // Cut before the fit test, so ShrinkContent only has to fit the lines that will be shown.
    if (maxLineCount > 0 && static_cast<int>(mLines.size()) > maxLineCount) mLines.resize(static_cast<size_t>(maxLineCount));

    // Line widths, without trailing spaces and the last character's spacing.
    float widest = 0;
    // The spaces are removed from the glyphs themselves, so they neither shift centred or
    // right-aligned lines nor appear in processedText.
    for (Line& l : mLines) {
      while (!l.glyphs.empty() && IsSpace(mItems[static_cast<size_t>(l.glyphs.back().item)])) l.glyphs.pop_back();
      l.width = 0;
      if (!l.glyphs.empty()) {
        const Placed& last = l.glyphs.back();
        const UITextItem& li = mItems[static_cast<size_t>(last.item)];
        const UITextItem* p = l.glyphs.size() > 1 ? &mItems[static_cast<size_t>(l.glyphs[l.glyphs.size() - 2].item)] : nullptr;
        l.width = last.x + Advance(li, p, mScale) - spacingX;
      }
      widest = std::max(widest, l.width);
    }
    const float lineH = f.lineHeight() * mScale;
    // n lines have n - 1 gaps: three lines of 20 with spacingY 4 make 68.
    auto blockHeight = [&](size_t n) { return n ? static_cast<float>(n) * lineH + static_cast<float>(n - 1) * spacingY : 0.0f; };
    float h = blockHeight(mLines.size());
    // The 0.01 absorbs float rounding that would otherwise cost a size. At size 1 the result is
    // taken even if it does not fit.
    if (mOverflow == UILabelOverflow::ShrinkContent && size > 1 &&
        (h > static_cast<float>(height()) + 0.01f || widest > maxW + 0.01f))
      continue;
    // Drops lines from the bottom, possibly all of them. The widest line may be among those
    // dropped, hence the second width pass.
    if (mOverflow == UILabelOverflow::ClampContent)
      while (!mLines.empty() && blockHeight(mLines.size()) > static_cast<float>(height()) + 0.01f) mLines.pop_back();
    h = blockHeight(mLines.size());
    widest = 0;
    for (const Line& l : mLines) widest = std::max(widest, l.width);
    mPrinted = {widest, h};
    break;
  }
  // Rounded up, so the whole-number box is not smaller than the text.
  if (mOverflow == UILabelOverflow::ResizeFreely)
    SetDimensions(static_cast<int>(std::ceil(mPrinted.x)), static_cast<int>(std::ceil(mPrinted.y)));
  else if (mOverflow == UILabelOverflow::ResizeHeight)
    SetHeight(static_cast<int>(std::ceil(mPrinted.y)));
}

// Like the other getters here, this may run a layout first, which in the resizing modes also
// changes the label's dimensions.
Vector2 UILabel::printedSize() {
  UpdateLayout();
  return mPrinted;
}

int UILabel::lineCount() {
  UpdateLayout();
  return static_cast<int>(mLines.size());
}

float UILabel::finalFontSize() {
  UpdateLayout();
  return mFinalSize;
}

int UILabel::symbolCount() {
  UpdateLayout();
  int n = 0;
  for (const Line& l : mLines)
    for (const Placed& g : l.glyphs)
      if (mItems[static_cast<size_t>(g.item)].kind == UITextItem::Kind::Symbol) ++n;
  return n;
}

// The text as laid out: wrapped lines are joined by newlines, lines that were cut are absent, and
// symbols appear as their sequences.
std::string UILabel::processedText() {
  UpdateLayout();
  std::string out;
  const UIFont* uf = font().get();
  for (size_t li = 0; li < mLines.size(); ++li) {
    if (li) out += '\n';
    for (const Placed& g : mLines[li].glyphs) {
      const UITextItem& it = mItems[static_cast<size_t>(g.item)];
      if (it.kind == UITextItem::Kind::Symbol) {
        out += uf->symbols()[static_cast<size_t>(it.symbol)].sequence;
        continue;
      }
      uint32_t c = it.codepoint;
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        // UTF-8 encoding by range; U+00E9 takes this branch and becomes the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (c >> 18)), out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  return out;
}

void UILabel::OnFill(UIGeometry& geo) {
  UpdateLayout();
  const std::shared_ptr<UIFont>& uf = font();
  if (!uf || !uf->font() || mLines.empty()) return;
  const Font& f = *uf->font();
  const std::shared_ptr<Texture> fontTex = f.atlas();
  const Vector4 r = localRect();
  const Vector2 po = pivotOffset();
  const float lineH = f.lineHeight() * mScale, ascent = f.ascent() * mScale, descent = f.descent() * mScale;
  // The text block hangs from the top edge, stands on the bottom edge or is centred, following the
  // pivot: in a rect from -50 to 50, a centred block 40 high starts at 20.
  float blockTop = po.y >= 0.99f ? r.w : po.y <= 0.01f ? r.y + mPrinted.y : (r.y + r.w) * 0.5f + mPrinted.y * 0.5f;
  UITextAlignment align = mAlignment;
  // Automatic follows the horizontal pivot, so the text grows away from the point the label is
  // anchored by.
  if (align == UITextAlignment::Automatic)
    align = po.x <= 0.01f ? UITextAlignment::Left : po.x >= 0.99f ? UITextAlignment::Right : UITextAlignment::Center;
  const Color tint = color();

  for (size_t li = 0; li < mLines.size(); ++li) {
    const Line& line = mLines[li];
    // With blockTop 50, line height 20, spacingY 4 and ascent 15, the second line's baseline is 50
    // - 24 - 15 = 11.
    float baseline = blockTop - static_cast<float>(li) * (lineH + spacingY) - ascent;
    float x0 = align == UITextAlignment::Left ? r.x
               : align == UITextAlignment::Right ? r.z - line.width
                                                 : (r.x + r.z) * 0.5f - line.width * 0.5f;
    for (const Placed& g : line.glyphs) {
      const UITextItem& it = mItems[static_cast<size_t>(g.item)];
      float pen = x0 + g.x;
      if (it.kind == UITextItem::Kind::Symbol) {
        const UIFont::Symbol& s = uf->symbols()[static_cast<size_t>(it.symbol)];
        const UISpriteData* d = s.atlas->GetSprite(s.sprite);
        // A sprite no longer in the atlas draws nothing, but its advance still leaves a gap.
        if (!d) continue;
        float h = static_cast<float>(f.pixelHeight()) * mScale;
        float w = d->height > 0 ? h * static_cast<float>(d->width) / static_cast<float>(d->height) : h;
        Vector4 uv = s.atlas->OuterUV(*d);
        // Symbols keep their own colours; markup alpha still fades them.
        geo.AddQuad(s.atlas->texture(), {pen, baseline + descent}, {pen + w, baseline + descent + h}, {uv.x, uv.y},
                    {uv.z, uv.w}, {1, 1, 1, it.color.a});
        continue;
      }
      const GlyphInfo& gi = f.Glyph(it.codepoint);
      if (gi.x1 <= gi.x0 || gi.y1 <= gi.y0) continue;  // spaces
      // Tinted text multiplies the markup colour by the widget's; otherwise the markup colour
      // stands alone. Alpha comes from the item in both cases.
      Color c = it.tinted ? Color{tint.r * it.color.r, tint.g * it.color.g, tint.b * it.color.b, it.color.a} : it.color;
      geo.AddQuad(fontTex, {pen + gi.x0 * mScale, baseline + gi.y0 * mScale}, {pen + gi.x1 * mScale, baseline + gi.y1 * mScale},
                  {gi.u0, gi.v0}, {gi.u1, gi.v1}, c);
    }
  }
}

void UILabel::Reflect(FieldVisitor& v) {
  UIWidget::Reflect(v);
  // Visited through locals, so that reading can clamp the size and compare font paths before
  // anything is stored.
  std::string text = mText, fontPath = mFontPath;
  int size = mFontSize;
  bool markup = mMarkup;
  Visit(v, "text", text);
  Visit(v, "font", fontPath);
  Visit(v, "fontSize", size);
  VisitEnumName(v, "overflow", mOverflow, kOverflowNames);
  VisitEnumName(v, "alignment", mAlignment, kAlignmentNames);
  Visit(v, "spacingX", spacingX);
  Visit(v, "spacingY", spacingY);
  Visit(v, "maxLineCount", maxLineCount);
  Visit(v, "supportEncoding", markup);
  if (v.IsReading()) {
    mText = text;
    // An unchanged path keeps the resolved font, including one given directly to SetFont.
    if (fontPath != mFontPath) {
      mFontPath = fontPath;
      mFont.reset();
    }
    mFontSize = std::max(size, 1);
    mMarkup = markup;
    mTextDirty = true;
    MarkAsChanged();
  }
}

}  // namespace engine
