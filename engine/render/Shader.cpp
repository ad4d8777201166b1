/*
 * Builds the fixed set of shader descriptions once, on first use, beside two process-wide tables:
 * interned property names and global values. PropertyToID turns a property name into a small
 * integer, and a shader's properties and the globals are then matched by that id. The setters
 * write through GlobalSlot, and the renderer reads the result through ShaderGlobals. The tables
 * are function-local statics, so they exist as soon as any other static initializer asks for them.
 */
#include "engine/render/Shader.h"

#include <mutex>
#include <unordered_map>

#include "engine/io/Log.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
// The two members mirror each other: names[ids[n]] == n for each interned n. Entries are only
// added, so an id stays valid once handed out.
struct PropertyTable {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};
PropertyTable& Props() {
  static PropertyTable t;
  return t;
}

std::vector<ShaderGlobalValue>& Globals() {
  static std::vector<ShaderGlobalValue> g;
  return g;
}

// Scans for the id and appends an entry when there is none. The reference points into the vector,
// and a later append can move it, so callers assign through it at once.
ShaderGlobalValue& GlobalSlot(int id, ShaderPropertyType type) {
  for (auto& g : Globals())
    if (g.id == id) {
      // A name can be set again as another kind. The other fields keep their contents: a Float set
      // over a Texture still holds the texture pointer, so a reader must pick the field by type.
      g.type = type;
      return g;
    }
  Globals().push_back({id, type, {}, {}, nullptr});
  return Globals().back();
}

ShaderGlobalValue& GlobalSlot(std::string_view name, ShaderPropertyType type) {
  return GlobalSlot(Shader::PropertyToID(name), type);
}

ShaderProperty P(const char* name, ShaderPropertyType t, Vector4 def) { return {Shader::PropertyToID(name), t, def}; }
constexpr Vector4 kWhite{1, 1, 1, 1};
// Neutral where the shader multiplies by 2, as Additive, Particles and Sky do: 0.5 x 2 = 1.
constexpr Vector4 kGrey{0.5f, 0.5f, 0.5f, 0.5f};

struct ShaderSet {
  std::vector<std::shared_ptr<Shader>> shaders;
  std::vector<std::string> names;
};

ShaderSet& Set() {
  static ShaderSet s = [] {
    ShaderSet set;
    using T = ShaderPropertyType;
    // The three flags in each call are, in order, depth write, lit and shadow casting. The index
    // is taken before the push, so it equals the position in both vectors; reordering the calls
    // renumbers the shaders.
    auto add = [&](const char* name, int queue, BlendMode blend, bool zwrite, bool lit, bool casts,
                   std::vector<ShaderProperty> props) {
      int index = static_cast<int>(set.shaders.size());
      set.shaders.push_back(std::make_shared<Shader>(name, index, queue, blend, zwrite, lit, casts, std::move(props)));
      set.names.push_back(name);
    };
    // If no name was interned earlier, this gives _Color id 0, _MainTex 1 and _EmissionColor 2,
    // and Unlit adds _Fog as 3. Ids depend on who asks first, so never save or hard-code them.
    add("Lit", RenderQueue::Geometry, BlendMode::Opaque, true, true, true,
        {P("_Color", T::Color, kWhite), P("_MainTex", T::Texture, kWhite),
         P("_EmissionColor", T::Color, {0, 0, 0, 0})});
    add("Unlit", RenderQueue::Geometry, BlendMode::Opaque, true, false, true,
        {P("_Color", T::Color, kWhite), P("_MainTex", T::Texture, kWhite), P("_Fog", T::Float, {1, 0, 0, 0})});
    add("VertexColor", RenderQueue::Geometry, BlendMode::Opaque, true, true, true,
        {P("_Color", T::Color, kWhite), P("_MainTex", T::Texture, kWhite),
         P("_EmissionColor", T::Color, {0, 0, 0, 0})});
    add("Transparent", RenderQueue::Transparent, BlendMode::Alpha, false, true, false,
        {P("_Color", T::Color, kWhite), P("_MainTex", T::Texture, kWhite),
         P("_EmissionColor", T::Color, {0, 0, 0, 0})});
    add("Additive", RenderQueue::Transparent, BlendMode::Additive, false, false, false,
        {P("_TintColor", T::Color, kGrey), P("_MainTex", T::Texture, kWhite)});
    add("Particles", RenderQueue::Transparent, BlendMode::Alpha, false, false, false,
        {P("_TintColor", T::Color, kGrey), P("_MainTex", T::Texture, kWhite)});
    // Drawn first, at queue 1000, and without depth writes, so geometry at 2000 covers it whatever
    // its distance.
    add("Sky", RenderQueue::Background, BlendMode::Opaque, false, false, false,
        {P("_Tint", T::Color, kGrey), P("_SkyColor", T::Color, {0.38f, 0.55f, 0.85f, 1}),
         P("_HorizonColor", T::Color, {0.85f, 0.88f, 0.92f, 1}), P("_GroundColor", T::Color, {0.35f, 0.33f, 0.3f, 1})});
    add("Text", RenderQueue::Transparent, BlendMode::Alpha, false, false, false,
        {P("_Color", T::Color, kWhite), P("_MainTex", T::Texture, kWhite)});
    add("Projector", RenderQueue::Transparent, BlendMode::Multiply, false, false, false,
        {P("_Color", T::Color, kWhite), P("_ShadowTex", T::Texture, kWhite)});
    add("PlanarShadow", RenderQueue::Transparent, BlendMode::Alpha, false, false, false,
        {P("_Color", T::Color, {0, 0, 0, 0.5f}), P("_planeNormal", T::Vector, {0, 1, 0, 0}),
         P("_projectionMatrix", T::Matrix, {}), P("_view", T::Matrix, {}), P("_viewInv", T::Matrix, {})});
    return set;
  }();
  return s;
}
}  // namespace

Shader::Shader(std::string name, int index, int queue, BlendMode blend, bool zWrite, bool lit, bool castsShadows,
               std::vector<ShaderProperty> properties)
    : mName(std::move(name)),
      mIndex(index),
      mQueue(queue),
      mBlend(blend),
      mZWrite(zWrite),
      mLit(lit),
      mCastsShadows(castsShadows),
      mProperties(std::move(properties)) {}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  for (const auto& s : Set().shaders)
    if (s->name() == name) return s;
  std::string known;
  for (const auto& n : Set().names) known += (known.empty() ? "" : ", ") + n;
  Log::Error("Shader not found: \"" + std::string(name) + "\" (known shaders: " + known + ")");
  return nullptr;
}

const std::vector<std::string>& Shader::Names() { return Set().names; }

int Shader::PropertyToID(std::string_view name) {
  auto& t = Props();
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  // The count before the push is the index where the name lands: with 4 names stored, the new one
  // gets id 4 and sits at names[4].
  int id = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  static const std::string empty;
  auto& t = Props();
  return id >= 0 && static_cast<size_t>(id) < t.names.size() ? t.names[static_cast<size_t>(id)] : empty;
}

const ShaderProperty* Shader::FindProperty(int id) const {
  for (const auto& p : mProperties)
    if (p.id == id) return &p;
  return nullptr;
}

void Shader::SetGlobalColor(std::string_view name, Color c) {
  GlobalSlot(name, ShaderPropertyType::Color).value = {c.r, c.g, c.b, c.a};
}
void Shader::SetGlobalFloat(std::string_view name, float v) {
  GlobalSlot(name, ShaderPropertyType::Float).value = {v, 0, 0, 0};
}
void Shader::SetGlobalVector(std::string_view name, Vector4 v) {
  GlobalSlot(name, ShaderPropertyType::Vector).value = v;
}
void Shader::SetGlobalMatrix(std::string_view name, const Matrix4x4& m) {
  GlobalSlot(name, ShaderPropertyType::Matrix).matrix = m;
}
void Shader::SetGlobalMatrix(int id, const Matrix4x4& m) { GlobalSlot(id, ShaderPropertyType::Matrix).matrix = m; }
void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> t) {
  GlobalSlot(name, ShaderPropertyType::Texture).texture = std::move(t);
}
// Asking for a name interns it even when no such global exists. The type is not checked: after
// setting the float 2, this returns (2, 0, 0, 0).
Vector4 Shader::GetGlobalVector(std::string_view name) {
  int id = PropertyToID(name);
  for (const auto& g : Globals())
    if (g.id == id) return g.value;
  return {};
}
Matrix4x4 Shader::GetGlobalMatrix(std::string_view name) {
  int id = PropertyToID(name);
  for (const auto& g : Globals())
    if (g.id == id) return g.matrix;
  return Matrix4x4::identity();
}
// Drops the values and the texture references they hold. Interned ids are untouched, so cached
// ones go on working.
void Shader::ClearGlobals() { Globals().clear(); }

const std::vector<ShaderGlobalValue>& ShaderGlobals() { return Globals(); }

namespace ShaderIDs {
// Each function here interns its name on the first call and keeps the id in a static, so later
// calls build and hash no string.
int Color() {
  static int id = Shader::PropertyToID("_Color");
  return id;
}
int TintColor() {
  static int id = Shader::PropertyToID("_TintColor");
  return id;
}
int MainTex() {
  static int id = Shader::PropertyToID("_MainTex");
  return id;
}
int ShadowTex() {
  static int id = Shader::PropertyToID("_ShadowTex");
  return id;
}
int Tint() {
  static int id = Shader::PropertyToID("_Tint");
  return id;
}
}  // namespace ShaderIDs

}  // namespace engine
