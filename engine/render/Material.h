// Materials: a shader and its named property values. Materials are shared: every renderer that is given
// one draws with that very object, so changing it changes them all. A renderer's own copy is made only on
// request (Renderer::material(), or std::make_shared<Material>(*other)).
//
//   auto m = engine::Material::Create("Lit");
//   m->SetColor("_Color", {1, 0.5f, 0.2f, 1});
//   m->SetTextureOffset("_MainTex", {0.1f, 0});
//   renderer->SetSharedMaterial(m);
//
// Reading a property the material never set gives the shader's default (or a global value of that name).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Shader.h"

namespace engine {

class Texture;

class Material {
public:
  // A material on the named shader; "Lit" (with a log line) when there is no such shader.
  static std::shared_ptr<Material> Create(std::string_view shaderName);
  explicit Material(std::shared_ptr<Shader> shader);
  // A copy with its own values, named "<name> (Instance)".
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  const std::string& name() const { return mName; }
  void SetName(std::string n) { mName = std::move(n); }
  const std::shared_ptr<Shader>& shader() const { return mShader; }
  // Keeps the values; properties the new shader does not declare are kept too.
  void SetShader(std::shared_ptr<Shader> s);
  int renderQueue() const { return mQueue >= 0 ? mQueue : mShader->renderQueue(); }
  void SetRenderQueue(int q) { mQueue = q, ++mVersion; }  // -1: the shader's

  bool HasProperty(std::string_view name) const;
  void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c);
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const;
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v);
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const;
  void SetVector(std::string_view name, Vector4 v) { SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, Vector4 v);
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const;
  void SetMatrix(std::string_view name, const Matrix4x4& m);
  Matrix4x4 GetMatrix(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
    SetTexture(Shader::PropertyToID(name), std::move(t));
  }
  void SetTexture(int id, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  std::shared_ptr<Texture> GetTexture(int id) const;
  void SetTextureOffset(std::string_view name, Vector2 offset);
  Vector2 GetTextureOffset(std::string_view name) const;
  void SetTextureScale(std::string_view name, Vector2 scale);
  Vector2 GetTextureScale(std::string_view name) const;

  // Shorthands for "_Color" and "_MainTex".
  Color color() const { return GetColor(ShaderIDs::Color()); }
  void SetColor(Color c) { SetColor(ShaderIDs::Color(), c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(ShaderIDs::MainTex()); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(ShaderIDs::MainTex(), std::move(t)); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(Vector2 s) { SetTextureScale("_MainTex", s); }

  void CopyPropertiesFromMaterial(const Material& other);

  // Bumped on every change; unique id for sorting and batching.
  uint32_t version() const { return mVersion; }
  uint64_t uid() const { return mUid; }

  struct Value {
    int id;
    ShaderPropertyType type;
    Vector4 v;  // colour, float (x), vector; texture offset (x, y) and scale (z, w)
    Matrix4x4 m;
    std::shared_ptr<Texture> texture;
  };
  const std::vector<Value>& values() const { return mValues; }
  // The value the renderer uses for a property: the material's, else a global, else the shader's default.
  const Value* FindValue(int id) const;

private:
  Value& Slot(int id, ShaderPropertyType type);
  Vector4 Default(int id) const;
  std::string mName;
  std::shared_ptr<Shader> mShader;
  std::vector<Value> mValues;
  int mQueue = -1;
  uint32_t mVersion = 1;
  uint64_t mUid;
};

}  // namespace engine
