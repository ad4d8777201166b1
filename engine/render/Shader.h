// Shaders: a small fixed set, found by name. Each declares the named properties it reads with their
// defaults; materials hold the values. Global values (SetGlobal*) are read by every shader that declares
// the name and whose material does not set it.
//
//   "Lit"          opaque, lit by the sun (with its shadow map), point lights, ambient and fog. _Color, _MainTex
//   "Unlit"        opaque, _Color x _MainTex, fog unless _Fog is 0 (what stands beyond the fog, as the sun)
//   "VertexColor"  opaque, lit, vertex colours x _Color
//   "Transparent"  alpha blended, lit, _Color x _MainTex
//   "Additive"     additive, unlit: _TintColor x _MainTex x 2 (particles, glows, trails)
//   "Particles"    alpha blended, unlit, vertex colours x _TintColor x _MainTex x 2
//   "Sky"          the skybox: a vertical gradient _HorizonColor to _SkyColor, times _Tint x 2
//   "Text"         alpha blended, unlit, _Color x vertex colour x the font atlas alpha (_MainTex)
//   "Projector"    decal through a projector: _ShadowTex x _Color, multiplied into what it falls on
//   "PlanarShadow" flattens a mesh onto a plane with the global _projectionMatrix; _Color, alpha blended
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Texture;

enum class ShaderPropertyType : uint8_t { Color, Float, Vector, Texture, Matrix };
enum class BlendMode : uint8_t { Opaque, Alpha, Additive, Multiply };

// Render queues: lower draws first. Opaque geometry is sorted to batch; transparent back to front.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

struct ShaderProperty {
  int id;
  ShaderPropertyType type;
  Vector4 defaultValue;  // colours as (r, g, b, a); textures default to white
};

class Shader {
public:
  // Null (with a log line naming the known shaders) for an unknown name.
  static std::shared_ptr<Shader> Find(std::string_view name);
  static const std::vector<std::string>& Names();

  // Interned property names, stable for the process.
  static int PropertyToID(std::string_view name);
  static const std::string& PropertyName(int id);

  // Global values.
  static void SetGlobalColor(std::string_view name, Color c);
  static void SetGlobalFloat(std::string_view name, float v);
  static void SetGlobalVector(std::string_view name, Vector4 v);
  static void SetGlobalMatrix(std::string_view name, const Matrix4x4& m);
  // By interned id: what a caller that publishes every frame uses, so no name is looked up.
  static void SetGlobalMatrix(int id, const Matrix4x4& m);
  static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> t);
  static Vector4 GetGlobalVector(std::string_view name);
  static Matrix4x4 GetGlobalMatrix(std::string_view name);
  static void ClearGlobals();

  const std::string& name() const { return mName; }
  int index() const { return mIndex; }  // position in Names(); the renderer's program table uses it
  int renderQueue() const { return mQueue; }
  BlendMode blend() const { return mBlend; }
  bool zWrite() const { return mZWrite; }
  bool lit() const { return mLit; }
  bool castsShadows() const { return mCastsShadows; }
  const std::vector<ShaderProperty>& properties() const { return mProperties; }
  const ShaderProperty* FindProperty(int id) const;

  Shader(std::string name, int index, int queue, BlendMode blend, bool zWrite, bool lit, bool castsShadows,
         std::vector<ShaderProperty> properties);

private:
  std::string mName;
  int mIndex;
  int mQueue;
  BlendMode mBlend;
  bool mZWrite;
  bool mLit;
  bool mCastsShadows;
  std::vector<ShaderProperty> mProperties;
};

// Global shader values, read by the renderer.
struct ShaderGlobalValue {
  int id;
  ShaderPropertyType type;
  Vector4 value;
  Matrix4x4 matrix;
  std::shared_ptr<Texture> texture;
};
const std::vector<ShaderGlobalValue>& ShaderGlobals();

// Well-known property ids.
namespace ShaderIDs {
int Color();
int TintColor();
int MainTex();
int ShadowTex();
int Tint();
}  // namespace ShaderIDs

}  // namespace engine
