#include "engine/render/gl/GLShaders.h"

#include <cstring>

namespace engine::gl {

namespace {

// Every mesh program takes the same vertex layout: position, normal, uv, colour, and the per-instance
// object-to-world matrix in locations 4 to 7 (constant for dynamic geometry).
#define SW_VERTEX_INPUTS                      \
  "layout(location = 0) in vec3 aPosition;\n" \
  "layout(location = 1) in vec3 aNormal;\n"   \
  "layout(location = 2) in vec2 aUv;\n"       \
  "layout(location = 3) in vec4 aColor;\n"    \
  "layout(location = 4) in mat4 aModel;\n"    \
  "uniform mat4 uViewProj;\n"                 \
  "uniform mat4 uView;\n"                     \
  "uniform vec3 uCameraPos;\n"

// Features are compiled in or out by the variant defines SW_SHADOW (0 none, 1 hard, 2 soft), SW_FOG_MODE
// (0 off, 1 linear, 2 exp, 3 exp2), SW_POINTS and SW_MAINTEX: a software renderer runs both sides of a
// branch, so a feature that is off must not be in the program at all.
//
// Lighting is per vertex (the sun's N.L and the point lights), with the sun's shadow looked up per pixel:
// exact for the flat faces of buildings, and under a software renderer every value passed from the vertex
// to the pixel stage costs on each triangle. Fog and the shadow fade use the view depth, which
// interpolates exactly.
#define SW_FOG                                                                               \
  "uniform vec4 uFogParams;\n" /* density, start, end */                                     \
  "uniform vec3 uFogColor;\n"                                                                \
  "float FogFactor(float d) {\n"                                                             \
  "#if SW_FOG_MODE == 0\n"                                                                   \
  "  return 1.0;\n"                                                                          \
  "#elif SW_FOG_MODE == 1\n"                                                                 \
  "  return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);\n" \
  "#elif SW_FOG_MODE == 2\n"                                                                 \
  "  return clamp(exp(-uFogParams.x * d), 0.0, 1.0);\n"                                      \
  "#else\n"                                                                                  \
  "  float x = uFogParams.x * d;\n"                                                          \
  "  return clamp(exp(-x * x), 0.0, 1.0);\n"                                                 \
  "#endif\n"                                                                                 \
  "}\n"                                                                                      \
  "vec3 ApplyFog(vec3 c, float d) { return mix(uFogColor, c, FogFactor(d)); }\n"             \
  "#if SW_MAINTEX\n"                                                                         \
  "#define MAINTEX(uv) texture(_MainTex, uv)\n"                                              \
  "#else\n"                                                                                  \
  "#define MAINTEX(uv) vec4(1.0)\n"                                                          \
  "#endif\n"

// Normals through the object-to-world matrix without an inverse: for rotation times scale (no shear),
// the inverse transpose is M scaled by 1 / scale^2 per axis.
#define SW_WORLD_NORMAL                                                                            \
  "vec3 WorldNormal(mat4 m, vec3 n) {\n"                                                           \
  "  vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));\n" \
  "  return normalize(mat3(m) * (n / max(s2, vec3(1e-12))));\n"                                    \
  "}\n"

// Outputs only what the pixel stage of the variant reads.
const char* kMeshVertex = SW_VERTEX_INPUTS SW_WORLD_NORMAL
    "uniform vec4 _MainTex_ST; uniform vec3 uCameraForward;\n"
    "out float vDepth;\n"
    "#if SW_MAINTEX\n out vec2 vUv;\n#endif\n"
    "#ifdef SW_VCOLOR\n out vec4 vColor;\n#endif\n"
    "#ifdef SW_NORMAL\n"
    " uniform vec3 uSunDir;\n"  // toward the light
    " out float vSun;\n"        // N.L of the sun
    "#if SW_POINTS\n"
    " uniform int uPointCount; uniform vec4 uPointPos[8]; uniform vec3 uPointColor[8];\n"  // xyz and range
    " out vec3 vPoints;\n"
    "#endif\n"
    "#endif\n"
    // The shadow map lookup point, nudged along the normal (by a texel and a half) against acne.
    "#if SW_SHADOW > 0\n uniform mat4 uShadowMatrix; uniform float uShadowOffset; out vec3 vShadow;\n#endif\n"
    "void main() {\n"
    "  vec4 w = aModel * vec4(aPosition, 1.0);\n"
    "  vDepth = dot(w.xyz - uCameraPos, uCameraForward);\n"
    "#ifdef SW_NORMAL\n"
    "  vec3 n = WorldNormal(aModel, aNormal);\n"
    "  vSun = max(dot(n, uSunDir), 0.0);\n"
    "#if SW_POINTS\n"
    "  vPoints = vec3(0.0);\n"
    "  for (int i = 0; i < uPointCount; ++i) {\n"
    "    vec3 d = uPointPos[i].xyz - w.xyz;\n"
    "    float r = uPointPos[i].w;\n"
    "    float att = clamp(1.0 - dot(d, d) / (r * r), 0.0, 1.0);\n"
    "    vPoints += uPointColor[i] * max(dot(n, normalize(d)), 0.0) * att * att;\n"
    "  }\n"
    "#endif\n"
    "#if SW_SHADOW > 0\n  vShadow = (uShadowMatrix * vec4(w.xyz + n * uShadowOffset, 1.0)).xyz;\n#endif\n"
    "#endif\n"
    "#ifdef SW_VCOLOR\n  vColor = aColor;\n#endif\n"
    "#if SW_MAINTEX\n  vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;\n#endif\n"
    "  gl_Position = uViewProj * w;\n"
    "}\n";

const char* kLitFragment = SW_FOG
    "uniform vec4 _Color; uniform vec4 _EmissionColor; uniform sampler2D _MainTex;\n"
    "uniform vec3 uAmbient; uniform vec3 uSunColor;\n"
    "#if SW_SHADOW == 1\n uniform sampler2D uShadowMap;\n#else\n uniform sampler2DShadow uShadowMap;\n#endif\n"
    "uniform vec4 uShadowParams;\n"  // strength, texel size, the fade's slope and offset in the view depth
    "in float vDepth; in float vSun;\n"
    "#if SW_MAINTEX\n in vec2 vUv;\n#endif\n"
    "#ifdef SW_VCOLOR\n in vec4 vColor;\n#endif\n"
    "#if SW_POINTS\n in vec3 vPoints;\n#endif\n"
    "#if SW_SHADOW > 0\n in vec3 vShadow;\n#endif\n"
    "out vec4 oColor;\n"
    "float SunVisible() {\n"
    "#if SW_SHADOW == 0\n"
    "  return 1.0;\n"
    "#else\n"
    "  vec3 p = vShadow;\n"
    "  float t = uShadowParams.y;\n"
    "#if SW_SHADOW == 1\n"
    // The nearest texel, compared here (the map's sampling state does no compare for hard shadows).
    "  ivec2 size = textureSize(uShadowMap, 0);\n"
    "  float lit = step(p.z, texelFetch(uShadowMap, clamp(ivec2(p.xy * vec2(size)), ivec2(0), size - 1), 0).r);\n"
    "#else\n"
    "  float lit = 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0)) +\n"
    "                      texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0)));\n"
    "#endif\n"
    // Outside the map, and beyond the shadow distance (faded over its last 15 per cent: a line in the view
    // depth), is sunlit.
    "  float outside = float(p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0);\n"
    "  float fade = max(clamp(vDepth * uShadowParams.z + uShadowParams.w, 0.0, 1.0), outside);\n"
    "  return 1.0 - uShadowParams.x * (1.0 - lit) * (1.0 - fade);\n"
    "#endif\n"
    "}\n"
    "void main() {\n"
    "#if SW_MAINTEX\n  vec4 albedo = MAINTEX(vUv) * _Color;\n#else\n  vec4 albedo = _Color;\n#endif\n"
    "#ifdef SW_VCOLOR\n  albedo *= vColor;\n#endif\n"
    "  vec3 light = uAmbient + uSunColor * (vSun * SunVisible());\n"
    "#if SW_POINTS\n  light += vPoints;\n#endif\n"
    "  oColor = vec4(ApplyFog(albedo.rgb * light + _EmissionColor.rgb, vDepth), albedo.a);\n"
    "}\n";

const char* kUnlitFragment = SW_FOG
    "uniform vec4 _Color; uniform sampler2D _MainTex;\n"
    "in float vDepth;\n"
    "#if SW_MAINTEX\n in vec2 vUv;\n#endif\n"
    "out vec4 oColor;\n"
    "void main() {\n"
    "  float vDist = vDepth;\n"
    "  vec4 c = MAINTEX(vUv) * _Color;\n"
    "  oColor = vec4(ApplyFog(c.rgb, vDist), c.a);\n"
    "}\n";

// Additive and particle shaders: colour x tint x 2, as particle tints are authored around grey.
const char* kAdditiveFragment = SW_FOG
    "uniform vec4 _TintColor; uniform sampler2D _MainTex;\n"
    "in float vDepth; in vec4 vColor;\n"
    "#if SW_MAINTEX\n in vec2 vUv;\n#endif\n"
    "out vec4 oColor;\n"
    "void main() {\n"
    "  float vDist = vDepth;\n"
    "  vec4 c = 2.0 * _TintColor * vColor * MAINTEX(vUv);\n"
    // Fog fades additive light out rather than tinting it.
    "  oColor = vec4(c.rgb * FogFactor(vDist), c.a);\n"
    "}\n";

const char* kParticlesFragment = SW_FOG
    "uniform vec4 _TintColor; uniform sampler2D _MainTex;\n"
    "in float vDepth; in vec4 vColor;\n"
    "#if SW_MAINTEX\n in vec2 vUv;\n#endif\n"
    "out vec4 oColor;\n"
    "void main() {\n"
    "  float vDist = vDepth;\n"
    "  vec4 c = 2.0 * _TintColor * vColor * MAINTEX(vUv);\n"
    "  oColor = vec4(ApplyFog(c.rgb, vDist), clamp(c.a, 0.0, 1.0));\n"
    "}\n";

const char* kTextFragment = SW_FOG
    "uniform vec4 _Color; uniform sampler2D _MainTex;\n"
    "in float vDepth; in vec4 vColor;\n"
    "#if SW_MAINTEX\n in vec2 vUv;\n#endif\n"
    "out vec4 oColor;\n"
    "void main() {\n"
    "  float vDist = vDepth;\n"
    "  vec4 c = _Color * vColor;\n"
    "  c.a *= MAINTEX(vUv).a;\n"
    "  if (c.a <= 0.002) discard;\n"
    "  oColor = vec4(ApplyFog(c.rgb, vDist), c.a);\n"
    "}\n";

// Every open pixel runs the sky, so the tinted colours are worked out per vertex and the pixel stage only
// finds how high its direction points.
const char* kSkyVertex =
    "layout(location = 0) in vec3 aPosition;\n"
    "uniform mat4 uInvViewProj;\n"
    "uniform vec4 _Tint; uniform vec4 _SkyColor; uniform vec4 _HorizonColor; uniform vec4 _GroundColor;\n"
    "out vec3 vDir; flat out vec3 vHorizon; flat out vec3 vSky; flat out vec3 vGround;\n"
    "void main() {\n"
    "  vec4 far = uInvViewProj * vec4(aPosition.xy, 1.0, 1.0);\n"
    "  vec4 near = uInvViewProj * vec4(aPosition.xy, -1.0, 1.0);\n"
    "  vDir = far.xyz / far.w - near.xyz / near.w;\n"
    "  vec3 tint = _Tint.rgb * 2.0;\n"
    "  vHorizon = _HorizonColor.rgb * tint; vSky = _SkyColor.rgb * tint; vGround = _GroundColor.rgb * tint;\n"
    "  gl_Position = vec4(aPosition.xy, 1.0, 1.0);\n"
    "}\n";

const char* kSkyFragment =
    "in vec3 vDir; flat in vec3 vHorizon; flat in vec3 vSky; flat in vec3 vGround; out vec4 oColor;\n"
    "void main() {\n"
    "  float y = vDir.y * inversesqrt(dot(vDir, vDir));\n"
    "  bool up = y >= 0.0;\n"
    "  float t = up ? sqrt(max(y, 0.0)) : clamp(-y * 8.0, 0.0, 1.0);\n"
    "  oColor = vec4(mix(vHorizon, up ? vSky : vGround, t), 1.0);\n"
    "}\n";

const char* kProjectorVertex = SW_VERTEX_INPUTS
    "uniform mat4 uProjector;\n"
    "out vec4 vProj; out float vDist;\n"
    "void main() {\n"
    "  vec4 w = aModel * vec4(aPosition, 1.0);\n"
    "  vProj = uProjector * w;\n"
    "  vDist = length(w.xyz - uCameraPos);\n"
    "  gl_Position = uViewProj * w;\n"
    "}\n";

const char* kProjectorFragment =
    "uniform vec4 _Color; uniform sampler2D _ShadowTex;\n"
    "in vec4 vProj; in float vDist; out vec4 oColor;\n"
    "void main() {\n"
    "  if (vProj.w <= 0.0) discard;\n"
    "  vec3 p = vProj.xyz / vProj.w;\n"
    "  if (abs(p.x) > 1.0 || abs(p.y) > 1.0 || abs(p.z) > 1.0) discard;\n"
    "  vec4 t = texture(_ShadowTex, p.xy * 0.5 + 0.5) * _Color;\n"
    // Multiplied into the surface: white where the decal is clear.
    "  oColor = vec4(mix(vec3(1.0), t.rgb, clamp(t.a, 0.0, 1.0)), 1.0);\n"
    "}\n";

const char* kPlanarShadowVertex = SW_VERTEX_INPUTS
    "uniform mat4 _projectionMatrix; uniform vec4 _planeNormal;\n"
    "out float vDist;\n"
    "void main() {\n"
    "  vec4 w = aModel * vec4(aPosition, 1.0);\n"
    "  vec4 p = _projectionMatrix * w;\n"
    "  vec3 onPlane = p.xyz / (abs(p.w) > 1e-6 ? p.w : 1e-6);\n"
    // A hair above the plane so the ground does not fight it.
    "  onPlane += _planeNormal.xyz * 0.05;\n"
    "  vDist = length(onPlane - uCameraPos);\n"
    "  gl_Position = uViewProj * vec4(onPlane, 1.0);\n"
    "}\n";

const char* kPlanarShadowFragment =
    "uniform vec4 _Color; in float vDist; out vec4 oColor;\n"
    "void main() { oColor = _Color; }\n";

const ShaderSource kLit{kMeshVertex, kLitFragment, "#define SW_NORMAL\n"};
const ShaderSource kVertexColor{kMeshVertex, kLitFragment, "#define SW_NORMAL\n#define SW_VCOLOR\n"};
const ShaderSource kUnlit{kMeshVertex, kUnlitFragment};
const ShaderSource kAdditive{kMeshVertex, kAdditiveFragment, "#define SW_VCOLOR\n"};
const ShaderSource kParticles{kMeshVertex, kParticlesFragment, "#define SW_VCOLOR\n"};
const ShaderSource kText{kMeshVertex, kTextFragment, "#define SW_VCOLOR\n"};
const ShaderSource kSky{kSkyVertex, kSkyFragment};
const ShaderSource kProjector{kProjectorVertex, kProjectorFragment};
const ShaderSource kPlanarShadow{kPlanarShadowVertex, kPlanarShadowFragment};

const char* kFullscreenVertex =
    "layout(location = 0) in vec3 aPosition;\n"
    "out vec2 vUv;\n"
    "void main() { vUv = aPosition.xy * 0.5 + 0.5; gl_Position = vec4(aPosition.xy, 0.0, 1.0); }\n";

}  // namespace

const ShaderSource kDepthPass{
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 4) in mat4 aModel;\n"
    "uniform mat4 uViewProj;\n"
    "void main() { gl_Position = uViewProj * (aModel * vec4(aPosition, 1.0)); }\n",
    "void main() {}\n"};

const ShaderSource kBlitPass{kFullscreenVertex,
                             "uniform sampler2D uSource; in vec2 vUv; out vec4 oColor;\n"
                             "void main() { oColor = vec4(texture(uSource, vUv).rgb, 1.0); }\n"};

const ShaderSource kOverlayPass{kFullscreenVertex,
                                "uniform sampler2D uSource; uniform vec4 _Color; in vec2 vUv; out vec4 oColor;\n"
                                "void main() {\n"
                                "  vec3 c = texture(uSource, vUv).rgb;\n"
                                "  oColor = vec4(mix(c, _Color.rgb, clamp(_Color.a, 0.0, 1.0)), 1.0);\n"
                                "}\n"};

const ShaderSource kOverlayBlendPass{kFullscreenVertex,
                                     "uniform vec4 _Color; out vec4 oColor;\n"
                                     "void main() { oColor = vec4(_Color.rgb, clamp(_Color.a, 0.0, 1.0)); }\n"};

const ShaderSource kBrightPass{
    kFullscreenVertex,
    "uniform sampler2D uSource; uniform float uThreshold; in vec2 vUv; out vec4 oColor;\n"
    "void main() {\n"
    "  vec3 c = texture(uSource, vUv).rgb;\n"
    "  float b = max(c.r, max(c.g, c.b));\n"
    "  oColor = vec4(c * clamp((b - uThreshold) / max(1.0 - uThreshold, 1e-3), 0.0, 1.0), 1.0);\n"
    "}\n"};

const ShaderSource kBlurPass{kFullscreenVertex,
                             "uniform sampler2D uSource; uniform vec2 uStep; in vec2 vUv; out vec4 oColor;\n"
                             "void main() {\n"
                             "  vec3 c = texture(uSource, vUv).rgb * 0.2270270;\n"
                             "  c += (texture(uSource, vUv + uStep * 1.3846154).rgb + texture(uSource, vUv - uStep * "
                             "1.3846154).rgb) * 0.3162162;\n"
                             "  c += (texture(uSource, vUv + uStep * 3.2307692).rgb + texture(uSource, vUv - uStep * "
                             "3.2307692).rgb) * 0.0702703;\n"
                             "  oColor = vec4(c, 1.0);\n"
                             "}\n"};

const ShaderSource kBloomCombine{
    kFullscreenVertex,
    "uniform sampler2D uSource; uniform sampler2D uBloom; uniform float uIntensity;\n"
    "in vec2 vUv; out vec4 oColor;\n"
    "void main() { oColor = vec4(texture(uSource, vUv).rgb + texture(uBloom, vUv).rgb * uIntensity, 1.0); }\n"};

// A compact FXAA: blend along the local edge direction where luma contrast is high.
const ShaderSource kFxaaPass{
    kFullscreenVertex,
    "uniform sampler2D uSource; uniform vec2 uTexel; in vec2 vUv; out vec4 oColor;\n"
    "float L(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }\n"
    "void main() {\n"
    "  vec3 cM = texture(uSource, vUv).rgb;\n"
    "  float lNW = L(texture(uSource, vUv + vec2(-1.0, 1.0) * uTexel).rgb);\n"
    "  float lNE = L(texture(uSource, vUv + vec2(1.0, 1.0) * uTexel).rgb);\n"
    "  float lSW = L(texture(uSource, vUv + vec2(-1.0, -1.0) * uTexel).rgb);\n"
    "  float lSE = L(texture(uSource, vUv + vec2(1.0, -1.0) * uTexel).rgb);\n"
    "  float lM = L(cM);\n"
    "  float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));\n"
    "  float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));\n"
    "  if (hi - lo < max(0.0312, hi * 0.125)) { oColor = vec4(cM, 1.0); return; }\n"
    "  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));\n"
    "  float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);\n"
    "  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;\n"
    "  vec3 a = 0.5 * (texture(uSource, vUv - dir / 6.0).rgb + texture(uSource, vUv + dir / 6.0).rgb);\n"
    "  vec3 b = a * 0.5 + 0.25 * (texture(uSource, vUv - dir * 0.5).rgb + texture(uSource, vUv + dir * 0.5).rgb);\n"
    "  float lb = L(b);\n"
    "  oColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);\n"
    "}\n"};

const ShaderSource* SourceFor(const char* n) {
  if (!std::strcmp(n, "Lit") || !std::strcmp(n, "Transparent")) return &kLit;
  if (!std::strcmp(n, "VertexColor")) return &kVertexColor;
  if (!std::strcmp(n, "Unlit")) return &kUnlit;
  if (!std::strcmp(n, "Additive")) return &kAdditive;
  if (!std::strcmp(n, "Particles")) return &kParticles;
  if (!std::strcmp(n, "Text")) return &kText;
  if (!std::strcmp(n, "Sky")) return &kSky;
  if (!std::strcmp(n, "Projector")) return &kProjector;
  if (!std::strcmp(n, "PlanarShadow")) return &kPlanarShadow;
  return nullptr;
}

bool PlacesVerticesAsTheMeshDoes(const char* shaderName) {
  const ShaderSource* s = SourceFor(shaderName);
  return s && s->vertex == kMeshVertex;
}

}  // namespace engine::gl
