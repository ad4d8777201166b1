/*
 * Turns a JSON description and a picture into a table of named pixel rectangles, and those
 * rectangles into texture coordinates. Load looks in the cache, then reads the description, then
 * the picture, and hands both to FromJson, which checks the entries and fills the table. Atlases
 * that load are shared by path through a static map, while a static set of failed paths only keeps
 * the log quiet. Both last until ClearCache.
 */
#include "engine/widgets/UIAtlas.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<UIAtlas>>& Cache() {
  static std::map<std::string, std::shared_ptr<UIAtlas>> c;
  return c;
}
std::set<std::string>& Failed() {
  static std::set<std::string> f;
  return f;
}
// The insert reports whether the path is new, so only its first failure is logged. The set does
// not stop Load from trying again: a description added later is still found.
void FailOnce(const std::string& path, const std::string& message) {
  if (Failed().insert(path).second) Log::Error(message);
}
}  // namespace

std::shared_ptr<UIAtlas> UIAtlas::Load(const std::string& path) {
  if (path.empty()) return nullptr;
  if (auto it = Cache().find(path); it != Cache().end()) return it->second;
  std::optional<std::string> text = Resources::LoadText(path);
  if (!text) {
    FailOnce(path, "Couldn't find UI atlas: " + path + " (looked for " + path + ".json in the data folder)");
    return nullptr;
  }
  // Parsing without exceptions turns broken text into a value that is not an object. texPath then
  // falls back to the atlas path, and FromJson reports the error if a picture loads from there.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  std::string texPath = doc.is_object() && doc.contains("texture") && doc["texture"].is_string()
                            ? doc["texture"].get<std::string>()
                            : path;
  std::shared_ptr<Texture2D> tex = RenderAssets::LoadTexture(texPath);
  if (!tex) {
    FailOnce(path, "UI atlas " + path + ": its picture " + texPath + " could not be loaded");
    return nullptr;
  }
  auto atlas = FromJson(*text, path, tex);
  if (atlas) Cache()[path] = atlas;
  return atlas;
}

std::shared_ptr<UIAtlas> UIAtlas::FromJson(const std::string& text, const std::string& label,
                                           std::shared_ptr<Texture2D> texture) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) {
    Log::Error("UI atlas " + label + ": not a JSON object");
    return nullptr;
  }
  auto atlas = std::make_shared<UIAtlas>();
  atlas->mPath = label;
  atlas->mTexture = std::move(texture);
  if (atlas->mTexture) {
    // Sprites are drawn at their own size or stretched a little; mipmaps would only blur them.
    atlas->mTexture->SetMipmaps(false);
    atlas->mTexture->SetWrapMode(TextureWrapMode::Clamp);
  }
  auto sprites = doc.find("sprites");
  if (sprites == doc.end() || !sprites->is_array()) {
    Log::Warning("UI atlas " + label + ": no \"sprites\" array; the atlas is empty");
    return atlas;
  }
  for (const auto& s : *sprites) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      Log::Warning("UI atlas " + label + ": a sprite entry has no name; skipped");
      continue;
    }
    UISpriteData d;
    d.name = s["name"].get<std::string>();
    // A missing key keeps the default 0, and so does a value such as 12.5, with a warning. A
    // missing x therefore means the left edge, while a missing width gets the sprite skipped
    // below.
    auto num = [&](const char* key, int& out) {
      if (auto it = s.find(key); it != s.end()) {
        if (it->is_number_integer()) out = it->get<int>();
        else Log::Warning("UI atlas " + label + ": sprite '" + d.name + "': '" + key + "' is not a whole number");
      }
    };
    num("x", d.x), num("y", d.y), num("width", d.width), num("height", d.height);
    if (auto b = s.find("border"); b != s.end()) {
      if (b->is_array() && b->size() == 4 && (*b)[0].is_number_integer()) {
        d.borderLeft = (*b)[0].get<int>(), d.borderBottom = (*b)[1].get<int>();
        d.borderRight = (*b)[2].get<int>(), d.borderTop = (*b)[3].get<int>();
      } else {
        Log::Warning("UI atlas " + label + ": sprite '" + d.name + "': 'border' must be [left, bottom, right, top]");
      }
    }
    if (d.width <= 0 || d.height <= 0) {
      Log::Warning("UI atlas " + label + ": sprite '" + d.name + "' has no size; skipped");
      continue;
    }
    // Of two entries with the same name, the later one wins.
    atlas->mSprites[d.name] = d;
  }
  return atlas;
}

void UIAtlas::ClearCache() {
  Cache().clear();
  Failed().clear();
}

// The pointer leads into mSprites, so it must not outlive the atlas.
const UISpriteData* UIAtlas::GetSprite(const std::string& name) const {
  auto it = mSprites.find(name);
  return it == mSprites.end() ? nullptr : &it->second;
}

std::vector<std::string> UIAtlas::spriteNames() const {
  std::vector<std::string> n;
  for (const auto& [k, v] : mSprites) n.push_back(k);
  return n;
}

// In a 256 x 256 picture, a 64 x 64 sprite at (2, 2) gives u from 2/256 = 0.0078 to 66/256 =
// 0.2578, and v from 1 - 66/256 = 0.7422 to 1 - 2/256 = 0.9922. Without a texture the divisor is
// 1.
Vector4 UIAtlas::OuterUV(const UISpriteData& s) const {
  float w = mTexture ? static_cast<float>(mTexture->width()) : 1.0f;
  float h = mTexture ? static_cast<float>(mTexture->height()) : 1.0f;
  // Rows in the description count from the top; texture coordinates from the bottom.
  return {static_cast<float>(s.x) / w, 1.0f - static_cast<float>(s.y + s.height) / h,
          static_cast<float>(s.x + s.width) / w, 1.0f - static_cast<float>(s.y) / h};
}

}  // namespace engine
