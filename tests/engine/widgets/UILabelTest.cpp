// [Widgets][Label] Markup parsing, font symbols and text layout.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/widgets/UIText.h"

namespace engine::test {
namespace {

// Checks how label text turns into parsed items, laid-out lines and finally quads. The markup test
// calls UIText::Parse directly and compares one letter per item, so a whole parse reads as a short
// string. The label tests build labels under the fixture's panel and read line counts, text, sizes
// and geometry without stepping a frame, so the label has to lay itself out when asked. The last
// test covers fonts and sprite names that don't exist.
std::string Kinds(const std::vector<UITextItem>& items) {
  std::string s;
  for (const UITextItem& i : items)
    s += i.kind == UITextItem::Kind::Symbol ? 'S' : i.kind == UITextItem::Kind::Newline ? 'N' : 'c';
  return s;
}

TEST(WidgetsMarkup, ItemsAndColours) {
  auto font = UIFont::Load("ui/Fonts/Default");
  ASSERT_TRUE(font) << "data/ui/Fonts/Default.json should load";
  struct Case {
    const char* text;
    bool markup;
    const char* kinds;
  };
  // One letter is expected per item: a tag that is recognised yields none, while a rejected one
  // yields a letter per character. "[FF00]x" therefore gives seven, and "[FF0000]x" with markup
  // off gives nine. The "\r" in "a\r\nb" leaves no item, and a symbol's whole name counts as one
  // S.
  const Case cases[] = {
      {"plain", true, "ccccc"},
      {"[FF0000]red[-]x", true, "cccc"},
      {"[ff000080]a", true, "c"},
      {"[c]a[/c]b", true, "cc"},
      {"[zz]", true, "cccc"},          // not a tag: text
      {"[FF00]x", true, "ccccccc"},     // too few digits: text
      {"a[-]b", true, "cc"},           // a pop with nothing pushed is harmless
      {"[FF0000]x", false, "ccccccccc"},  // markup off: brackets are text
      {"tri-emoticon 5", true, "Scc"},
      {"tri-emoticon", false, "S"},    // symbols apply without markup too
      {"tri-emoticontri-emoticon", true, "SS"},
      {"a\r\nb", true, "cNc"},
      {"", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Kinds(UIText::Parse(c.text, c.markup, font.get())), c.kinds) << c.text;

  // The pop after "r" returns to white, the colour in force before the push. Eight digits carry
  // alpha in the last two: 80 hex is 128, so 128 / 255, about 0.502.
  auto red = UIText::Parse("[FF0000]r[-]w[00FF0080]g", true, font.get());
  ASSERT_EQ(red.size(), 3u);
  EXPECT_EQ(red[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(red[1].color, Color::white());
  EXPECT_NEAR(red[2].color.a, 128.0f / 255.0f, 1e-6f);

  // Between [c] and [/c] the items are marked untinted, which later keeps the label's own colour
  // off them.
  auto tint = UIText::Parse("[c]a[/c]b", true, font.get());
  EXPECT_FALSE(tint[0].tinted);
  EXPECT_TRUE(tint[1].tinted);

  // C3 A9 is the two-byte UTF-8 form of U+00E9. FF can't occur in UTF-8, so it becomes one
  // replacement character, U+FFFD, instead of ending the parse. The null font shows that parsing
  // works without symbols to look up.
  auto utf = UIText::Parse("\xC3\xA9\xFF", true, nullptr);
  ASSERT_EQ(utf.size(), 2u);
  EXPECT_EQ(utf[0].codepoint, 0xE9u);
  EXPECT_EQ(utf[1].codepoint, 0xFFFDu);

  EXPECT_EQ(UIText::StripMarkup("[FF0000]a[-][c]b[/c][zz]"), "ab[zz]");
}

class WidgetsLabel : public UIFixture {
protected:
  // The text is set last, after the font, box, size and overflow mode that decide how it is laid
  // out. Labels made earlier in a test stay under the screen.
  UILabel* MakeLabel(const std::string& text, int w, int h, UILabelOverflow o, int size = 20) {
    auto* l = Child(screen, "Label")->AddComponent<UILabel>();
    l->SetFont(UIFont::Load("ui/Fonts/Default"));
    l->SetDimensions(w, h);
    l->SetFontSize(size);
    l->SetOverflow(o);
    l->SetText(text);
    return l;
  }
};

TEST_F(WidgetsLabel, WrapsAtSpacesAndBreaksLongWords) {
  // Only the width of 120 is meant to matter: 400 units of height leave room for the lines, so
  // clamping doesn't drop a word and the loop below can look for each one.
  UILabel* l = MakeLabel("alpha beta gamma delta epsilon", 120, 400, UILabelOverflow::ClampContent);
  EXPECT_GT(l->lineCount(), 1);
  std::string t = l->processedText();
  EXPECT_EQ(t.find(" \n"), std::string::npos) << "no line ends in a space: " << t;
  EXPECT_EQ(t.find("\n "), std::string::npos) << "no wrapped line starts with a space: " << t;
  EXPECT_LE(l->printedSize().x, 120.5f);
  EXPECT_EQ(UIText::StripMarkup(t), t);
  // Every word survives.
  for (const char* w : {"alpha", "beta", "gamma", "delta", "epsilon"}) EXPECT_NE(t.find(w), std::string::npos) << w;

  // With no space to wrap at, 26 letters in 60 units have to be split inside the word.
  UILabel* word = MakeLabel("abcdefghijklmnopqrstuvwxyz", 60, 400, UILabelOverflow::ClampContent);
  EXPECT_GT(word->lineCount(), 2) << "a word wider than the label is broken";
  EXPECT_LE(word->printedSize().x, 60.5f);
}

TEST_F(WidgetsLabel, OverflowModes) {
  // The 10 x 10 box doesn't constrain this mode: only the newline breaks the text, and "two lines"
  // stays whole. UpdateLayout then writes the size back to the widget, with the printed width
  // rounded up so the text isn't cut.
  UILabel* freely = MakeLabel("one\ntwo lines", 10, 10, UILabelOverflow::ResizeFreely);
  EXPECT_EQ(freely->lineCount(), 2);
  freely->UpdateLayout();
  EXPECT_GT(freely->width(), 10);
  EXPECT_EQ(freely->width(), static_cast<int>(std::ceil(freely->printedSize().x)));

  // The width stays fixed at 40 and the starting height of 1 is replaced by what the wrapped lines
  // need.
  UILabel* height = MakeLabel("a b c d e f g h i j k l m n o p", 40, 1, UILabelOverflow::ResizeHeight);
  height->UpdateLayout();
  EXPECT_EQ(height->width(), 40);
  EXPECT_GT(height->height(), 40) << "the height follows the wrapped text";

  UILabel* shrink = MakeLabel("a rather long sentence that cannot fit", 100, 30, UILabelOverflow::ShrinkContent, 30);
  EXPECT_LT(shrink->finalFontSize(), 30.0f);
  EXPECT_LE(shrink->printedSize().y, 30.01f);

  // Two lines take 40 units plus a gap, and a third would need more than 60. The lines that don't
  // fit are dropped from the processed text too, not just left undrawn.
  UILabel* clamp = MakeLabel("l1\nl2\nl3\nl4\nl5", 200, 50, UILabelOverflow::ClampContent, 20);
  EXPECT_EQ(clamp->lineCount(), 2) << "lines of 20 units plus gaps: two fit in 50";
  EXPECT_EQ(clamp->processedText(), "l1\nl2");

  // A height of 500 would hold the three lines, so only the cap can cut them. It is set before the
  // layout is first read.
  UILabel* limited = MakeLabel("l1\nl2\nl3", 200, 500, UILabelOverflow::ClampContent);
  limited->maxLineCount = 1;
  EXPECT_EQ(limited->lineCount(), 1);
}

TEST_F(WidgetsLabel, SymbolDrawsTheTriSprite) {
  UILabel* l = MakeLabel("STORE \n tri-emoticon 1,250", 300, 100, UILabelOverflow::ClampContent);
  EXPECT_EQ(l->symbolCount(), 1);
  EXPECT_EQ(l->lineCount(), 2);
  const UIGeometry& g = l->geometry();
  auto atlas = UIAtlas::Load("ui/Atlases/Main");
  ASSERT_TRUE(atlas);
  int symbolQuads = 0, glyphQuads = 0;
  for (const auto& p : g.pieces) {
    // Pieces are told apart by texture identity, and a quad has four vertices. This relies on the
    // atlas loaded here sharing its texture object with the one the symbol was drawn from. Spaces
    // and the newline add no quads, so five glyphs per word make ten.
    if (p.texture == std::static_pointer_cast<Texture>(atlas->texture())) symbolQuads += static_cast<int>(p.positions.size() / 4);
    else glyphQuads += static_cast<int>(p.positions.size() / 4);
  }
  EXPECT_EQ(symbolQuads, 1);
  EXPECT_EQ(glyphQuads, 10) << "STORE and 1,250: ten visible glyphs";
}

TEST_F(WidgetsLabel, MarkupColoursAndTheLabelTint) {
  UILabel* l = MakeLabel("[FF0000]a[-]b[c][00FF00]c[-][/c]", 300, 100, UILabelOverflow::ClampContent);
  l->SetColor({0.5f, 0.5f, 0.5f, 1});
  const UIGeometry& g = l->geometry();
  ASSERT_EQ(g.pieces.size(), 1u);
  // Three glyphs of four vertices each, so indices 0, 4 and 8 below are the first corners of a, b
  // and c.
  ASSERT_EQ(g.pieces[0].colors.size(), 12u);
  EXPECT_EQ(g.pieces[0].colors[0], (Color{0.5f, 0, 0, 1})) << "markup colour times the tint";
  EXPECT_EQ(g.pieces[0].colors[4], (Color{0.5f, 0.5f, 0.5f, 1})) << "the tint alone";
  EXPECT_EQ(g.pieces[0].colors[8], (Color{0, 1, 0, 1})) << "[c]: the markup colour, untinted";
}

TEST_F(WidgetsLabel, MissingFontAndSpriteAreLoggedOnce) {
  // An emptied cache makes the first load a real miss. The second must remember that miss, or the
  // error would be logged twice.
  UIFont::ClearCache();
  LogCapture log;
  EXPECT_EQ(UIFont::Load("ui/Fonts/NoSuchFont"), nullptr);
  EXPECT_EQ(UIFont::Load("ui/Fonts/NoSuchFont"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  auto* l = Child(screen, "L")->AddComponent<UILabel>();
  l->SetText("fallback font");
  EXPECT_TRUE(l->font()) << "a label always has a font to draw with";
  EXPECT_GT(l->lineCount(), 0);

  auto* s = Child(screen, "S")->AddComponent<UISprite>();
  s->SetAtlas(UIAtlas::Load("ui/Atlases/Main"));
  s->SetSpriteName("no-such-sprite");
  EXPECT_TRUE(s->geometry().empty());
  EXPECT_TRUE(s->geometry().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sprite 'no-such-sprite'"));
}

}  // namespace
}  // namespace engine::test
