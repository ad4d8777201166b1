// The fonts labels draw with: a TrueType font (baked by the render module) and its symbols, character
// sequences that the label draws as a sprite instead ("tri-emoticon" draws the tri icon). A font is a resource
// under data/:
//
//   { "font": "DejaVuSans",
//     "symbols": [ { "sequence": "tri-emoticon", "atlas": "ui/Atlases/Main", "sprite": "tri" } ] }
//
// "font" names a font the render module finds (RenderAssets::LoadFont: "DejaVuSans" or "Fonts/<name>").
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;
class UIAtlas;

class UIFont {
public:
  struct Symbol {
    std::string sequence;
    std::shared_ptr<UIAtlas> atlas;
    std::string sprite;
  };

  // Loaded once per path; null (logged once) when missing.
  static std::shared_ptr<UIFont> Load(const std::string& path);
  // "ui/Fonts/Default" when it exists, else DejaVu Sans without symbols.
  static std::shared_ptr<UIFont> Default();
  static std::shared_ptr<UIFont> FromParts(std::shared_ptr<Font> font, std::vector<Symbol> symbols);
  static void ClearCache();

  const std::shared_ptr<Font>& font() const { return mFont; }
  const std::vector<Symbol>& symbols() const { return mSymbols; }
  const std::string& path() const { return mPath; }
  // The longest symbol whose sequence `text` starts with, or null.
  const Symbol* MatchSymbol(std::string_view text) const {
    const Symbol* best = nullptr;
    for (const Symbol& s : mSymbols)
      if (text.substr(0, s.sequence.size()) == s.sequence && (!best || s.sequence.size() > best->sequence.size()))
        best = &s;
    return best;
  }

private:
  std::string mPath;
  std::shared_ptr<Font> mFont;
  std::vector<Symbol> mSymbols;
};

}  // namespace engine
