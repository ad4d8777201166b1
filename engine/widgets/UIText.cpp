/*
 * Turns label text into a flat list of characters, symbols and line breaks, each carrying the
 * colour and tint in force at its place. One pass over the bytes tries a tag first, then a font
 * symbol, then a line break or a UTF-8 character. Parsing and stripping share one tag test, so
 * they agree on which brackets are markup.
 */
#include "engine/widgets/UIText.h"

#include "engine/widgets/UIFont.h"

namespace engine {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexColor(std::string_view s, Color& out) {
  // out is written only after all digits have passed, so a failed parse leaves it untouched.
  if (s.size() != 6 && s.size() != 8) return false;
  int v[8] = {};
  for (size_t i = 0; i < s.size(); ++i)
    if ((v[i] = Hex(s[i])) < 0) return false;
  // Two hex digits make one channel: "FF8000" gives 1, about 0.502 and 0, with alpha 1.
  out.r = static_cast<float>(v[0] * 16 + v[1]) / 255.0f;
  out.g = static_cast<float>(v[2] * 16 + v[3]) / 255.0f;
  out.b = static_cast<float>(v[4] * 16 + v[5]) / 255.0f;
  out.a = s.size() == 8 ? static_cast<float>(v[6] * 16 + v[7]) / 255.0f : 1.0f;
  return true;
}

// Decodes one UTF-8 sequence at text[i]; advances i.
uint32_t DecodeUtf8(std::string_view text, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // The lead byte's high bits tell how many bytes follow. A stray continuation byte, or one from
  // 0xF8 up, can't start a sequence.
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = c & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
  for (int k = 1; k <= extra; ++k) {
    // A cut-off or broken sequence uses up only its first byte, so a good character right after it
    // isn't swallowed.
    if (i + static_cast<size_t>(k) >= text.size() || (b(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b(i + static_cast<size_t>(k)) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace

namespace UIText {

// length is set only on success and includes both brackets, so "[-]" gives 3.
bool IsTag(std::string_view text, size_t pos, size_t& length) {
  if (pos >= text.size() || text[pos] != '[') return false;
  size_t close = text.find(']', pos + 1);
  if (close == std::string_view::npos) return false;
  std::string_view inner = text.substr(pos + 1, close - pos - 1);
  Color c;
  if (inner == "-" || inner == "c" || inner == "/c" || ParseHexColor(inner, c)) {
    length = close - pos + 1;
    return true;
  }
  return false;
}

std::vector<UITextItem> Parse(std::string_view text, bool markup, const UIFont* font) {
  std::vector<UITextItem> out;
  out.reserve(text.size());
  // The white at the bottom is never popped, so back() stays valid and surplus [-] tags do
  // nothing.
  std::vector<Color> colors{Color::white()};
  // A flag and not a count: the first [/c] ends the effect however many [c] came before.
  bool untinted = false;
  size_t i = 0;
  while (i < text.size()) {
    if (markup && text[i] == '[') {
      size_t len = 0;
      if (IsTag(text, i, len)) {
        std::string_view inner = text.substr(i + 1, len - 2);
        Color c;
        if (inner == "-") {
          if (colors.size() > 1) colors.pop_back();
        } else if (inner == "c") {
          untinted = true;
        } else if (inner == "/c") {
          untinted = false;
        } else if (ParseHexColor(inner, c)) {
          colors.push_back(c);
        }
        i += len;
        continue;
      }
    }
    if (font) {
      if (const UIFont::Symbol* s = font->MatchSymbol(text.substr(i))) {
        UITextItem item;
        item.kind = UITextItem::Kind::Symbol;
        // The index comes from pointer arithmetic, so the match must point into the font's own
        // symbols array.
        item.symbol = static_cast<int>(s - font->symbols().data());
        item.color = colors.back();
        item.tinted = !untinted;
        out.push_back(item);
        i += s->sequence.size();
        continue;
      }
    }
    UITextItem item;
    item.color = colors.back();
    item.tinted = !untinted;
    if (text[i] == '\n') {
      item.kind = UITextItem::Kind::Newline;
      ++i;
    } else if (text[i] == '\r') {
      // Dropped whether or not a line feed follows, so a lone CR makes no line break.
      ++i;  // CR LF line ends count once
      continue;
    } else {
      item.codepoint = DecodeUtf8(text, i);
    }
    out.push_back(item);
  }
  return out;
}

std::string StripMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t len = 0;
    if (IsTag(text, i, len)) {
      i += len;
      continue;
    }
    // Copying byte by byte keeps UTF-8 intact, since the byte for '[' never occurs inside a
    // multi-byte character.
    out.push_back(text[i++]);
  }
  return out;
}

}  // namespace UIText
}  // namespace engine
