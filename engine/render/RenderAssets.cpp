/*
 * Turns names into shared materials, textures, fonts and meshes, and maps an asset's address back
 * to its name. Loading looks in a process-wide cache first, then reads from the data folder and
 * stores the result only on success. A material pulls in the textures its JSON names through
 * LoadTexture, so materials naming the same texture share it. Failed lookups return null and are
 * tried again on the next call. Register places ready-made assets in the same cache, and Clear
 * empties it.
 */
#include "engine/render/RenderAssets.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
struct Cache {
  std::map<std::string, std::shared_ptr<Material>> materials;
  std::map<std::string, std::shared_ptr<Texture2D>> textures;
  std::map<std::string, std::shared_ptr<Font>> fonts;
  std::map<const void*, std::string> paths;  // asset -> path it was loaded or registered under
  std::map<std::string, bool> failed;        // log each failed path once
};
Cache& C() {
  static Cache c;
  return c;
}

// The map's operator[] creates a missing entry as false, so the first failure for a key gets
// logged and later ones stay quiet until Clear. It only limits logging: no loader consults it
// before trying again.
bool FailOnce(const std::string& key, const std::string& message) {
  if (!C().failed[key]) {
    C().failed[key] = true;
    Log::Error(message);
  }
  return false;
}

// Accepts arrays longer than n, so callers that care check the size themselves. Numbers are
// written as they are read: [1, "x"] fails with out[0] already set to 1, so out must not be used
// after a false result.
bool ReadVec(const nlohmann::json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}
}  // namespace

namespace RenderAssets {

std::shared_ptr<Material> MaterialFromJson(const std::string& text, const std::string& label) {
  // With exceptions turned off, a syntax error gives a discarded value, which is tested next.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("Material " + label + ": not a JSON object");
    return nullptr;
  }
  std::string shader = j.value("shader", std::string("Lit"));
  auto m = Material::Create(shader);
  m->SetName(label);
  if (j.contains("renderQueue") && j["renderQueue"].is_number_integer()) m->SetRenderQueue(j["renderQueue"].get<int>());
  if (j.contains("properties") && j["properties"].is_object()) {
    for (auto it = j["properties"].begin(); it != j["properties"].end(); ++it) {
      const std::string& name = it.key();
      const nlohmann::json& v = it.value();
      // The shader's declaration decides what four numbers mean: a vector if declared as one,
      // otherwise a colour, also when the shader doesn't declare the property. Three numbers are a
      // colour with alpha 1.
      const ShaderProperty* decl = m->shader()->FindProperty(Shader::PropertyToID(name));
      float f[4] = {0, 0, 0, 1};
      if (v.is_number()) {
        m->SetFloat(name, v.get<float>());
      } else if (v.is_array() && v.size() == 4 && ReadVec(v, f, 4)) {
        if (decl && decl->type == ShaderPropertyType::Vector) m->SetVector(name, {f[0], f[1], f[2], f[3]});
        else m->SetColor(name, {f[0], f[1], f[2], f[3]});
      } else if (v.is_array() && v.size() == 3 && ReadVec(v, f, 3)) {
        m->SetColor(name, {f[0], f[1], f[2], 1});
      } else if (v.is_string() || v.is_object()) {
        // A plain string is short for an object with only a texture. An object may leave the
        // texture out and still set offset or scale.
        std::string tex = v.is_string() ? v.get<std::string>() : v.value("texture", std::string());
        if (!tex.empty()) {
          // A texture that fails to load leaves the property unset, and the rest of the material
          // is still read.
          if (auto t = LoadTexture(tex)) m->SetTexture(name, t);
        }
        float o[2];
        if (v.is_object() && v.contains("offset") && ReadVec(v["offset"], o, 2))
          m->SetTextureOffset(name, {o[0], o[1]});
        if (v.is_object() && v.contains("scale") && ReadVec(v["scale"], o, 2)) m->SetTextureScale(name, {o[0], o[1]});
      } else {
        Log::Warning("Material " + label + ": property \"" + name + "\" has a value we cannot read; skipped");
      }
    }
  }
  return m;
}

std::shared_ptr<Material> LoadMaterial(const std::string& path) {
  auto& c = C();
  if (auto it = c.materials.find(path); it != c.materials.end()) return it->second;
  // Resources confines the name to the data folder (and logs a refusal).
  std::optional<std::string> text = Resources::LoadText(path);
  if (!text) {
    FailOnce(path, "Couldn't find material: " + path + " (looked for " + path + ".json in the data folder)");
    return nullptr;
  }
  auto m = MaterialFromJson(*text, path);
  if (!m) return nullptr;
  c.materials[path] = m;
  // The cache entry above keeps the material alive, so its address stays a valid key while that
  // entry stands.
  c.paths[m.get()] = path;
  return m;
}

// The cache is searched before the built-in name and the files, so a texture registered under
// either kind of name takes precedence.
std::shared_ptr<Texture2D> LoadTexture(const std::string& path) {
  auto& c = C();
  if (auto it = c.textures.find(path); it != c.textures.end()) return it->second;
  if (path == "Builtin/Particle") {
    // A soft round spot: the default look of sparks and glows.
    auto t = std::make_shared<Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
        // Fades from the centre to nothing at radius 1, and squaring softens the edge: halfway
        // out, 0.5 becomes an alpha of 0.25. The corner pixels lie about 1.39 out, where the clamp
        // keeps the value at 0 instead of letting a negative one square to a visible alpha.
        float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
        t->SetPixel(x, y, {1, 1, 1, a * a});
      }
    t->SetName(path);
    t->SetWrapMode(TextureWrapMode::Clamp);
    t->Apply();
    c.textures[path] = t;
    c.paths[t.get()] = path;
    return t;
  }
  // The first extension with a readable file wins. If that file can't be decoded the search ends
  // there, even if another extension exists.
  for (const char* ext : {".png", ".jpg", ".tga", ".bmp"}) {
    std::optional<std::string> file = Resources::FullPath(path + ext);
    if (!file) continue;
    std::optional<std::string> bytes = ReadFile(*file);
    if (!bytes) continue;
    auto t = std::make_shared<Texture2D>(1, 1);
    if (!t->LoadImage(*bytes)) {
      FailOnce(path, "Texture " + *file + " could not be decoded");
      return nullptr;
    }
    t->SetName(path);
    c.textures[path] = t;
    c.paths[t.get()] = path;
    return t;
  }
  FailOnce(path, "Couldn't find texture: " + path);
  return nullptr;
}

std::shared_ptr<Mesh> LoadMesh(const std::string& name) {
  if (auto m = Primitives::Find(name)) {
    // Find ignores case, so the name is parsed again to record the standard spelling: "cube" is
    // stored as "Cube". Find has already succeeded, so this parse does too and the initial Cube is
    // just a placeholder.
    C().paths[m.get()] = Primitives::Name([&] {
      PrimitiveType t = PrimitiveType::Cube;
      Primitives::ParseName(name, t);
      return t;
    }());
    return m;
  }
  FailOnce(name,
           "Unknown mesh \"" + name + "\" (meshes are the primitives Cube, Sphere, Capsule, Cylinder, Plane, Quad)");
  return nullptr;
}

std::shared_ptr<Font> LoadFont(const std::string& name) {
  auto& c = C();
  if (auto it = c.fonts.find(name); it != c.fonts.end()) return it->second;
  // The default font answers to its own name and to an empty one, and isn't added to this cache.
  if (name == "DejaVuSans" || name.empty()) return Font::Default();
  std::optional<std::string> file = Resources::FullPath(name + ".ttf");
  if (!file) {
    FailOnce(name, "Couldn't find font: " + name);
    return nullptr;
  }
  auto f = Font::Load(*file);
  if (f) c.fonts[name] = f;
  return f;
}

std::string PathOf(const Material* m) {
  if (!m) return "";
  auto it = C().paths.find(m);
  return it == C().paths.end() ? std::string() : it->second;
}
std::string PathOf(const Mesh* m) {
  if (!m) return "";
  auto it = C().paths.find(m);
  if (it != C().paths.end()) return it->second;
  // A primitive taken straight from Primitives::Get has no recorded path, so it is compared with
  // the shared meshes, building those not yet made. A mesh from Primitives::Create is a separate
  // object and gives an empty string.
  for (int i = 0; i < 6; ++i)
    if (Primitives::Get(static_cast<PrimitiveType>(i)).get() == m)
      return Primitives::Name(static_cast<PrimitiveType>(i));
  return "";
}
std::string PathOf(const Texture2D* t) {
  if (!t) return "";
  auto it = C().paths.find(t);
  return it == C().paths.end() ? std::string() : it->second;
}

void Register(const std::string& path, std::shared_ptr<Material> m) {
  // The address has to be taken before the pointer is moved into the cache on the next line.
  C().paths[m.get()] = path;
  C().materials[path] = std::move(m);
}
void Register(const std::string& path, std::shared_ptr<Texture2D> t) {
  C().paths[t.get()] = path;
  C().textures[path] = std::move(t);
}

// Assets still held elsewhere live on, but PathOf no longer knows them, apart from the shared
// primitives it finds by comparison. Loading the same path again makes a new object.
void Clear() {
  auto& c = C();
  c.materials.clear();
  c.textures.clear();
  c.fonts.clear();
  c.paths.clear();
  c.failed.clear();
}

}  // namespace RenderAssets

}  // namespace engine
