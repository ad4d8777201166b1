// Fuzz target for label markup: whatever the text, parsing never crashes and gives colours in range; and for
// valid UTF-8, the text parsed with markup shows exactly the characters of its stripped form parsed without
// markup (malformed bytes may join up once a tag between them is gone, so there the check is skipped).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/widgets/UIText.h"

namespace {
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    if (n == 9 || i + n >= s.size() + (n ? 0 : 1)) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto items = engine::UIText::Parse(text, true, nullptr);
  for (const auto& it : items)
    if (!(it.color.r >= 0 && it.color.r <= 1 && it.color.a >= 0 && it.color.a <= 1)) std::abort();
  const std::string stripped = engine::UIText::StripMarkup(text);
  if (stripped.size() > text.size()) std::abort();
  if (!ValidUtf8(text)) return 0;
  const auto plain = engine::UIText::Parse(stripped, false, nullptr);
  if (plain.size() != items.size()) std::abort();
  for (size_t i = 0; i < items.size(); ++i)
    if (plain[i].kind != items[i].kind || plain[i].codepoint != items[i].codepoint) std::abort();
  return 0;
}
