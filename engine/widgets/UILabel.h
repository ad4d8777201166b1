// Labels: text in a font, with inline markup and font symbols (UIText.h), word-wrapped to the widget's
// width. What happens when the text does not fit is the overflow mode:
//   ShrinkContent  the font size drops until the text fits the rectangle
//   ClampContent   lines that do not fit the height are left out
//   ResizeFreely   no wrapping; the rectangle takes the text's size
//   ResizeHeight   wrapped to the width; the height takes the text's height
// fontSize is the height of a line's glyphs in UI units. The text block sits in the rectangle by the pivot
// (a top pivot puts it at the top); each line is aligned left, centred or right (Automatic: by the pivot).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/UIText.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

class UIFont;

enum class UILabelOverflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
enum class UITextAlignment { Automatic, Left, Center, Right };

class UILabel final : public UIWidget {
  ENGINE_COMPONENT(UILabel)
  UILabel() = default;
  UILabel(const UILabel& o);
  ~UILabel() override;

  const std::string& text() const { return mText; }
  void SetText(std::string text);
  const std::shared_ptr<UIFont>& font() const;
  void SetFont(std::shared_ptr<UIFont> font);
  int fontSize() const { return mFontSize; }
  void SetFontSize(int size);
  UILabelOverflow overflow() const { return mOverflow; }
  void SetOverflow(UILabelOverflow o);
  UITextAlignment alignment() const { return mAlignment; }
  void SetAlignment(UITextAlignment a);
  bool supportEncoding() const { return mMarkup; }
  void SetSupportEncoding(bool on);
  float spacingX = 0, spacingY = 0;
  int maxLineCount = 0;  // 0: no limit

  // The laid-out text (after wrapping, clamping and shrinking).
  Vector2 printedSize();
  int lineCount();
  float finalFontSize();
  // The visible text as laid out: lines joined by '\n', markup removed, symbols as their sequence.
  std::string processedText();
  // Symbols drawn in the last layout.
  int symbolCount();

  std::shared_ptr<Texture> mainTexture() const override;
  void UpdateLayout() override;
  void Reflect(FieldVisitor& v) override;

protected:
  void OnFill(UIGeometry& geometry) override;

private:
  struct Placed {
    int item;      // index into mItems
    float x;       // pen position on the line, from the line's start
  };
  struct Line {
    std::vector<Placed> glyphs;
    float width = 0;
  };
  void Layout();
  float Advance(const UITextItem& it, const UITextItem* prev, float scale) const;
  struct LayoutKey {
    const void* font;
    int fontSize, overflow, alignment, maxLines, width, height;
    float spacingX, spacingY;
    bool markup;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey CurrentKey() const;

  std::string mText;
  std::string mFontPath;
  mutable std::shared_ptr<UIFont> mFont;
  int mFontSize = 20;
  UILabelOverflow mOverflow = UILabelOverflow::ShrinkContent;
  UITextAlignment mAlignment = UITextAlignment::Automatic;
  bool mMarkup = true;

  // The text and settings the present layout was made from; the text is compared only when it was set.
  LayoutKey mLayoutKey{};
  bool mTextDirty = true;
  std::vector<UITextItem> mItems;
  std::vector<Line> mLines;
  float mScale = 1, mFinalSize = 20;
  Vector2 mPrinted;
};

}  // namespace engine
