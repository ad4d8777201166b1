/*
 * Builds label fonts from JSON resources and shares each one by path. Load resolves the typeface
 * through RenderAssets and each symbol through UIAtlas, then caches the result. An empty path
 * leads to Default, which calls Load only with a fixed, non-empty path, so the two cannot recurse
 * endlessly.
 */
#include "engine/widgets/UIFont.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/render/Font.h"
#include "engine/render/RenderAssets.h"
#include "engine/widgets/UIAtlas.h"

namespace engine {

namespace {
// Built on first use, so a call from another file's static initialiser finds the map constructed.
std::map<std::string, std::shared_ptr<UIFont>>& Cache() {
  static std::map<std::string, std::shared_ptr<UIFont>> c;
  return c;
}
std::set<std::string>& Failed() {
  static std::set<std::string> f;
  return f;
}
constexpr const char* kDefaultPath = "ui/Fonts/Default";
}  // namespace

std::shared_ptr<UIFont> UIFont::FromParts(std::shared_ptr<Font> font, std::vector<Symbol> symbols) {
  auto f = std::make_shared<UIFont>();
  f->mFont = std::move(font);
  f->mSymbols = std::move(symbols);
  return f;
}

std::shared_ptr<UIFont> UIFont::Load(const std::string& path) {
  if (path.empty()) return Default();
  if (auto it = Cache().find(path); it != Cache().end()) return it->second;
  std::optional<std::string> text = Resources::LoadText(path);
  if (!text) {
    // The failed set only silences repeated logs; the next call tries the path again.
    if (Failed().insert(path).second)
      Log::Error("Couldn't find UI font: " + path + " (looked for " + path + ".json in the data folder)");
    return nullptr;
  }
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so ends in the error branch below.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) {
    if (Failed().insert(path).second) Log::Error("UI font " + path + ": not a JSON object");
    return nullptr;
  }
  std::string fontName = doc.contains("font") && doc["font"].is_string() ? doc["font"].get<std::string>() : "";
  std::shared_ptr<Font> font = RenderAssets::LoadFont(fontName);
  if (!font) {
    if (Failed().insert(path).second) Log::Error("UI font " + path + ": font '" + fontName + "' could not be loaded");
    return nullptr;
  }
  std::vector<Symbol> symbols;
  if (auto s = doc.find("symbols"); s != doc.end() && s->is_array()) {
    for (const auto& e : *s) {
      if (!e.is_object() || !e.contains("sequence") || !e["sequence"].is_string() || e["sequence"].get<std::string>().empty()) {
        Log::Warning("UI font " + path + ": a symbol has no sequence; skipped");
        continue;
      }
      Symbol sym;
      sym.sequence = e["sequence"].get<std::string>();
      sym.sprite = e.value("sprite", std::string());
      sym.atlas = UIAtlas::Load(e.value("atlas", std::string()));
      // UILabel dereferences a symbol's atlas without a check, so a symbol lacking one must not
      // get into the list.
      if (!sym.atlas || !sym.atlas->GetSprite(sym.sprite)) {
        Log::Warning("UI font " + path + ": symbol '" + sym.sequence + "' names no sprite of an atlas; it is drawn as text");
        continue;
      }
      symbols.push_back(std::move(sym));
    }
  }
  auto f = FromParts(std::move(font), std::move(symbols));
  f->mPath = path;
  Cache()[path] = f;
  return f;
}

std::shared_ptr<UIFont> UIFont::Default() {
  if (auto it = Cache().find(kDefaultPath); it != Cache().end()) return it->second;
  if (Resources::Exists(kDefaultPath))
    if (auto f = Load(kDefaultPath)) return f;
  // Kept outside the cache, so ClearCache does not drop it. Its path stays empty, which Load
  // resolves to Default again.
  static std::shared_ptr<UIFont> plain;
  if (!plain) plain = FromParts(Font::Default(), {});
  return plain;
}

// Labels that hold a font keep it alive; later loads build new objects.
void UIFont::ClearCache() {
  Cache().clear();
  Failed().clear();
}

}  // namespace engine
