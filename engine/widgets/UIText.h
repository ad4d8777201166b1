// Label text: inline markup and font symbols.
//
//   [RRGGBB] or [RRGGBBAA]  colours what follows (hex digits, either case), until the matching [-]
//   [-]                     back to the colour before the last colour tag
//   [c] ... [/c]            what lies between is not tinted by the label's own colour (only by the markup)
//   symbols                 a font's symbol sequences ("tri-emoticon") become the symbol's sprite
//
// Anything else in brackets is text. With markup off, brackets are text too (symbols still apply).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class UIFont;

struct UITextItem {
  enum class Kind { Char, Symbol, Newline };
  Kind kind = Kind::Char;
  uint32_t codepoint = 0;
  int symbol = -1;       // index into the font's symbols
  Color color;           // the markup colour in effect (white when none)
  bool tinted = true;    // multiplied by the label's colour
};

namespace UIText {
// Splits text into characters, symbols and line breaks (UTF-8; malformed bytes become U+FFFD).
std::vector<UITextItem> Parse(std::string_view text, bool markup, const UIFont* font);
// The text without its markup tags.
std::string StripMarkup(std::string_view text);
// True when text[pos] starts a tag the parser understands; `length` is the tag's size.
bool IsTag(std::string_view text, size_t pos, size_t& length);
}  // namespace UIText

}  // namespace engine
