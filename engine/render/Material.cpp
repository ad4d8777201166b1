/*
 * Stores a material's property values in a small list keyed by property id and answers reads with
 * fallbacks. Writes go through Slot, which finds or adds the entry and bumps the version, so code
 * that compares versions sees the change. Colour, float and vector reads try the material's own
 * entry, then the shader globals, then the shader's declared default. Textures fall back to the
 * globals only, and matrices, offsets and scales to fixed neutral values.
 */
#include "engine/render/Material.h"

#include "engine/io/Log.h"
#include "engine/render/Texture.h"

namespace engine {

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
  std::shared_ptr<Shader> s = Shader::Find(shaderName);
  if (!s) s = Shader::Find("Lit");
  auto m = std::make_shared<Material>(std::move(s));
  // The material keeps the name that was asked for, even when it ended up on "Lit".
  m->SetName(std::string(shaderName));
  return m;
}

Material::Material(std::shared_ptr<Shader> shader) : mShader(std::move(shader)), mUid(detail::NextAssetUid()) {
  // Default and renderQueue call through mShader without checking it, so a null argument is
  // replaced here.
  if (!mShader) mShader = Shader::Find("Lit");
}

// The version is not copied and starts at 1 again, and the uid is new, so the copy is not taken
// for the original. Textures are shared pointers, so both materials refer to the same ones.
Material::Material(const Material& o)
    : mName(o.mName + " (Instance)"),
      mShader(o.mShader),
      mValues(o.mValues),
      mQueue(o.mQueue),
      mUid(detail::NextAssetUid()) {}

void Material::SetShader(std::shared_ptr<Shader> s) {
  if (!s) {
    Log::Error("Material::SetShader: null shader for material \"" + mName + "\"; kept " + mShader->name());
    return;
  }
  mShader = std::move(s);
  ++mVersion;
}

// The reference points into mValues and is good only until the next entry is added, so use it at
// once. The version rises even if the caller then writes the same value.
Material::Value& Material::Slot(int id, ShaderPropertyType type) {
  ++mVersion;
  for (auto& v : mValues)
    if (v.id == id) {
      // A texture slot keeps its offset and scale; other kinds take the new type.
      if (v.type != ShaderPropertyType::Texture || type == ShaderPropertyType::Texture) v.type = type;
      return v;
    }
  Value nv{id, type, {}, {}, nullptr};
  // Offset (0, 0) and scale (1, 1), so a texture set without either is drawn unshifted and
  // unscaled.
  if (type == ShaderPropertyType::Texture) nv.v = {0, 0, 1, 1};
  mValues.push_back(std::move(nv));
  return mValues.back();
}

// Looks at the material's own entries only; null tells the getters to use their fallback.
const Material::Value* Material::FindValue(int id) const {
  for (const auto& v : mValues)
    if (v.id == id) return &v;
  return nullptr;
}

Vector4 Material::Default(int id) const {
  // Globals are searched before the shader's default, so a global of the same id wins over it.
  for (const auto& g : ShaderGlobals())
    if (g.id == id) return g.value;
  if (const ShaderProperty* p = mShader->FindProperty(id)) return p->defaultValue;
  return {};
}

bool Material::HasProperty(std::string_view name) const {
  int id = Shader::PropertyToID(name);
  // Globals do not count: a name known only as a global gives false.
  return FindValue(id) || mShader->FindProperty(id);
}

void Material::SetColor(int id, Color c) { Slot(id, ShaderPropertyType::Color).v = {c.r, c.g, c.b, c.a}; }
Color Material::GetColor(int id) const {
  Vector4 v = FindValue(id) ? FindValue(id)->v : Default(id);
  return {v.x, v.y, v.z, v.w};
}
void Material::SetFloat(int id, float f) { Slot(id, ShaderPropertyType::Float).v = {f, 0, 0, 0}; }
// Reads x whatever the entry's type, so asking for a colour as a float gives its red.
float Material::GetFloat(int id) const { return FindValue(id) ? FindValue(id)->v.x : Default(id).x; }
void Material::SetVector(int id, Vector4 v) { Slot(id, ShaderPropertyType::Vector).v = v; }
Vector4 Material::GetVector(int id) const { return FindValue(id) ? FindValue(id)->v : Default(id); }
void Material::SetMatrix(std::string_view name, const Matrix4x4& m) {
  Slot(Shader::PropertyToID(name), ShaderPropertyType::Matrix).m = m;
}
Matrix4x4 Material::GetMatrix(std::string_view name) const {
  const Value* v = FindValue(Shader::PropertyToID(name));
  return v ? v->m : Matrix4x4::identity();
}
void Material::SetTexture(int id, std::shared_ptr<Texture> t) {
  Slot(id, ShaderPropertyType::Texture).texture = std::move(t);
}
std::shared_ptr<Texture> Material::GetTexture(int id) const {
  const Value* v = FindValue(id);
  // An entry of texture type ends the search even if its pointer is null, so setting a null
  // texture hides a global one.
  if (v && v->type == ShaderPropertyType::Texture) return v->texture;
  for (const auto& g : ShaderGlobals())
    if (g.id == id && g.type == ShaderPropertyType::Texture) return g.texture;
  return nullptr;
}
void Material::SetTextureOffset(std::string_view name, Vector2 o) {
  Value& v = Slot(Shader::PropertyToID(name), ShaderPropertyType::Texture);
  v.v.x = o.x, v.v.y = o.y;
}
Vector2 Material::GetTextureOffset(std::string_view name) const {
  const Value* v = FindValue(Shader::PropertyToID(name));
  return v && v->type == ShaderPropertyType::Texture ? Vector2{v->v.x, v->v.y} : Vector2{0, 0};
}
void Material::SetTextureScale(std::string_view name, Vector2 s) {
  Value& v = Slot(Shader::PropertyToID(name), ShaderPropertyType::Texture);
  v.v.z = s.x, v.v.w = s.y;
}
Vector2 Material::GetTextureScale(std::string_view name) const {
  const Value* v = FindValue(Shader::PropertyToID(name));
  return v && v->type == ShaderPropertyType::Texture ? Vector2{v->v.z, v->v.w} : Vector2{1, 1};
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
  // Replaces the whole list, so values only this material had are lost; its name, shader and queue
  // stay.
  mValues = other.mValues;
  ++mVersion;
}

}  // namespace engine
