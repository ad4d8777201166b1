// The OpenGL 3.3 renderer.
//
// Per camera: cull the registered renderers against the view, fit the sun's shadow map around the part of
// the view within the shadow distance and draw the casters into it, then draw opaque geometry sorted by
// shader, material and mesh so that equal (material, mesh) pairs go out as one instanced call, then the sky,
// projector decals, transparent geometry back to front, and finally the camera's image effects.
//
// Nothing here allocates once a scene has been drawn a few times: draw lists, instance data and dynamic
// geometry live in vectors that keep their capacity, and GPU objects are cached by asset id and version.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Projector.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLShaders.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// --- Math helpers ----------------------------------------------------------------------------------------

struct Frustum {
  Vector4 planes[6];  // inside: dot(n, p) + d >= 0
  // Each plane comes from the matrix's rows: a point is inside the left side when clip x is at
  // least -w, so row 3 plus row 0 gives that plane, and row 3 minus row 0 gives the right one. The
  // planes are not normalised, which suits Intersects because it compares two values scaled by the
  // same factor.
  void FromMatrix(const Matrix4x4& m) {
    Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
  }
  // Tests a world-space box against the six planes. The answer errs on the side of true: a box
  // outside near a corner of the frustum may lie behind no single plane and still pass, which
  // costs a draw but drops nothing that could be seen.
  bool Intersects(const Bounds& b) const {
    for (const Vector4& p : planes) {
      float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
      // The box's reach along the plane's normal, taken through absolute values so that the corner
      // nearest the inside counts. With normal (1, 0, 0), extents (2, 1, 1) and a centre 1.5
      // behind the plane, d is -1.5 and r is 2, so the box still touches.
      float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
      if (d + r < 0) return false;
    }
    return true;
  }
};

// Maps clip coordinates from -1..1 to 0..1, as a texture lookup and a stored depth need them: -1
// becomes 0, 0 becomes 0.5 and 1 becomes 1. RenderShadowMap puts it in front of the light's
// matrix, so one multiplication leads from world space to the map.
Matrix4x4 BiasMatrix() {
  Matrix4x4 b = Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
  b(0, 3) = 0.5f;
  b(1, 3) = 0.5f;
  b(2, 3) = 0.5f;
  return b;
}

// --- GPU objects -----------------------------------------------------------------------------------------

struct GLMesh {
  // The vertex array records the index buffer and the attribute layout. The index buffer binding
  // belongs to the vertex array, so whoever binds another index buffer while this one is bound
  // changes the mesh itself and has to put ibo back, as DrawTransparent does.
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint32_t version = 0;
  struct Sub {
    uint32_t first, count;
  };
  // One range per submesh in the shared index buffer, counted in indices rather than bytes; draws
  // multiply first by 4 to get the offset of 32-bit indices.
  std::vector<Sub> subs;
};

// Serves both plain textures and render textures. TextureFor refreshes the former when the version
// differs, while TargetFor decides by width and height; fbo stays 0 for a texture that is not
// drawn into.
struct GLTex {
  GLuint tex = 0;
  uint32_t version = 0;
  // Render textures: their framebuffer.
  GLuint fbo = 0, depth = 0;
  int w = 0, h = 0;
};

// One uniform that a material feeds, found by MakeProgram and set by SetMaterial. For kind ST,
// prop is the id of the texture the scale and offset belong to, not of the _ST name itself; unit
// has a meaning for kind Tex alone.
struct MatUniform {
  int prop;
  GLint loc;
  enum Kind { Vec4, Float, Tex, ST, Mat4 } kind;
  int unit;
};

// A linked program with the locations of the uniforms the renderer sets itself. A location of -1
// means that this variant has no such active uniform, and UseProgram tests for that before doing
// the work behind each value.
struct Program {
  GLuint id = 0;
  GLint viewProj = -1, view = -1, cameraPos = -1, cameraForward = -1, ambient = -1, sunDir = -1, sunColor = -1,
        pointCount = -1, pointPos = -1, pointColor = -1, shadowMode = -1, shadowMap = -1, shadowMatrix = -1,
        shadowParams = -1, shadowOffset = -1, fogParams = -1, fogColor = -1, invViewProj = -1, projector = -1;
  std::vector<MatUniform> uniforms;
  // The value of mPassStamp when the per-pass uniforms were last sent. It starts at 0, and
  // SetupPass raises the pass's stamp before drawing, so a newly compiled program gets its
  // uniforms on first use.
  uint64_t passStamp = 0;
  int shadowUnit = 0;
};

// The interleaved layout shared by uploaded meshes and dynamic geometry. A change here has to be
// matched in the attribute set-up of both MeshFor and the constructor, which take their offsets
// from this struct.
struct Vertex {
  float p[3];
  float n[3];
  float uv[2];
  uint8_t c[4];
};
// 12 bytes of position, 12 of normal, 8 of texture coordinates and 4 of colour. Padding would not
// break the offsets but would make the buffers larger.
static_assert(sizeof(Vertex) == 36);

// One submesh, or one dynamic renderer, to be drawn in the current pass. The pointers are
// borrowed, so an item is good only until its list is gathered again. A null gm and model mark
// lines, trails and particles, whose vertices DrawDynamic builds at draw time.
struct DrawItem {
  uint64_t key;  // opaque: queue, shader, material, mesh, submesh (low bits of the ids; ties are checked)
  int queue;
  int shader;
  uint64_t material;
  uint64_t mesh;
  int sub;
  float dist;
  Renderer* renderer;
  Material* mat;
  GLMesh* gm;
  const Matrix4x4* model;
  uint32_t instance;  // index into the pass's instance data
  // Main pass: the matrix mirrors (negative determinant), so the winding seen from the front is reversed.
  // Shadow pass: no culling (two-sided casting, or mirrored).
  bool twoSided;
};

// A failed compile is logged and the shader object is still returned, so that Link can go on and
// report its own failure under the same label.
GLuint Compile(GLenum type, const char* src, const char* label) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    Log::Error(std::string("Shader ") + label + " failed to compile: " + log);
  }
  return s;
}

// The version directive has to come first in the source, so it leads the head, then the variant's
// defines, then the shader's own, and both stages get the same head. A failed link is logged and
// the nonzero program name still returned; ProgramFor tests that name, so a broken variant is not
// compiled again at each draw.
GLuint Link(const gl::ShaderSource& src, const char* label, const std::string& variant = "") {
  std::string head = std::string("#version 330 core\n") + variant + src.defines;
  GLuint vs = Compile(GL_VERTEX_SHADER, (head + src.vertex).c_str(), label);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, (head + src.fragment).c_str(), label);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    Log::Error(std::string("Shader ") + label + " failed to link: " + log);
  }
  // Deleting an attached shader merely marks it: GL frees it together with the program it is
  // attached to.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return p;
}

class GLRenderSystem;
// The release hooks are plain function pointers that carry no object, so they reach the renderer
// through this pointer. It is set in the constructor and cleared in the destructor, which allows
// for one live renderer at a time.
GLRenderSystem* gGL = nullptr;

// GL calls are saved by remembering what is bound: mBoundVao, mBoundProgram and mBlend mirror the
// context. Code that binds a vertex array or program directly must update the mirror too, or a
// later BindVao or UseProgram will skip a bind that was needed.
class GLRenderSystem final : public RenderSystem {
public:
  explicit GLRenderSystem(std::unique_ptr<Window> w);
  ~GLRenderSystem() override;
  bool headless() const override { return false; }
  void RenderCamera(Camera& camera) override;
  void Present() override { mWindow->Swap(); }
  void Finish() override { glFinish(); }
  bool ReadPixels(const RenderTexture* target, RectInt rect, Color32* out) override;

  void ReleaseMesh(uint64_t uid);
  void ReleaseTexture(uint64_t uid);

private:
  void InitPrograms();
  Program MakeProgram(const gl::ShaderSource& src, const char* label, const std::string& variant);
  // The program of a shader for this pass's features (shadow, fog, point lights) and the material's.
  Program& ProgramFor(int shaderIndex, const Material& m, bool receiveShadows = true);
  bool GatherCoveringTriangles(const DrawItem& it);
  GLMesh* MeshFor(Mesh& m);
  GLuint TextureFor(const Texture* t);
  GLTex* TargetFor(RenderTexture& rt);
  struct Offscreen {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0, samples = 0;
  };
  void EnsureOffscreen(Offscreen& o, int w, int h, int samples, bool withDepth);

  void UseProgram(Program& p);
  void SetMaterial(Program& p, const Material& m);
  void SetBlend(BlendMode b);
  void SetInstancePointer(GLMesh& gm, uint32_t firstInstance);
  void BindVao(GLuint vao);

  void SetupPass(Camera& cam, int vpW, int vpH);
  void Gather(Camera& cam);
  void RenderShadowMap(Camera& cam);
  void DrawOpaque();
  Program* SkyProgram(Camera& cam);
  void DrawSky(Camera& cam);
  void DrawOverlays(GLuint fbo, int x, int y, int w, int h);
  void DrawProjectors();
  void DrawTransparent(Camera& cam);
  void DrawDynamic(const DrawItem& item, Camera& cam);
  void RunEffects(Camera& cam, GLuint sourceTex, int w, int h, GLuint finalFbo, int fx, int fy);
  void FullscreenPass(Program& p, GLuint tex);

  // Programs by shader index and variant, and the renderer's own.
  static constexpr size_t kVariants = 64;
  // Sized once in InitPrograms and not resized afterwards, because ProgramFor hands out references
  // into it and DrawOpaque compares their addresses to see whether the program changed.
  std::vector<Program> mPrograms;
  Program mDepth, mBlit, mOverlay, mOverlayBlend, mBright, mBlur, mCombine, mFxaa;
  std::vector<std::shared_ptr<Shader>> mShaders;

  std::unordered_map<uint64_t, GLMesh> mMeshes;
  // The last mesh looked up, so that a run of renderers sharing one mesh skips the hash lookup.
  // The GLMesh pointer stays good while other meshes are added, since an unordered_map does not
  // move its elements; ReleaseMesh clears the pair when that element goes.
  const Mesh* mLastMesh = nullptr;
  GLMesh* mLastGLMesh = nullptr;
  uint64_t mLastMeshUid = 0;
  std::unordered_map<uint64_t, GLTex> mTextures;
  GLuint mWhite = 0;
  GLuint mInstanceVbo = 0, mShadowInstanceVbo = 0;
  // Buffer capacities are in bytes. They grow to the larger of the need and twice the old size,
  // and do not shrink, so a scene of steady size soon stops making the buffers larger.
  size_t mInstanceCapacity = 0, mShadowInstanceCapacity = 0;
  GLuint mDynVao = 0, mDynVbo = 0, mDynIbo = 0;
  size_t mDynVboCap = 0, mDynIboCap = 0;
  // The triangles of a small mesh that can cover a pixel, gathered for its draw.
  GLuint mCoverIbo = 0;
  size_t mCoverIboCap = 0;
  std::vector<uint32_t> mCoverIdx;
  std::vector<Vector3> mCoverScreen;
  int mPassW = 0, mPassH = 0, mPassSamples = 0;
  // Where a multisampled pixel's samples lie (0 to 1 across it), as the driver reports them; none known: 0.
  std::array<float, 8> mSampleX{}, mSampleY{};
  int mSampleCount = 0;
  GLuint mFullscreenVao = 0, mFullscreenVbo = 0;
  // The map that shaders sample and a spare of the same size. When the view moves, the part still
  // valid is copied into the spare and the two pairs change places, so texture and framebuffer
  // must be swapped together.
  GLuint mShadowFbo = 0, mShadowTex = 0, mShadowFboSpare = 0, mShadowTexSpare = 0;
  int mShadowSize = 0;
  GLint mOverlayColor = -1;
  // Colour overlays at the end of the camera's effects: blended onto the finished picture, not a pass of
  // their own through an off-screen copy.
  std::vector<ColorOverlay*> mOverlays;
  Offscreen mScene, mSceneMs, mPing, mPong, mBloomA, mBloomB;
  GLuint mBoundVao = 0;
  GLuint mBoundProgram = 0;
  // Starts as Opaque because a new GL context has blending switched off; SetBlend relies on the
  // two agreeing.
  BlendMode mBlend = BlendMode::Opaque;

  // Per-pass state.
  uint64_t mPassStamp = 0;
  Matrix4x4 mView, mProj, mViewProj;
  Vector3 mCamPos, mCamRight, mCamUp, mCamForward;
  Frustum mFrustum;
  bool mShadowOn = false;
  int mShadowMode = 0;
  int mShadowSampling = 0;  // the mode the maps' sampling state is set for (0: not yet)
  Matrix4x4 mShadowMatrix;
  Vector4 mShadowParams;
  float mShadowOffset = 0;  // world units
  Light* mSun = nullptr;
  Vector3 mSunDir{0, 1, 0};
  Vector3 mSunColor{0, 0, 0};
  int mPointCount = 0;
  // Room for eight lights at four floats each, position and range, and for eight colours at three
  // floats below. SetupPass caps the count at 8 for that reason, so raising the cap means
  // enlarging both arrays.
  float mPointPos[32];
  float mPointColor[24];

  // The shadow map is a grid of tiles, each drawn again only when what falls on it changes.
  static constexpr int kShadowTiles = 16;
  // What the shadow map currently holds and for which light, rotation and place it was drawn.
  // rotation is the one used for the map, not the sun's latest, so small turns add up against it
  // until they reach the limit in RenderShadowMap.
  struct ShadowCache {
    bool valid = false;
    const Light* light = nullptr;
    Quaternion rotation;
    Vector3 centre;  // in the light's frame, on the tile grid
    float radius = 0, tile = 0;
    int res = 0;
    // Per tile: the sum of the hashes of the casters over it, and whether the map holds that tile's casters.
    std::array<uint64_t, kShadowTiles * kShadowTiles> tileHash{};
    std::array<bool, kShadowTiles * kShadowTiles> tileKnown{};
  } mShadowCache;
  // The inclusive range of tiles a caster's bounds cover. mCasterTiles runs parallel to mCasters,
  // so the two must be filled together and neither sorted alone.
  struct CasterTiles {
    int x0, y0, x1, y1;
  };
  // A block of tiles to be drawn again, with its share of mShadowDraws: drawCount entries from
  // firstDraw on.
  struct ShadowRect {
    int x0, y0, x1, y1;  // tiles, inclusive
    uint32_t firstDraw, drawCount;
  };
  // One instanced call of the shadow pass. caster is an index into mCasters that stands for the
  // whole run, whose matrices lie one after another in mShadowInstanceData.
  struct ShadowDraw {
    uint32_t caster, first, count;  // first: instance index
  };
  std::vector<CasterTiles> mCasterTiles;
  std::vector<uint32_t> mCasterOrder;
  std::vector<ShadowRect> mShadowRects;
  std::vector<ShadowDraw> mShadowDraws;
  std::vector<DrawItem> mOpaque, mTransparent, mCasters;
  // The matrices for this pass, the copy last sent to the GPU, and the shadow pass's own, each 16
  // floats an instance. Gather compares the first two to see whether an upload is needed.
  std::vector<float> mInstanceData, mInstanceUploaded, mShadowInstanceData;
  std::vector<Vertex> mDynVerts;
  std::vector<uint32_t> mDynIdx;
  std::vector<Vector3> mLinePoints;
  std::vector<ImageEffect*> mEffects;
  std::vector<std::pair<float, Light*>> mPointLights;
};

void ReleaseMeshHook(uint64_t uid) {
  if (gGL) gGL->ReleaseMesh(uid);
}
void ReleaseTextureHook(uint64_t uid) {
  if (gGL) gGL->ReleaseTexture(uid);
}

// The window comes first because it owns the GL context that the rest of the constructor needs.
// The hooks are installed before GPU objects are made from assets, so that an asset's release
// reaches this renderer from the start.
GLRenderSystem::GLRenderSystem(std::unique_ptr<Window> w) {
  mWindow = std::move(w);
  gGL = this;
  detail::gpuRelease().mesh = &ReleaseMeshHook;
  detail::gpuRelease().texture = &ReleaseTextureHook;
  InitPrograms();

  uint32_t white = 0xffffffffu;
  glGenTextures(1, &mWhite);
  glBindTexture(GL_TEXTURE_2D, mWhite);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  // Without mipmaps, the default minifying filter would leave this texture incomplete and it would
  // not sample as white. TextureFor returns it where a material has no texture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &mInstanceVbo);
  glGenBuffers(1, &mShadowInstanceVbo);

  glGenVertexArrays(1, &mDynVao);
  glGenBuffers(1, &mDynVbo);
  glGenBuffers(1, &mDynIbo);
  glGenBuffers(1, &mCoverIbo);
  glBindVertexArray(mDynVao);
  glBindBuffer(GL_ARRAY_BUFFER, mDynVbo);
  // Bound while mDynVao is bound, so the vertex array remembers the index buffer. The vertex
  // buffer is remembered through the attribute pointers set below instead, which is why
  // DrawDynamic binds that one again before uploading.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mDynIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, c)));
  glBindVertexArray(0);

  // One triangle covering the screen.
  const float tri[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
  // The triangle's corners (-1, -1), (3, -1) and (-1, 3) contain the whole clip square, whose
  // corner (1, 1) lies just on the long edge. It winds counter-clockwise, which counts as a back
  // face here, so passes that use it switch culling off first.
  glGenVertexArrays(1, &mFullscreenVao);
  glGenBuffers(1, &mFullscreenVbo);
  glBindVertexArray(mFullscreenVao);
  glBindBuffer(GL_ARRAY_BUFFER, mFullscreenVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glBindVertexArray(0);

  glFrontFace(GL_CW);  // left-handed: clockwise seen from the front
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  // Less or equal, rather than less, lets geometry drawn a second time pass against its own depth
  // and lets a sky at the far plane pass against the cleared depth.
  glDepthFunc(GL_LEQUAL);
  mDynVerts.reserve(4096);
  mDynIdx.reserve(8192);
}

// The hooks go first, so that assets released later no longer call into a renderer being torn
// down. The window is a member of the base class and is destroyed after this body, so the context
// still exists for the deletions below.
GLRenderSystem::~GLRenderSystem() {
  detail::gpuRelease().mesh = nullptr;
  detail::gpuRelease().texture = nullptr;
  for (auto& [uid, m] : mMeshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [uid, t] : mTextures) {
    glDeleteTextures(1, &t.tex);
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  }
  // Variants that were not used have id 0, which glDeleteProgram ignores.
  for (Program& p : mPrograms) glDeleteProgram(p.id);
  for (Program* p : {&mDepth, &mBlit, &mOverlay, &mOverlayBlend, &mBright, &mBlur, &mCombine, &mFxaa}) glDeleteProgram(p->id);
  for (Offscreen* o : {&mScene, &mSceneMs, &mPing, &mPong, &mBloomA, &mBloomB}) {
    if (o->fbo) glDeleteFramebuffers(1, &o->fbo);
    if (o->color) glDeleteTextures(1, &o->color);
    if (o->depth) glDeleteRenderbuffers(1, &o->depth);
  }
  if (mShadowFbo) glDeleteFramebuffers(1, &mShadowFbo);
  if (mShadowTex) glDeleteTextures(1, &mShadowTex);
  if (mShadowFboSpare) glDeleteFramebuffers(1, &mShadowFboSpare);
  if (mShadowTexSpare) glDeleteTextures(1, &mShadowTexSpare);
  glDeleteTextures(1, &mWhite);
  GLuint bufs[] = {mInstanceVbo, mShadowInstanceVbo, mDynVbo, mDynIbo, mFullscreenVbo, mCoverIbo};
  glDeleteBuffers(6, bufs);
  glDeleteVertexArrays(1, &mDynVao);
  glDeleteVertexArrays(1, &mFullscreenVao);
  gGL = nullptr;
}

// Links a program and looks up what the renderer and the materials can set on it. Sampler units
// are a program's own state and do not change, so they are assigned here once instead of at each
// draw.
Program GLRenderSystem::MakeProgram(const gl::ShaderSource& src, const char* label, const std::string& variant) {
  Program p;
  p.id = Link(src, label, variant);
  auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.viewProj = loc("uViewProj");
  p.view = loc("uView");
  p.cameraPos = loc("uCameraPos");
  p.cameraForward = loc("uCameraForward");
  p.ambient = loc("uAmbient");
  p.sunDir = loc("uSunDir");
  p.sunColor = loc("uSunColor");
  p.pointCount = loc("uPointCount");
  p.pointPos = loc("uPointPos");
  p.pointColor = loc("uPointColor");
  p.shadowMap = loc("uShadowMap");
  p.shadowMatrix = loc("uShadowMatrix");
  p.shadowParams = loc("uShadowParams");
  p.shadowOffset = loc("uShadowOffset");
  p.fogParams = loc("uFogParams");
  p.fogColor = loc("uFogColor");
  p.invViewProj = loc("uInvViewProj");
  p.projector = loc("uProjector");
  // Material uniforms: every active uniform whose name is a shader property (or "<texture>_ST").
  GLint count = 0;
  glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
  int unit = 1;  // unit 0 is free for passes; textures start at 1
  // glUniform1i acts on the program in use, so it has to be bound before the loop assigns sampler
  // units.
  glUseProgram(p.id);
  for (GLint i = 0; i < count; ++i) {
    char name[128];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
    // A leading underscore marks a material property; the renderer's own uniforms start with u and
    // were looked up above.
    if (name[0] != '_') continue;
    std::string n(name);
    MatUniform u{0, glGetUniformLocation(p.id, name), MatUniform::Vec4, 0};
    // A uniform named _MainTex_ST is stored under the id of _MainTex, because a material keeps a
    // texture's scale and offset in the same value as the texture.
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "_ST") == 0) {
      u.prop = Shader::PropertyToID(n.substr(0, n.size() - 3));
      u.kind = MatUniform::ST;
    } else {
      u.prop = Shader::PropertyToID(n);
      if (type == GL_SAMPLER_2D) {
        u.kind = MatUniform::Tex;
        u.unit = unit++;
        glUniform1i(u.loc, u.unit);
      } else if (type == GL_FLOAT) {
        u.kind = MatUniform::Float;
      } else if (type == GL_FLOAT_MAT4) {
        u.kind = MatUniform::Mat4;
      }
    }
    p.uniforms.push_back(u);
  }
  // The shadow map takes the first unit after the material's textures. A program with two material
  // samplers uses units 1 and 2 for them and unit 3 for the shadow map, so the unit differs
  // between programs.
  p.shadowUnit = unit;
  if (p.shadowMap >= 0) glUniform1i(p.shadowMap, unit);
  glUseProgram(0);
  // The bind above went past UseProgram, so the mirror is reset; otherwise the next UseProgram
  // could take an unbound program for the current one.
  mBoundProgram = 0;
  return p;
}

void GLRenderSystem::InitPrograms() {
  // A shader's index() is used as its place in this list, so the order of Shader::Names() has to
  // agree with those indices.
  for (const std::string& name : Shader::Names()) mShaders.push_back(Shader::Find(name));
  // Variants are compiled on first use.
  mPrograms.resize(mShaders.size() * kVariants);
  mDepth = MakeProgram(gl::kDepthPass, "depth", "");
  mBlit = MakeProgram(gl::kBlitPass, "blit", "");
  mOverlay = MakeProgram(gl::kOverlayPass, "overlay", "");
  mOverlayBlend = MakeProgram(gl::kOverlayBlendPass, "overlay blend", "");
  mOverlayColor = glGetUniformLocation(mOverlayBlend.id, "_Color");
  mBright = MakeProgram(gl::kBrightPass, "bright", "");
  mBlur = MakeProgram(gl::kBlurPass, "blur", "");
  mCombine = MakeProgram(gl::kBloomCombine, "combine", "");
  mFxaa = MakeProgram(gl::kFxaaPass, "fxaa", "");
  // These passes read the picture from unit 0, where FullscreenPass binds it, and the bloom
  // combine reads the glow from unit 1. mOverlayBlend is left out because it blends straight onto
  // the target.
  for (Program* p : {&mBlit, &mOverlay, &mBright, &mBlur, &mCombine, &mFxaa}) {
    glUseProgram(p->id);
    glUniform1i(glGetUniformLocation(p->id, "uSource"), 0);
    GLint bloom = glGetUniformLocation(p->id, "uBloom");
    if (bloom >= 0) glUniform1i(bloom, 1);
  }
  glUseProgram(0);
}

// Picks the variant for the state of the pass and the material, compiling it if this is its first
// use. It depends on mShadowOn, mShadowMode and mPointCount, so SetupPass and RenderShadowMap have
// to run before it in a pass.
Program& GLRenderSystem::ProgramFor(int shaderIndex, const Material& m, bool receiveShadows) {
  const Shader& sh = *mShaders[static_cast<size_t>(shaderIndex)];
  int shadow = mShadowOn && sh.lit() && receiveShadows ? mShadowMode : 0;
  int fog = RenderSettings::fog() ? static_cast<int>(RenderSettings::fogMode()) : 0;
  static const int kFogSwitch = Shader::PropertyToID("_Fog");
  // A material can opt out of fog by setting _Fog to 0, but only if its shader declares that
  // property; other shaders follow the scene's setting.
  if (fog && sh.FindProperty(kFogSwitch) && m.GetFloat(kFogSwitch) == 0) fog = 0;
  int points = mPointCount > 0 && sh.lit() ? 1 : 0;
  int tex = m.GetTexture(ShaderIDs::MainTex()) ? 1 : 0;
  // Six bits, matching the 64 variants per shader: shadow mode in bits 0 and 1, fog mode in 2 and
  // 3, point lights in 4, main texture in 5. Soft shadows (2), fog mode 1, point lights and a
  // texture give 2 + 4 + 16 + 32 = 54. A wider range in one field would run into its neighbour.
  int bits = shadow | fog << 2 | points << 4 | tex << 5;
  Program& p = mPrograms[static_cast<size_t>(shaderIndex) * kVariants + static_cast<size_t>(bits)];
  if (!p.id) {
    std::string variant = "#define SW_SHADOW " + std::to_string(shadow) + "\n#define SW_FOG_MODE " +
                          std::to_string(fog) + "\n#define SW_POINTS " + std::to_string(points) +
                          "\n#define SW_MAINTEX " + std::to_string(tex) + "\n";
    // The result of SourceFor is used directly, so a shader listed in Shader::Names() needs a
    // source there under the same name. MakeProgram leaves no program bound; callers go through
    // UseProgram next.
    p = MakeProgram(*gl::SourceFor(sh.name().c_str()), sh.name().c_str(), variant);
  }
  return p;
}

// --- Resources -------------------------------------------------------------------------------------------

void GLRenderSystem::ReleaseMesh(uint64_t uid) {
  auto it = mMeshes.find(uid);
  if (it == mMeshes.end()) return;
  // The shortcut in MeshFor would otherwise keep pointing at the element erased below.
  if (mLastGLMesh == &it->second) mLastMesh = nullptr, mLastGLMesh = nullptr;
  // GL unbinds a vertex array that is deleted while bound and may give its name to a new one. With
  // the mirror left as it was, BindVao could skip binding that new array.
  if (mBoundVao == it->second.vao) mBoundVao = 0;
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ibo);
  mMeshes.erase(it);
}

void GLRenderSystem::ReleaseTexture(uint64_t uid) {
  auto it = mTextures.find(uid);
  if (it == mTextures.end()) return;
  glDeleteTextures(1, &it->second.tex);
  if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
  if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
  mTextures.erase(it);
}

// Returns the GPU copy of a mesh, uploading it when it is new or its version has changed. An
// upload binds the mesh's vertex array and records that in mBoundVao.
GLMesh* GLRenderSystem::MeshFor(Mesh& m) {
  // The address alone is not enough: a mesh made after another was freed can get the same address,
  // so uid and version are compared as well.
  if (mLastMesh == &m && mLastGLMesh && mLastGLMesh->version == m.version() && mLastMeshUid == m.uid())
    return mLastGLMesh;
  GLMesh& g = mMeshes[m.uid()];
  mLastMesh = &m, mLastGLMesh = &g, mLastMeshUid = m.uid();
  if (g.vao && g.version == m.version()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    mBoundVao = g.vao;
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, c)));
    glBindBuffer(GL_ARRAY_BUFFER, mInstanceVbo);
    // Attributes 4 to 7 are the four columns of the model matrix and advance once per instance.
    // Their pointers are not set here, since they depend on the first instance of each draw;
    // SetInstancePointer and the shadow pass set them.
    for (int i = 0; i < 4; ++i) {
      glEnableVertexAttribArray(static_cast<GLuint>(4 + i));
      glVertexAttribDivisor(static_cast<GLuint>(4 + i), 1);
    }
  } else {
    // Bound before the upload because the index buffer is reached through the vertex array;
    // glBufferData at the end would otherwise fill the index buffer of whichever array was bound.
    glBindVertexArray(g.vao);
    mBoundVao = g.vao;
  }
  g.version = m.version();
  const auto& v = m.vertices();
  const auto& n = m.normals();
  const auto& uv = m.uv();
  const auto& c = m.colors32();
  bool badN = !n.empty() && n.size() != v.size(), badUv = !uv.empty() && uv.size() != v.size(),
       badC = !c.empty() && c.size() != v.size();
  if (badN || badUv || badC)
    Log::Warning("Mesh \"" + m.name() + "\": normals, uvs or colours do not match the vertex count; dropped");
  // Arrays that are absent or dropped are filled with neutral values: a normal pointing up,
  // texture coordinates from a default Vector2 and opaque white. A mesh without colours is
  // therefore not darkened by a shader that multiplies by vertex colour.
  std::vector<Vertex> verts(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    Vertex& o = verts[i];
    o.p[0] = v[i].x, o.p[1] = v[i].y, o.p[2] = v[i].z;
    Vector3 nn = (!badN && i < n.size()) ? n[i] : Vector3{0, 1, 0};
    o.n[0] = nn.x, o.n[1] = nn.y, o.n[2] = nn.z;
    Vector2 t = (!badUv && i < uv.size()) ? uv[i] : Vector2{};
    o.uv[0] = t.x, o.uv[1] = t.y;
    Color32 cc = (!badC && i < c.size()) ? c[i] : Color32(255, 255, 255, 255);
    o.c[0] = cc.r, o.c[1] = cc.g, o.c[2] = cc.b, o.c[3] = cc.a;
  }
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  std::vector<uint32_t> idx;
  g.subs.clear();
  // The submeshes are joined into one index buffer. Two of 36 and 12 indices give the ranges {0,
  // 36} and {36, 12}, the second starting at byte 144. The shadow pass relies on their lying end
  // to end to draw the whole mesh in one call.
  for (int s = 0; s < m.subMeshCount(); ++s) {
    const auto& t = m.GetTriangles(s);
    g.subs.push_back({static_cast<uint32_t>(idx.size()), static_cast<uint32_t>(t.size())});
    idx.insert(idx.end(), t.begin(), t.end());
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  return &g;
}

// Returns the framebuffer and texture of a render texture. When the size has changed, storage is
// allocated anew under the same GL names, and the contents are undefined until something is drawn
// or cleared.
GLTex* GLRenderSystem::TargetFor(RenderTexture& rt) {
  GLTex& g = mTextures[rt.uid()];
  if (g.fbo && g.w == rt.width() && g.h == rt.height()) return &g;
  if (!g.tex) glGenTextures(1, &g.tex);
  glBindTexture(GL_TEXTURE_2D, g.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (!g.fbo) glGenFramebuffers(1, &g.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
  // A depth of 24 gives a combined depth and stencil buffer, 16 gives depth alone and 0 gives
  // none. The attachment point has to match the format, hence the same test in both calls.
  if (rt.depth() > 0) {
    if (!g.depth) glGenRenderbuffers(1, &g.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, rt.depth() > 16 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, rt.width(),
                          rt.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, rt.depth() > 16 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, g.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("Render texture " + std::to_string(rt.width()) + "x" + std::to_string(rt.height()) + " is not usable");
  g.w = rt.width();
  g.h = rt.height();
  g.version = rt.version();
  rt.Create();
  return &g;
}

// Returns the GL name for a texture, uploading it if it is new or its version has changed. An
// upload binds the texture to whichever unit is active, so SetMaterial selects the unit before it
// calls this.
GLuint GLRenderSystem::TextureFor(const Texture* t) {
  if (!t) return mWhite;
  if (t->isRenderTexture()) return TargetFor(const_cast<RenderTexture&>(static_cast<const RenderTexture&>(*t)))->tex;
  GLTex& g = mTextures[t->uid()];
  if (g.tex && g.version == t->version()) return g.tex;
  const auto* t2 = static_cast<const Texture2D*>(t);
  if (!g.tex) glGenTextures(1, &g.tex);
  glBindTexture(GL_TEXTURE_2D, g.tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               t2->GetPixels32().data());
  bool mips = t2->mipmaps() && t2->filterMode() != FilterMode::Point;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  GLint mag = t2->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  // The minifying filter may ask for mipmaps only if they were generated, since a texture with a
  // mipmap filter and one level is incomplete. Point filtering uses none, so they are not built
  // for it even when the texture asks for them.
  GLint min = t2->filterMode() == FilterMode::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  GLint wrap = t2->wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  g.version = t->version();
  return g.tex;
}

// Makes or resizes one of the renderer's own targets and leaves it bound when it does; when
// nothing changed it returns without touching the bindings, so callers bind the framebuffer
// themselves. withDepth is not compared, so a given target has to be asked for with the same value
// each time, as the callers do.
void GLRenderSystem::EnsureOffscreen(Offscreen& o, int w, int h, int samples, bool withDepth) {
  if (o.fbo && o.w == w && o.h == h && o.samples == samples) return;
  if (!o.fbo) glGenFramebuffers(1, &o.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, o.fbo);
  if (samples > 0) {
    // Multisampled: colour and depth in renderbuffers, resolved by a blit.
    if (o.color) glDeleteTextures(1, &o.color), o.color = 0;
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    if (!o.depth) glGenRenderbuffers(1, &o.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.depth);
    GLint got = 0;
    // The driver may grant more samples than were asked for, so the real number is read from the
    // framebuffer just set up. If 4 were asked for and 8 given, mSampleCount would be 8, and
    // GatherCoveringTriangles would see the mismatch and leave meshes whole.
    glGetIntegerv(GL_SAMPLES, &got);
    mSampleCount = got > 0 && got <= static_cast<GLint>(mSampleX.size()) ? got : 0;
    for (int i = 0; i < mSampleCount; ++i) {
      float at[2] = {-1, -1};
      glGetMultisamplefv(GL_SAMPLE_POSITION, static_cast<GLuint>(i), at);
      // The starting value of -1 stays if the query fails. A position outside 0 to 1 sets the
      // count to 0, which also ends the loop and marks the positions as unknown.
      if (!(at[0] >= 0 && at[0] <= 1 && at[1] >= 0 && at[1] <= 1)) mSampleCount = 0;
      if (i < mSampleCount) mSampleX[static_cast<size_t>(i)] = at[0], mSampleY[static_cast<size_t>(i)] = at[1];
    }
  } else {
    if (!o.color) glGenTextures(1, &o.color);
    glBindTexture(GL_TEXTURE_2D, o.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o.color, 0);
    if (withDepth) {
      if (!o.depth) glGenRenderbuffers(1, &o.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.depth);
    }
  }
  o.w = w, o.h = h, o.samples = samples;
}

// --- State -----------------------------------------------------------------------------------------------

void GLRenderSystem::BindVao(GLuint vao) {
  if (mBoundVao != vao) glBindVertexArray(vao), mBoundVao = vao;
}

// Binds a program and, on its first use in a pass, sends the values that are the same for the
// whole pass. The stamp makes later uses cheap, so those values must be final before a program is
// first used in the pass; whoever changes one midway has to raise mPassStamp, as DrawSky does.
void GLRenderSystem::UseProgram(Program& p) {
  if (mBoundProgram != p.id) glUseProgram(p.id), mBoundProgram = p.id;
  if (p.passStamp == mPassStamp) return;
  p.passStamp = mPassStamp;
  if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, mViewProj.m);
  if (p.view >= 0) glUniformMatrix4fv(p.view, 1, GL_FALSE, mView.m);
  if (p.cameraPos >= 0) glUniform3f(p.cameraPos, mCamPos.x, mCamPos.y, mCamPos.z);
  if (p.cameraForward >= 0) glUniform3f(p.cameraForward, mCamForward.x, mCamForward.y, mCamForward.z);
  if (p.invViewProj >= 0) glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, mViewProj.inverse().m);
  if (p.ambient >= 0) {
    Color a = RenderSettings::ambientLight() * RenderSettings::ambientIntensity();
    glUniform3f(p.ambient, a.r, a.g, a.b);
  }
  if (p.sunDir >= 0) glUniform3f(p.sunDir, mSunDir.x, mSunDir.y, mSunDir.z);
  if (p.sunColor >= 0) glUniform3f(p.sunColor, mSunColor.x, mSunColor.y, mSunColor.z);
  if (p.pointCount >= 0) glUniform1i(p.pointCount, mPointCount);
  if (p.pointPos >= 0 && mPointCount) glUniform4fv(p.pointPos, mPointCount, mPointPos);
  if (p.pointColor >= 0 && mPointCount) glUniform3fv(p.pointColor, mPointCount, mPointColor);
  if (p.shadowMatrix >= 0) glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, mShadowMatrix.m);
  if (p.shadowParams >= 0)
    glUniform4f(p.shadowParams, mShadowParams.x, mShadowParams.y, mShadowParams.z, mShadowParams.w);
  if (p.shadowOffset >= 0) glUniform1f(p.shadowOffset, mShadowOffset);
  if (p.fogParams >= 0)
    glUniform4f(p.fogParams, RenderSettings::fogDensity(), RenderSettings::fogStartDistance(),
                RenderSettings::fogEndDistance(), 0);
  if (p.fogColor >= 0) {
    Color f = RenderSettings::fogColor();
    glUniform3f(p.fogColor, f.r, f.g, f.b);
  }
}

// Sends a material's values to the program, which must already be in use. For vectors and floats,
// the material's own value wins, then a shader global, then the default declared by the shader.
void GLRenderSystem::SetMaterial(Program& p, const Material& m) {
  const Shader& shader = *m.shader();
  for (const MatUniform& u : p.uniforms) {
    const Material::Value* v = m.FindValue(u.prop);
    const ShaderGlobalValue* g = nullptr;
    if (!v)
      for (const auto& gv : ShaderGlobals())
        if (gv.id == u.prop) g = &gv;
    switch (u.kind) {
      case MatUniform::Vec4:
      case MatUniform::Float: {
        Vector4 x;
        if (v) x = v->v;
        else if (g) x = g->value;
        else if (const ShaderProperty* d = shader.FindProperty(u.prop)) x = d->defaultValue;
        if (u.kind == MatUniform::Float) glUniform1f(u.loc, x.x);
        else glUniform4f(u.loc, x.x, x.y, x.z, x.w);
        break;
      }
      case MatUniform::ST: {
        // The uniform holds scale in xy and offset in zw, while the material's value has them the
        // other way round: a stored (0.5, 0, 2, 2) is sent as (2, 2, 0.5, 0). Without a texture
        // value, the scale is 1 and the offset 0.
        Vector4 st{1, 1, 0, 0};
        if (v && v->type == ShaderPropertyType::Texture) st = {v->v.z, v->v.w, v->v.x, v->v.y};
        glUniform4f(u.loc, st.x, st.y, st.z, st.w);
        break;
      }
      case MatUniform::Tex: {
        const Texture* t =
            v && v->type == ShaderPropertyType::Texture ? v->texture.get() : (g ? g->texture.get() : nullptr);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
        // TextureFor runs before the bind, as its argument, so an upload it makes takes place on
        // this same unit and disturbs no other.
        glBindTexture(GL_TEXTURE_2D, TextureFor(t));
        break;
      }
      case MatUniform::Mat4: {
        Matrix4x4 x = v ? v->m : (g ? g->matrix : Matrix4x4::identity());
        glUniformMatrix4fv(u.loc, 1, GL_FALSE, x.m);
        break;
      }
    }
  }
  // Unit 0 is left active because textures are bound elsewhere without choosing a unit, and those
  // binds must not replace a material's texture.
  glActiveTexture(GL_TEXTURE0);
}

// Colour and alpha have separate factors so that the target's alpha stays meaningful. Alpha
// blending adds coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Additive and multiply leave
// the target's alpha as it was.
void GLRenderSystem::SetBlend(BlendMode b) {
  if (b == mBlend) return;
  mBlend = b;
  switch (b) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case BlendMode::Multiply:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
      break;
  }
}

// OpenGL 3.3 cannot start an instanced draw at a given instance, so the matrix attributes are
// pointed at the first one instead. Instance 3 starts at byte 192, with its columns at 192, 208,
// 224 and 240. The pointers are written to the bound vertex array, so BindVao has to come first.
void GLRenderSystem::SetInstancePointer(GLMesh& gm, uint32_t firstInstance) {
  (void)gm;
  glBindBuffer(GL_ARRAY_BUFFER, mInstanceVbo);
  const size_t base = static_cast<size_t>(firstInstance) * 64;
  for (int i = 0; i < 4; ++i)
    glVertexAttribPointer(static_cast<GLuint>(4 + i), 4, GL_FLOAT, GL_FALSE, 64,
                          reinterpret_cast<void*>(base + static_cast<size_t>(i) * 16));
}

// --- Camera pass -----------------------------------------------------------------------------------------

void GLRenderSystem::SetupPass(Camera& cam, int vpW, int vpH) {
  // A new stamp makes each program take the new camera's values on its next use.
  ++mPassStamp;
  mView = cam.worldToCameraMatrix();
  mPassW = vpW, mPassH = vpH;
  if (cam.aspect() <= 0 || vpW <= 0 || vpH <= 0) return;
  mProj = cam.projectionMatrix();
  mViewProj = mProj * mView;
  mFrustum.FromMatrix(mViewProj);
  const Transform& t = cam.transform();
  mCamPos = t.position();
  mCamForward = t.forward();
  mCamRight = t.right();
  mCamUp = t.up();

  // The sun: the chosen one, else the brightest directional light.
  mSun = RenderSettings::sun();
  // A chosen sun that is switched off counts as none, and the search below then looks for a
  // replacement. On equal intensity, the first light in the list is kept.
  if (mSun && !mSun->isActiveAndEnabled()) mSun = nullptr;
  if (!mSun)
    for (Light* l : Light::allLights())
      if (l->type() == LightType::Directional && (!mSun || l->intensity() > mSun->intensity())) mSun = l;
  if (mSun && (mSun->cullingMask() & cam.cullingMask())) {
    Vector3 f = mSun->transform().forward();
    // Points from the scene toward the sun, the opposite of the way the light shines.
    mSunDir = -f;
    Color c = mSun->color() * mSun->intensity();
    mSunColor = {c.r, c.g, c.b};
  } else {
    mSunDir = {0, 1, 0};
    // Without a sun for this camera, lit shaders still get a direction of unit length and a black
    // colour, so the sun adds nothing and no extra variant is needed.
    mSunColor = {0, 0, 0};
  }

  // Point lights: the nearest few.
  mPointLights.clear();
  for (Light* l : Light::allLights())
    if (l->type() == LightType::Point && l->range() > 0)
      mPointLights.emplace_back((l->transform().position() - mCamPos).sqrMagnitude(), l);
  std::sort(mPointLights.begin(), mPointLights.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The smallest of the lights found, the quality setting and the arrays' room for eight. Sorting
  // by squared distance gives the same order as by distance and saves the roots.
  mPointCount = std::min({static_cast<int>(mPointLights.size()), QualitySettings::pixelLightCount(), 8});
  for (int i = 0; i < mPointCount; ++i) {
    Light* l = mPointLights[static_cast<size_t>(i)].second;
    Vector3 p = l->transform().position();
    Color c = l->color() * l->intensity();
    mPointPos[i * 4] = p.x, mPointPos[i * 4 + 1] = p.y, mPointPos[i * 4 + 2] = p.z, mPointPos[i * 4 + 3] = l->range();
    mPointColor[i * 3] = c.r, mPointColor[i * 3 + 1] = c.g, mPointColor[i * 3 + 2] = c.b;
  }
}

// Builds the two draw lists and their instance data for a camera. It needs mFrustum and mCamPos
// from SetupPass, and the lists have to be sorted before instances are numbered.
void GLRenderSystem::Gather(Camera& cam) {
  mOpaque.clear();
  mTransparent.clear();
  const uint32_t mask = cam.cullingMask();
  for (Renderer* r : RenderRegistry::renderers().items()) {
    const int layer = r->gameObject().layer();
    if (!(mask & (1u << layer))) continue;
    const auto& mats = r->sharedMaterials();
    if (mats.empty()) continue;
    if (r->shadowCastingMode() == ShadowCastingMode::ShadowsOnly) continue;
    Bounds b = r->bounds();
    if (!mFrustum.Intersects(b)) continue;
    r->MarkVisible(mFrame);
    ++mStats.visibleRenderers;
    // The squared distance to the centre of the bounds; it serves only for ordering, where the
    // square makes no difference.
    float dist = (b.center - mCamPos).sqrMagnitude();
    if (r->kind() == RendererKind::Mesh) {
      Mesh* mesh = static_cast<MeshRenderer*>(r)->drawnMesh();
      if (!mesh || mesh->vertexCount() == 0) continue;
      GLMesh* gm = MeshFor(*mesh);
      const Matrix4x4* model = &r->transform().localToWorldMatrix();
      const Matrix4x4& mm = *model;
      // The determinant of the matrix's 3x3 part by expansion along the first row. A scale of (-1,
      // 1, 1) gives -1: the mesh is mirrored and its triangles wind the other way on the screen.
      const bool mirrored = mm(0, 0) * (mm(1, 1) * mm(2, 2) - mm(1, 2) * mm(2, 1)) -
                                mm(0, 1) * (mm(1, 0) * mm(2, 2) - mm(1, 2) * mm(2, 0)) +
                                mm(0, 2) * (mm(1, 0) * mm(2, 1) - mm(1, 1) * mm(2, 0)) <
                            0;
      for (int s = 0; s < static_cast<int>(gm->subs.size()); ++s) {
        // Submeshes beyond the last material share that one: with two materials, four submeshes
        // use 0, 1, 1 and 1.
        Material* m = mats[std::min(static_cast<size_t>(s), mats.size() - 1)].get();
        if (!m || gm->subs[static_cast<size_t>(s)].count == 0) continue;
        // From the top: 12 bits of queue, 5 of shader, 19 of material, 1 for mirrored, 19 of mesh,
        // 1 for receiving shadows and 7 of submesh, 64 in all. Uids 1 and 524289 share their low
        // 19 bits and so sort together; DrawOpaque compares the full ids, so the cost is shorter
        // runs and not a wrong picture.
        uint64_t key = (static_cast<uint64_t>(std::clamp(m->renderQueue(), 0, 4095)) << 52) |
                       (static_cast<uint64_t>(m->shader()->index() & 31) << 47) | ((m->uid() & 0x7ffffu) << 28) |
                       (static_cast<uint64_t>(mirrored) << 27) | ((mesh->uid() & 0x7ffffu) << 8) |
                       (static_cast<uint64_t>(r->receiveShadows()) << 7) | static_cast<uint64_t>(s & 127);
        DrawItem it{key, m->renderQueue(), m->shader()->index(), m->uid(), mesh->uid(), s, dist, r, m, gm, model,
                    0,   mirrored};
        (m->renderQueue() >= RenderQueue::AlphaTest + 50 || m->shader()->blend() != BlendMode::Opaque ? mTransparent
                                                                                                      : mOpaque)
            .push_back(it);
      }
    } else {
      Material* m = mats[0].get();
      // Lines, trails and particles take the first material alone and go to the transparent list,
      // whatever their queue. Their null gm sends them to DrawDynamic.
      if (!m) continue;
      mTransparent.push_back(
          {0, m->renderQueue(), m->shader()->index(), m->uid(), 0, 0, dist, r, m, nullptr, nullptr, 0, true});
    }
  }
  // Opaque: by queue, shader, material and mesh, so that runs of equal pairs become one instanced call.
  // Within a run, near to far: the depth test then spares the shading of what lies behind.
  std::sort(mOpaque.begin(), mOpaque.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.key != b.key ? a.key < b.key : a.dist < b.dist; });
  // Transparent: by queue, then far to near.
  std::stable_sort(mTransparent.begin(), mTransparent.end(), [](const DrawItem& a, const DrawItem& b) {
    // The sort is stable, so submeshes of one renderer, which share a distance, keep the order in
    // which they were gathered.
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.dist > b.dist;
  });
  // Instance data for the opaque list (and the transparent meshes, drawn one at a time).
  mInstanceData.clear();
  uint32_t n = 0;
  for (auto* list : {&mOpaque, &mTransparent})
    for (DrawItem& it : *list) {
      if (!it.model) continue;
      // Numbered in sorted order, so a run of equal items has its matrices side by side and
      // DrawOpaque can draw it from the first item's instance and a count. Dynamic items have no
      // matrix and take no number.
      it.instance = n++;
      mInstanceData.insert(mInstanceData.end(), it.model->m, it.model->m + 16);
    }
  // A still view of a still field sends the same matrices every frame: upload only what changed.
  size_t bytes = mInstanceData.size() * sizeof(float);
  if (mInstanceData.size() == mInstanceUploaded.size() &&
      (bytes == 0 || std::memcmp(mInstanceData.data(), mInstanceUploaded.data(), bytes) == 0))
    return;
  // Kept as the record of what the buffer holds. It has to change together with the upload below,
  // or the comparison above would skip one that is needed.
  mInstanceUploaded = mInstanceData;
  glBindBuffer(GL_ARRAY_BUFFER, mInstanceVbo);
  if (bytes > mInstanceCapacity) mInstanceCapacity = std::max(bytes, mInstanceCapacity * 2);
  // Orphaned, so a frame still being drawn keeps its copy.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mInstanceCapacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mInstanceData.data());
}

// Brings the shadow map up to date for this camera and sets what shaders need to read it. It uses
// the camera and sun values from SetupPass. mShadowOn stays false on an early return, which makes
// ProgramFor pick variants without shadows.
void GLRenderSystem::RenderShadowMap(Camera& cam) {
  mShadowOn = false;
  if (!mSun || mSun->shadows() == LightShadows::None || QualitySettings::shadows() == ShadowQuality::Disable ||
      mSun->intensity() <= 0 || QualitySettings::shadowDistance() <= 0 || cam.orthographic())
    return;
  const int res = QualitySettings::shadowResolution();
  ShadowCache& sc = mShadowCache;
  if (!mShadowFbo || mShadowSize != res) {
    // Two maps of the same size: moving the map along with the view copies what still shows from one to the
    // other, so only the strip newly in view is drawn.
    for (int i = 0; i < 2; ++i) {
      GLuint& tex = i == 0 ? mShadowTex : mShadowTexSpare;
      GLuint& fbo = i == 0 ? mShadowFbo : mShadowFboSpare;
      if (!tex) glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      if (!fbo) glGenFramebuffers(1, &fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
      // The framebuffer has depth and no colour, and OpenGL 3.3 counts it as complete only when no
      // colour buffer is chosen for drawing or reading.
      glDrawBuffer(GL_NONE);
      glReadBuffer(GL_NONE);
    }
    mShadowSize = res;
    mShadowSampling = 0;
    // New storage has undefined contents, so the tiles recorded for the old maps no longer hold;
    // the sampling mode is reset above because the textures were given default filters again.
    sc.valid = false;
  }

  // The slice of the view within the shadow distance, wrapped in a sphere so the map does not swim as the
  // camera turns. The map covers a third more than that, on a grid of tiles in the light's frame. It is
  // kept between frames: while the sun has turned by less than a quarter of a degree, only the tiles whose
  // casters changed (spawned, recycled, moved) are drawn again; when the view nears the map's edge, the map
  // moves by whole tiles and keeps what it already holds. A whole map is drawn only when the sun has turned
  // that far (so its steady turning is coalesced into one map every few dozen frames) or the view jumps.
  float nearD = cam.nearClipPlane(), farD = std::min(cam.farClipPlane(), QualitySettings::shadowDistance());
  float tanY = std::tan(cam.fieldOfView() * 0.5f * Mathf::Deg2Rad), tanX = tanY * cam.aspect();
  // The sphere sits halfway between the planes, and its radius is the distance to the farthest
  // corner. With near 1, far 101, a 90 degree field of view and a square picture, the far corners
  // are 101 across, 101 up and 50 ahead of the centre, so need is about 151.3.
  float mid = (nearD + farD) * 0.5f;
  Vector3 centre = mCamPos + mCamForward * mid;
  float need = 0;
  for (float d : {nearD, farD})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) {
        Vector3 corner = mCamPos + mCamForward * d + mCamRight * (sx * tanX * d) + mCamUp * (sy * tanY * d);
        need = std::max(need, (corner - centre).magnitude());
      }
  constexpr float kSunStep = 0.25f;  // degrees
  constexpr float kExtraDepth = 3000.0f;
  Quaternion lr = mSun->transform().rotation();
  bool sameLight = sc.valid && sc.light == mSun && sc.res == res && Quaternion::Angle(sc.rotation, lr) < kSunStep;
  // The old rotation is kept while the sun has turned less than the step, since tiles drawn under
  // different rotations would not fit together in one map.
  if (!sameLight) sc.rotation = lr;
  Matrix4x4 toLight = Matrix4x4::TRS({}, sc.rotation, {1, 1, 1}).inverse();
  Vector3 c = toLight.MultiplyPoint3x4(centre);
  // A view that widens or narrows (field of view, clipping planes) needs a map of another size.
  const float wanted = std::ceil(need * 1.33f / 16.0f) * 16.0f;
  // The margins keep a small change of view from forcing a whole map. A need of 151.3 gives a
  // wanted radius of 208; the map is then kept for wanted sizes from 160 to 224, and remade at 240
  // or 144.
  bool full = !sameLight || wanted > sc.radius * 1.1f || wanted < sc.radius / 1.3f;
  int shiftX = 0, shiftY = 0;
  if (full) {
    sc.radius = wanted;
    // Rounding the radius to multiples of 16 makes a tile a whole number of units: a radius of 208
    // gives 26.
    sc.tile = 2 * sc.radius / kShadowTiles;
    // Placed on the tile grid so that a later move by whole tiles lands texel on texel. With a
    // tile of 26, a centre at 100 goes to 104. Depth is not rounded, as the map does not move
    // along it by tiles.
    sc.centre = {std::round(c.x / sc.tile) * sc.tile, std::round(c.y / sc.tile) * sc.tile, c.z};
  } else {
    // Casters up to kExtraDepth toward the sun still shade the slice (a low sun throws long shadows), so the
    // view may go that much further toward the sun before the depth range must move.
    const bool depthOk = c.z + need <= sc.centre.z + sc.radius && c.z - need >= sc.centre.z - sc.radius - kExtraDepth * 0.5f;
    const bool inside = std::fabs(c.x - sc.centre.x) + need <= sc.radius && std::fabs(c.y - sc.centre.y) + need <= sc.radius;
    if (!depthOk) {
      // A new depth range changes what the stored depths mean, so nothing in the old map can be
      // carried over.
      full = true;
      sc.centre = {std::round(c.x / sc.tile) * sc.tile, std::round(c.y / sc.tile) * sc.tile, c.z};
    } else if (!inside) {
      // The nearest whole number of tiles: with a tile of 26, a view at 160 and the map at 104,
      // the shift is 2 and the centre becomes 156. At most half a tile is left over, a sixteenth
      // of the radius, and need is at most 0.83 of the radius here, so the slice fits again.
      shiftX = static_cast<int>(std::lround((c.x - sc.centre.x) / sc.tile));
      shiftY = static_cast<int>(std::lround((c.y - sc.centre.y) / sc.tile));
      sc.centre.x += static_cast<float>(shiftX) * sc.tile;
      sc.centre.y += static_cast<float>(shiftY) * sc.tile;
      if (std::abs(shiftX) >= kShadowTiles || std::abs(shiftY) >= kShadowTiles) full = true;
    }
  }
  const float radius = sc.radius;
  // The light looks along its positive z, so the sun's side is negative. The range reaches
  // kExtraDepth further that way to catch casters that stand well outside the view but throw
  // shadows into it.
  const float behind = radius + kExtraDepth;
  Matrix4x4 view = Matrix4x4::Translate(-sc.centre) * toLight;
  Matrix4x4 proj = Matrix4x4::Ortho(-radius, radius, -radius, radius, -behind, radius);
  Matrix4x4 lightVP = proj * view;
  Frustum lf;
  lf.FromMatrix(lightVP);

  // The casters in the map, each with the tiles its bounds cover and a hash of what it draws there.
  mCasters.clear();
  mCasterTiles.clear();
  std::array<uint64_t, kShadowTiles * kShadowTiles> tileHash{};
  const float toTile = static_cast<float>(kShadowTiles) / (2 * radius);
  for (Renderer* r : RenderRegistry::renderers().items()) {
    if (r->kind() != RendererKind::Mesh || !r->castShadows()) continue;
    if (!(mSun->cullingMask() & (1u << r->gameObject().layer()))) continue;
    const auto& mats = r->sharedMaterials();
    // The first material decides for the whole mesh, because the pass draws its submeshes
    // together.
    if (mats.empty() || !mats[0] || !mats[0]->shader()->castsShadows()) continue;
    const Bounds b = r->bounds();
    if (!lf.Intersects(b)) continue;
    Mesh* mesh = static_cast<MeshRenderer*>(r)->drawnMesh();
    if (!mesh || mesh->vertexCount() == 0) continue;
    // May upload the mesh, which brings its version up to date before the hash below reads it.
    GLMesh* gm = MeshFor(*mesh);
    const Matrix4x4& mm = r->transform().localToWorldMatrix();
    bool twoSided = r->shadowCastingMode() == ShadowCastingMode::TwoSided ||
                    mm(0, 0) * (mm(1, 1) * mm(2, 2) - mm(1, 2) * mm(2, 1)) -
                            mm(0, 1) * (mm(1, 0) * mm(2, 2) - mm(1, 2) * mm(2, 0)) +
                            mm(0, 2) * (mm(1, 0) * mm(2, 1) - mm(1, 1) * mm(2, 0)) <
                        0;
    // The key puts single-sided casters before two-sided ones and groups each by mesh. With the
    // flag in the top bit, culling changes at most once within a rectangle.
    mCasters.push_back({(static_cast<uint64_t>(twoSided) << 63) | mesh->uid(), 0, 0, 0, mesh->uid(), 0, 0, r, nullptr,
                        gm, &r->transform().localToWorldMatrix(), 0, twoSided});
    // The bounds in the map's frame: the centre moved, the extents through the rotation's absolute values.
    const Vector3 lc = view.MultiplyPoint3x4(b.center);
    float ex = 0, ey = 0;
    for (int k = 0; k < 3; ++k) {
      const float e = k == 0 ? b.extents.x : k == 1 ? b.extents.y : b.extents.z;
      ex += std::fabs(view(0, k)) * e;
      ey += std::fabs(view(1, k)) * e;
    }
    auto tileOf = [&](float v) {
      // Clamped because bounds can reach past the map's edge. With a radius of 208, the value 0
      // falls in tile 8, while 300 would be tile 19 and becomes 15.
      return std::clamp(static_cast<int>(std::floor((v + radius) * toTile)), 0, kShadowTiles - 1);
    };
    CasterTiles ct{tileOf(lc.x - ex), tileOf(lc.y - ey), tileOf(lc.x + ex), tileOf(lc.y + ey)};
    mCasterTiles.push_back(ct);
    // Mixes the renderer's identity, its transform's change stamp, the mesh with its sidedness and
    // the mesh's version, so moving, replacing or editing a caster changes its hash. The map's
    // position is left out on purpose: hashes carried along by a shift can still be compared with
    // new ones.
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r)), static_cast<uint64_t>(r->transform().changeStamp()),
                       mCasters.back().key, static_cast<uint64_t>(gm->version)})
      h = (h ^ v) * 1099511628211ull;
    // Summed, so that the order in which the casters come does not matter.
    for (int ty = ct.y0; ty <= ct.y1; ++ty)
      for (int tx = ct.x0; tx <= ct.x1; ++tx) tileHash[static_cast<size_t>(ty * kShadowTiles + tx)] += h;
  }
  mStats.shadowCasters += static_cast<int>(mCasters.size());
  mShadowMatrix = BiasMatrix() * lightVP;
  float dist = QualitySettings::shadowDistance();
  // The fade over the last 15 per cent of the shadow distance as a line in the view depth: slope, offset.
  mShadowParams = {mSun->shadowStrength(), 1.0f / static_cast<float>(res), 1.0f / (dist * 0.15f), -0.85f / 0.15f};
  // One and a half texels in world units. A radius of 208 on a map of 2048 makes a texel about 0.2
  // units wide and the offset about 0.3.
  mShadowOffset = 1.5f * 2.0f * radius / static_cast<float>(res);
  mShadowMode = mSun->shadows() == LightShadows::Soft && QualitySettings::shadows() == ShadowQuality::All ? 2 : 1;
  // Set before the return for an unchanged map, which is still there to be sampled.
  mShadowOn = true;
  // Soft shadows filter their taps in the sampler; hard ones fetch the nearest texel and compare it in the
  // shader, which under a software renderer costs far less than its depth-compare sampling.
  if (mShadowSampling != mShadowMode) {
    const GLint filter = mShadowMode == 2 ? GL_LINEAR : GL_NEAREST;
    for (GLuint tex : {mShadowTex, mShadowTexSpare}) {
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, mShadowMode == 2 ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    }
    mShadowSampling = mShadowMode;
  }

  // The map moved by whole tiles: what both places show is copied across, the rest is drawn afresh.
  const int tilePx = res / kShadowTiles;
  if (!full && (shiftX || shiftY)) {
    const int dx = shiftX * tilePx, dy = shiftY * tilePx;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mShadowFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mShadowFboSpare);
    // The part of the old map that still shows after the move. With a map of 2048 and a shift of
    // two tiles to the right, columns 256 to 2048 are copied to 0 to 1792, and tiles 14 and 15 are
    // left to be drawn. Source and target are two textures because GL does not define a blit that
    // overlaps itself.
    const int sx0 = std::max(0, dx), sx1 = std::min(res, res + dx), sy0 = std::max(0, dy), sy1 = std::min(res, res + dy);
    glBlitFramebuffer(sx0, sy0, sx1, sy1, sx0 - dx, sy0 - dy, sx1 - dx, sy1 - dy, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    std::swap(mShadowTex, mShadowTexSpare);
    std::swap(mShadowFbo, mShadowFboSpare);
    std::array<uint64_t, kShadowTiles * kShadowTiles> moved{};
    std::array<bool, kShadowTiles * kShadowTiles> known{};
    for (int ty = 0; ty < kShadowTiles; ++ty)
      for (int tx = 0; tx < kShadowTiles; ++tx) {
        // A tile of the moved map showed at its index plus the shift before. Tiles that come from
        // outside the old map stay unknown, which makes them dirty below.
        const int ox = tx + shiftX, oy = ty + shiftY;
        if (ox < 0 || oy < 0 || ox >= kShadowTiles || oy >= kShadowTiles) continue;
        const size_t from = static_cast<size_t>(oy * kShadowTiles + ox), to = static_cast<size_t>(ty * kShadowTiles + tx);
        moved[to] = sc.tileHash[from];
        known[to] = sc.tileKnown[from];
      }
    sc.tileHash = moved;
    sc.tileKnown = known;
  }
  std::array<bool, kShadowTiles * kShadowTiles> dirty{};
  int dirtyCount = 0;
  for (size_t t = 0; t < dirty.size(); ++t) {
    dirty[t] = full || !sc.tileKnown[t] || sc.tileHash[t] != tileHash[t];
    dirtyCount += dirty[t];
  }
  // The common case of a still scene: the map is current, and this camera's shadow work ends
  // without drawing.
  if (dirtyCount == 0) return;
  if (full) ++mStats.shadowMapsDrawn;
  mStats.shadowTilesDrawn += dirtyCount;
  sc.valid = true;
  sc.light = mSun;
  sc.res = res;
  sc.tileHash = tileHash;
  // True ahead of the drawing: a tile is either clean already or in one of the rectangles drawn
  // before the method returns.
  sc.tileKnown.fill(true);

  // The dirty tiles as few rectangles: runs along each row, and a run joins the one below it when both span
  // the same tiles.
  mShadowRects.clear();
  for (int ty = 0; ty < kShadowTiles; ++ty)
    for (int tx = 0; tx < kShadowTiles;) {
      if (!dirty[static_cast<size_t>(ty * kShadowTiles + tx)]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end + 1 < kShadowTiles && dirty[static_cast<size_t>(ty * kShadowTiles + end + 1)]) ++end;
      bool joined = false;
      // Dirty tiles 3 to 5 in rows 2 and 3 become one rectangle. If row 3 had only 3 and 4 dirty,
      // it would start its own, so rectangles do not overlap and a tile is cleared once.
      for (ShadowRect& r : mShadowRects)
        if (r.x0 == tx && r.x1 == end && r.y1 == ty - 1) {
          r.y1 = ty;
          joined = true;
          break;
        }
      if (!joined) mShadowRects.push_back({tx, ty, end, ty, 0, 0});
      tx = end + 1;
    }
  // Each rectangle's casters by mesh, so that equal meshes make one instanced call, one rectangle after
  // another in the instance data.
  mCasterOrder.resize(mCasters.size());
  // An index list is sorted instead of mCasters itself, whose order has to keep matching
  // mCasterTiles.
  for (size_t i = 0; i < mCasterOrder.size(); ++i) mCasterOrder[i] = static_cast<uint32_t>(i);
  std::sort(mCasterOrder.begin(), mCasterOrder.end(),
            [this](uint32_t a, uint32_t b) { return mCasters[a].key < mCasters[b].key; });
  mShadowInstanceData.clear();
  uint32_t instances = 0;
  mShadowDraws.clear();
  for (ShadowRect& rect : mShadowRects) {
    rect.firstDraw = static_cast<uint32_t>(mShadowDraws.size());
    for (uint32_t i : mCasterOrder) {
      const CasterTiles& ct = mCasterTiles[i];
      // A caster that covers several rectangles is drawn in each one, with its matrix repeated in
      // the instance data, because the scissor admits one rectangle at a time.
      if (ct.x1 < rect.x0 || ct.x0 > rect.x1 || ct.y1 < rect.y0 || ct.y0 > rect.y1) continue;
      const DrawItem& it = mCasters[i];
      // Joins a run only if this rectangle already has a draw; the last draw of the previous
      // rectangle belongs to another scissor area, even if its mesh is the same.
      if (mShadowDraws.size() > rect.firstDraw) {
        ShadowDraw& last = mShadowDraws.back();
        const DrawItem& prev = mCasters[last.caster];
        if (prev.mesh == it.mesh && prev.twoSided == it.twoSided) {
          ++last.count;
          mShadowInstanceData.insert(mShadowInstanceData.end(), it.model->m, it.model->m + 16);
          ++instances;
          continue;
        }
      }
      mShadowDraws.push_back({i, instances, 1});
      mShadowInstanceData.insert(mShadowInstanceData.end(), it.model->m, it.model->m + 16);
      ++instances;
    }
    rect.drawCount = static_cast<uint32_t>(mShadowDraws.size()) - rect.firstDraw;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, mShadowFbo);
  glViewport(0, 0, res, res);
  // Clearing depth obeys the depth mask, so writing has to be on before the clears below. The
  // scissor limits both clear and draws to the dirty tiles and leaves the others as they were.
  glDepthMask(GL_TRUE);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths a little away from the light, more on steep faces, so that lit
  // surfaces do not shadow themselves.
  glPolygonOffset(2.0f, 4.0f);
  SetBlend(BlendMode::Opaque);
  // Bound directly and not through UseProgram, which would send the camera's matrix to the uniform
  // that has to hold the light's here.
  glUseProgram(mDepth.id);
  mBoundProgram = mDepth.id;
  glUniformMatrix4fv(mDepth.viewProj, 1, GL_FALSE, lightVP.m);
  glBindBuffer(GL_ARRAY_BUFFER, mShadowInstanceVbo);
  size_t bytes = mShadowInstanceData.size() * sizeof(float);
  if (bytes > mShadowInstanceCapacity) mShadowInstanceCapacity = std::max(bytes, mShadowInstanceCapacity * 2);
  // Giving the buffer new storage lets the driver keep the old one for draws still in progress
  // instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mShadowInstanceCapacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mShadowInstanceData.data());
  bool culling = true;
  for (const ShadowRect& rect : mShadowRects) {
    glScissor(rect.x0 * tilePx, rect.y0 * tilePx, (rect.x1 - rect.x0 + 1) * tilePx, (rect.y1 - rect.y0 + 1) * tilePx);
    glClear(GL_DEPTH_BUFFER_BIT);
    for (uint32_t d = rect.firstDraw; d < rect.firstDraw + rect.drawCount; ++d) {
      const ShadowDraw& draw = mShadowDraws[d];
      const DrawItem& it = mCasters[draw.caster];
      // Equal values mean that the current state is the wrong one for this caster. Mirrored
      // casters are drawn without culling too, so winding needs no care in this pass.
      if (it.twoSided == culling) {
        culling = !it.twoSided;
        culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      }
      BindVao(it.gm->vao);
      glBindBuffer(GL_ARRAY_BUFFER, mShadowInstanceVbo);
      for (int k = 0; k < 4; ++k)
        glVertexAttribPointer(static_cast<GLuint>(4 + k), 4, GL_FLOAT, GL_FALSE, 64,
                              reinterpret_cast<void*>(static_cast<size_t>(draw.first) * 64 + static_cast<size_t>(k) * 16));
      // Depth does not depend on materials, so the submeshes' counts are added up and the whole
      // index buffer is drawn from its start.
      uint32_t count = 0;
      for (const auto& s : it.gm->subs) count += s.count;
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(draw.count));
      ++mStats.drawCalls;
      ++mStats.shadowDrawCalls;
    }
  }
  if (!culling) glEnable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws mOpaque in order, one instanced call for each run of items that agree in material, mesh,
// submesh, mirroring and shadow reception. It changes only the state that differs from the
// previous run and puts winding back at the end.
void GLRenderSystem::DrawOpaque() {
  SetBlend(BlendMode::Opaque);
  glDepthMask(GL_TRUE);
  bool culling = true;
  const Material* boundMat = nullptr;
  uint32_t boundMatVersion = 0;
  Program* bound = nullptr;
  for (size_t i = 0; i < mOpaque.size();) {
    const DrawItem& it = mOpaque[i];
    size_t j = i + 1;
    const bool receive = it.renderer->receiveShadows();
    while (j < mOpaque.size() && mOpaque[j].material == it.material && mOpaque[j].mesh == it.mesh &&
           mOpaque[j].sub == it.sub && mOpaque[j].twoSided == it.twoSided &&
           mOpaque[j].renderer->receiveShadows() == receive)
      ++j;
    Program& p = ProgramFor(it.shader, *it.mat, receive);
    if (&p != bound) {
      UseProgram(p);
      if (p.shadowMap >= 0) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p.shadowUnit));
        glBindTexture(GL_TEXTURE_2D, mShadowTex ? mShadowTex : 0);
        glActiveTexture(GL_TEXTURE0);
      }
      bound = &p;
      // Uniforms belong to the program, and texture units are shared between programs, so the
      // material is sent again after a change of program even if it is the same one.
      boundMat = nullptr;
    }
    if (it.mat != boundMat || it.mat->version() != boundMatVersion) {
      SetMaterial(p, *it.mat);
      boundMat = it.mat;
      boundMatVersion = it.mat->version();
    }
    if (it.twoSided == culling) {
      culling = !it.twoSided;
      // Mirrored meshes keep culling and have the meaning of front reversed instead, so their back
      // faces are still skipped.
      glFrontFace(culling ? GL_CW : GL_CCW);
    }
    BindVao(it.gm->vao);
    SetInstancePointer(*it.gm, it.instance);
    const GLMesh::Sub& s = it.gm->subs[static_cast<size_t>(it.sub)];
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(s.first) * 4), static_cast<GLsizei>(j - i));
    ++mStats.drawCalls;
    // A submesh of 36 indices drawn ten times counts as 12 * 10 = 120 triangles.
    mStats.triangles += static_cast<int64_t>(s.count / 3) * static_cast<int64_t>(j - i);
    i = j;
  }
  if (!culling) glFrontFace(GL_CW);
}

// Returns the program for the sky, or null when this camera draws none. RenderCamera asks it
// before clearing and DrawSky before drawing, so the colour is left uncleared only when a sky will
// follow.
Program* GLRenderSystem::SkyProgram(Camera& cam) {
  const auto& sky = RenderSettings::skybox();
  if (cam.clearFlags() != CameraClearFlags::Skybox || !sky || !sky->shader()) return nullptr;
  Program& p = ProgramFor(sky->shader()->index(), *sky);
  return p.invViewProj < 0 ? nullptr : &p;  // not a sky shader: the clear colour stands
}

void GLRenderSystem::DrawSky(Camera& cam) {
  Program* sp = SkyProgram(cam);
  if (!sp) return;
  Program& p = *sp;
  const auto& sky = RenderSettings::skybox();
  // Directions only: the sky stays put as the camera moves.
  Matrix4x4 viewRot = mView;
  viewRot(0, 3) = viewRot(1, 3) = viewRot(2, 3) = 0;
  Matrix4x4 saved = mViewProj;
  // The sky's matrix is put in mViewProj for a moment because UseProgram reads it from there. The
  // stamp goes up before, so that the program takes it, and again after, so that programs used
  // later in the pass get the real matrix back.
  mViewProj = mProj * viewRot;
  ++mPassStamp;
  UseProgram(p);
  SetMaterial(p, *sky);
  mViewProj = saved;
  ++mPassStamp;
  SetBlend(BlendMode::Opaque);
  // The sky is tested against the scene's depth but must not write its own, since transparent
  // geometry is tested against that depth afterwards.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  BindVao(mFullscreenVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++mStats.drawCalls;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

// Draws the opaque items within a projector's volume again, multiplying the projector's colour
// onto what is there. It reuses mOpaque and its instance data, so it has to run after Gather and
// DrawOpaque.
void GLRenderSystem::DrawProjectors() {
  const auto& projectors = Projector::allProjectors();
  if (projectors.empty()) return;
  SetBlend(BlendMode::Multiply);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pulls the repeated surfaces slightly toward the viewer, so that they pass the depth test
  // against themselves even where another shader rounds differently.
  glPolygonOffset(-1.0f, -2.0f);
  for (Projector* pr : projectors) {
    if (!pr->material()) continue;
    Matrix4x4 pvp = pr->projectionMatrix() * pr->worldToProjectorMatrix();
    Frustum pf;
    pf.FromMatrix(pvp);
    Program& p = ProgramFor(pr->material()->shader()->index(), *pr->material());
    UseProgram(p);
    SetMaterial(p, *pr->material());
    // Sent for each projector and not through the pass stamp, since two projectors can share one
    // program within a pass.
    glUniformMatrix4fv(p.projector, 1, GL_FALSE, pvp.m);
    for (const DrawItem& it : mOpaque) {
      if (pr->ignoreLayers() & (1u << it.renderer->gameObject().layer())) continue;
      if (!pf.Intersects(it.renderer->bounds())) continue;
      BindVao(it.gm->vao);
      SetInstancePointer(*it.gm, it.instance);
      const GLMesh::Sub& s = it.gm->subs[static_cast<size_t>(it.sub)];
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.count), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<size_t>(s.first) * 4), 1);
      ++mStats.drawCalls;
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  SetBlend(BlendMode::Opaque);
}

// Builds a line, trail or particle system as world-space triangles on the CPU and draws them in
// one call. It leaves blending and depth writing as the material needs them; DrawTransparent sets
// both again for its next mesh and restores them at its end.
void GLRenderSystem::DrawDynamic(const DrawItem& item, Camera& cam) {
  (void)cam;
  mDynVerts.clear();
  mDynIdx.clear();
  auto push = [&](Vector3 p, Vector2 uv, Color c) {
    Vertex v;
    v.p[0] = p.x, v.p[1] = p.y, v.p[2] = p.z;
    // The normal faces back along the view, so lit materials treat these shapes as facing the
    // camera.
    v.n[0] = -mCamForward.x, v.n[1] = -mCamForward.y, v.n[2] = -mCamForward.z;
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    Color32 c32 = Color32::FromColor(c);
    v.c[0] = c32.r, v.c[1] = c32.g, v.c[2] = c32.b, v.c[3] = c32.a;
    mDynVerts.push_back(v);
  };
  // A strip through points, each side offset across the view.
  auto strip = [&](const std::vector<Vector3>& pts, float w0, float w1, Color c0, Color c1) {
    size_t n = pts.size();
    // A single point has no direction, and the division by n - 1 below would be by zero.
    if (n < 2) return;
    for (size_t i = 0; i < n; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(n - 1);
      // The direction runs from the previous point to the next one, and at the ends from or to the
      // point itself, which turns corners evenly. Crossed with the direction to the camera, it
      // gives a side that keeps the strip facing the viewer.
      Vector3 tangent = (pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0]).normalized();
      Vector3 toCam = (mCamPos - pts[i]).normalized();
      // The width is halved because it is laid off to both sides: from 1 at the start to 0 at the
      // end, the middle point has a width of 0.5 and moves 0.25 each way.
      Vector3 side = Vector3::Cross(tangent, toCam).normalized() * (Mathf::Lerp(w0, w1, t) * 0.5f);
      Color c = Color::Lerp(c0, c1, t);
      push(pts[i] - side, {t, 0}, c);
      push(pts[i] + side, {t, 1}, c);
      if (i + 1 < n) {
        uint32_t b = static_cast<uint32_t>(i * 2);
        // Two triangles between this point's pair of vertices and the next: three points give six
        // vertices and twelve indices.
        for (uint32_t k : {b, b + 1, b + 3, b, b + 3, b + 2}) mDynIdx.push_back(k);
      }
    }
  };
  Renderer* r = item.renderer;
  if (r->kind() == RendererKind::Line) {
    auto* lr = static_cast<LineRenderer*>(r);
    lr->WorldPoints(mLinePoints);
    strip(mLinePoints, lr->startWidth(), lr->endWidth(), lr->startColor(), lr->endColor());
  } else if (r->kind() == RendererKind::Trail) {
    auto* tr = static_cast<TrailRenderer*>(r);
    mLinePoints.clear();
    // Newest first, so widths and colours run from the object backwards.
    for (auto it = tr->points().rbegin(); it != tr->points().rend(); ++it) mLinePoints.push_back(it->position);
    strip(mLinePoints, tr->startWidth(), tr->endWidth(), tr->startColor(), tr->endColor());
  } else if (r->kind() == RendererKind::Particles) {
    auto* ps = static_cast<ParticleSystem*>(r);
    const bool local = ps->simulationSpace == ParticleSystemSimulationSpace::Local;
    const Matrix4x4& m = ps->transform().localToWorldMatrix();
    for (const Particle& pt : ps->particles()) {
      // Runs from 0 at birth to 1 at the end: with a lifetime of 2 and 0.5 remaining, it is 0.75.
      // A size of 4 shrinking to 0 is then 1, and half of that, 0.5, is the distance from the
      // centre to a side.
      float age = 1.0f - pt.remaining / pt.lifetime;
      float size = pt.size * Mathf::Lerp(1.0f, ps->sizeOverLifetimeEnd, age) * 0.5f;
      Color c = pt.color * Color::Lerp(Color::white(), ps->colorOverLifetimeEnd, age);
      Vector3 p = local ? m.MultiplyPoint3x4(pt.position) : pt.position;
      float a = pt.rotation * Mathf::Deg2Rad, ca = std::cos(a), sa = std::sin(a);
      // The camera's right and up axes turned by the particle's angle, so the square stays flat to
      // the view and spins within it.
      Vector3 rx = (mCamRight * ca + mCamUp * sa) * size, ry = (mCamUp * ca - mCamRight * sa) * size;
      uint32_t b = static_cast<uint32_t>(mDynVerts.size());
      push(p - rx - ry, {0, 0}, c);
      push(p + rx - ry, {1, 0}, c);
      push(p + rx + ry, {1, 1}, c);
      push(p - rx + ry, {0, 1}, c);
      for (uint32_t k : {b, b + 3, b + 2, b, b + 2, b + 1}) mDynIdx.push_back(k);
    }
  }
  // Leaves before the GL state is touched, so an empty system costs no program change and no
  // upload.
  if (mDynIdx.empty()) return;
  Program& p = ProgramFor(item.shader, *item.mat);
  UseProgram(p);
  SetMaterial(p, *item.mat);
  SetBlend(item.mat->shader()->blend());
  glDepthMask(item.mat->shader()->zWrite() ? GL_TRUE : GL_FALSE);
  glDisable(GL_CULL_FACE);
  BindVao(mDynVao);
  // Dynamic geometry is already in world space: a constant identity matrix stands in for the instance data.
  for (int k = 0; k < 4; ++k) {
    glDisableVertexAttribArray(static_cast<GLuint>(4 + k));
    float col[4] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, k == 3 ? 1.0f : 0.0f};
    glVertexAttrib4fv(static_cast<GLuint>(4 + k), col);
  }
  glBindBuffer(GL_ARRAY_BUFFER, mDynVbo);
  size_t vb = mDynVerts.size() * sizeof(Vertex), ib = mDynIdx.size() * sizeof(uint32_t);
  // Doubling keeps reallocations rare while a system grows: with a capacity of 40000 bytes, a need
  // of 50000 raises it to 80000. The data is uploaded after the whole buffer has been given new
  // storage.
  if (vb > mDynVboCap) mDynVboCap = std::max(vb, mDynVboCap * 2);
  if (ib > mDynIboCap) mDynIboCap = std::max(ib, mDynIboCap * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mDynVboCap), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), mDynVerts.data());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mDynIboCap), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), mDynIdx.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mDynIdx.size()), GL_UNSIGNED_INT, nullptr);
  ++mStats.drawCalls;
  glEnable(GL_CULL_FACE);
}

// A mesh of many triangles a few pixels across on the screen (a pickup's glow far ahead): a software
// rasteriser pays for every triangle it is given, though nearly all of them fall between pixel centres and
// draw nothing. Those are left out; the rest are drawn as they are, in their order, so the picture is the
// same. Fills mCoverIdx; false when the mesh is not such a case (then it is drawn whole).
bool GLRenderSystem::GatherCoveringTriangles(const DrawItem& it) {
  constexpr uint32_t kMinTriangles = 64;
  constexpr float kMaxPixels = 24;      // across, on the screen
  constexpr float kMargin = 1.0f / 32;  // pixels: far above the rounding of the transform and the snapping
  const GLMesh::Sub& sub = it.gm->subs[static_cast<size_t>(it.sub)];
  // Multisampled pixels are covered at their samples (unknown: drawn whole); an orthographic view has no
  // depth to size by.
  if ((mPassSamples > 0 && mSampleCount != mPassSamples) || sub.count / 3 < kMinTriangles || mProj(3, 3) != 0 ||
      mPassW <= 0 || mPassH <= 0)
    return false;
  // The test below computes positions from the mesh and the matrices alone, so a shader that moves
  // its vertices elsewhere must be excluded here.
  if (!gl::PlacesVerticesAsTheMeshDoes(it.mat->shader()->name().c_str())) return false;
  const Bounds b = it.renderer->bounds();
  const float r = b.extents.magnitude(), d = Vector3::Dot(b.center - mCamPos, mCamForward);
  // Estimates the height on the screen of the sphere around the bounds, at its nearest depth. A
  // radius of 0.5 at depth 60.5, with a projection factor of 1.732 and 1080 lines, gives about
  // 15.6 pixels and is thinned; at depth 20.5, it is about 47 and drawn whole.
  if (d <= 2 * r || r / (d - r) * mProj(1, 1) * static_cast<float>(mPassH) > kMaxPixels) return false;
  const Mesh* mesh = static_cast<MeshRenderer*>(it.renderer)->drawnMesh();
  if (!mesh || it.sub >= mesh->subMeshCount()) return false;
  const std::vector<Vector3>& verts = mesh->vertices();
  const std::vector<uint32_t>& tris = mesh->GetTriangles(it.sub);
  // The index counts of the mesh and its GPU copy have to agree, or the gathered indices would
  // describe something other than what was uploaded.
  if (tris.size() != sub.count) return false;
  const Matrix4x4 mvp = mViewProj * *it.model;
  const float hw = 0.5f * static_cast<float>(mPassW), hh = 0.5f * static_cast<float>(mPassH);
  // Vertices are transformed once each before the loop over triangles, which share them. Clip z is
  // not computed, since the question is only where a triangle lies on the screen.
  mCoverScreen.resize(verts.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    const Vector3 p = verts[i];
    const float x = mvp(0, 0) * p.x + mvp(0, 1) * p.y + mvp(0, 2) * p.z + mvp(0, 3);
    const float y = mvp(1, 0) * p.x + mvp(1, 1) * p.y + mvp(1, 2) * p.z + mvp(1, 3);
    const float w = mvp(3, 0) * p.x + mvp(3, 1) * p.y + mvp(3, 2) * p.z + mvp(3, 3);
    // z = 0 marks a vertex at or behind the eye: its triangles are kept.
    mCoverScreen[i] = w > 1e-3f ? Vector3{(x / w + 1) * hw, (y / w + 1) * hh, 1} : Vector3{0, 0, 0};
  }
  // Some pixel centre (k + 0.5) within [lo, hi], or with multisampling some sample's place (k + its offset;
  // across and up apart, which keeps more than it must but never too few).
  const int samples = mPassSamples > 0 ? mSampleCount : 0;
  auto spans = [samples](float lo, float hi, const std::array<float, 8>& at) {
    // Between 3.6 and 4.4, there is no centre: floor(3.9) is 3 and ceil(3.1) is 4. Between 3.4 and
    // 3.6, both are 3, so the centre at 3.5 is inside.
    if (samples == 0) return std::floor(hi - 0.5f) >= std::ceil(lo - 0.5f);
    for (int i = 0; i < samples; ++i)
      if (std::floor(hi - at[static_cast<size_t>(i)]) >= std::ceil(lo - at[static_cast<size_t>(i)])) return true;
    return false;
  };
  mCoverIdx.clear();
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const uint32_t i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
    // An index past the vertices gives up on thinning. The list is then half filled, but the
    // caller ignores it when the answer is false.
    if (i0 >= verts.size() || i1 >= verts.size() || i2 >= verts.size()) return false;
    const Vector3 a = mCoverScreen[i0], c = mCoverScreen[i1], e = mCoverScreen[i2];
    // A triangle is kept if its bounding box holds a sample place both across and up. The box is
    // larger than the triangle, so some that draw nothing stay in, which costs time but does not
    // change the picture.
    const bool keep = a.z == 0 || c.z == 0 || e.z == 0 ||
                      (spans(std::min({a.x, c.x, e.x}) - kMargin, std::max({a.x, c.x, e.x}) + kMargin, mSampleX) &&
                       spans(std::min({a.y, c.y, e.y}) - kMargin, std::max({a.y, c.y, e.y}) + kMargin, mSampleY));
    if (keep) mCoverIdx.insert(mCoverIdx.end(), {i0, i1, i2});
  }
  return true;
}

// Draws mTransparent in its sorted order, one item at a time: blending depends on the order, so
// equal items are not joined as the opaque ones are.
void GLRenderSystem::DrawTransparent(Camera& cam) {
  for (const DrawItem& it : mTransparent) {
    if (!it.gm) {
      DrawDynamic(it, cam);
      continue;
    }
    Program& p = ProgramFor(it.shader, *it.mat, it.renderer->receiveShadows());
    UseProgram(p);
    if (p.shadowMap >= 0) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p.shadowUnit));
      glBindTexture(GL_TEXTURE_2D, mShadowTex);
      glActiveTexture(GL_TEXTURE0);
    }
    SetMaterial(p, *it.mat);
    SetBlend(it.mat->shader()->blend());
    glDepthMask(it.mat->shader()->zWrite() ? GL_TRUE : GL_FALSE);
    if (it.twoSided) glFrontFace(GL_CCW);
    BindVao(it.gm->vao);
    SetInstancePointer(*it.gm, it.instance);
    const GLMesh::Sub& s = it.gm->subs[static_cast<size_t>(it.sub)];
    if (GatherCoveringTriangles(it)) {
      // True with an empty list means that no triangle reaches a sample, so the mesh is skipped
      // altogether.
      if (!mCoverIdx.empty()) {
        // Through the mesh's own vertex array with the gathered indices, then its own indices back.
        const size_t bytes = mCoverIdx.size() * sizeof(uint32_t);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mCoverIbo);
        if (bytes > mCoverIboCap) mCoverIboCap = std::max(bytes, mCoverIboCap * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mCoverIboCap), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mCoverIdx.data());
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mCoverIdx.size()), GL_UNSIGNED_INT, nullptr, 1);
        // The binding is part of the mesh's vertex array, which the shadow and opaque passes use
        // as well; without this, they would draw from the gathered indices.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, it.gm->ibo);
        ++mStats.drawCalls;
        mStats.triangles += static_cast<int64_t>(mCoverIdx.size() / 3);
      }
    } else {
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.count), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<size_t>(s.first) * 4), 1);
      ++mStats.drawCalls;
      mStats.triangles += static_cast<int64_t>(s.count / 3);
    }
    if (it.twoSided) glFrontFace(GL_CW);
  }
  // Depth writing has to be back on before the next clear, which obeys the mask.
  glDepthMask(GL_TRUE);
  SetBlend(BlendMode::Opaque);
}

// Draws the screen triangle with a texture on unit 0. The caller has to bind the target, set the
// viewport and the pass's own uniforms, and switch off depth testing and culling. UseProgram is
// not needed, as these programs read nothing of the camera.
void GLRenderSystem::FullscreenPass(Program& p, GLuint tex) {
  if (mBoundProgram != p.id) glUseProgram(p.id), mBoundProgram = p.id;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  BindVao(mFullscreenVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++mStats.drawCalls;
}

// Runs the effects in order, each reading the picture the one before it wrote. Three effects go
// from the scene to mPing, then mPong, then the final target, so no pass reads the texture it
// draws into.
void GLRenderSystem::RunEffects(Camera& cam, GLuint source, int w, int h, GLuint finalFbo, int fx, int fy) {
  (void)cam;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  SetBlend(BlendMode::Opaque);
  GLuint current = source;
  Offscreen* targets[2] = {&mPing, &mPong};
  int flip = 0;
  for (size_t i = 0; i < mEffects.size(); ++i) {
    bool last = i + 1 == mEffects.size();
    Offscreen* out = nullptr;
    if (!last) {
      out = targets[flip];
      flip ^= 1;
      EnsureOffscreen(*out, w, h, 0, false);
    }
    // Called by each effect just before its last draw and not once ahead of the switch, because
    // bloom binds targets and a viewport of its own on the way.
    auto bindOut = [&] {
      glBindFramebuffer(GL_FRAMEBUFFER, out ? out->fbo : finalFbo);
      if (out) glViewport(0, 0, w, h);
      else glViewport(fx, fy, w, h);
    };
    ImageEffect* e = mEffects[i];
    switch (e->effectKind()) {
      // Reached only for an overlay with another effect after it; RenderCamera has moved the
      // trailing ones to mOverlays.
      case ImageEffectKind::ColorOverlay: {
        auto* o = static_cast<ColorOverlay*>(e);
        o->overlayMaterial()->SetColor("_Color", o->color);
        bindOut();
        glUseProgram(mOverlay.id);
        mBoundProgram = mOverlay.id;
        Color c = o->color;
        glUniform4f(glGetUniformLocation(mOverlay.id, "_Color"), c.r, c.g, c.b, c.a);
        FullscreenPass(mOverlay, current);
        break;
      }
      case ImageEffectKind::Bloom: {
        auto* b = static_cast<Bloom*>(e);
        // The glow is blurred at a quarter of the size, its taps half a texel apart so that it spreads as
        // far on the screen: it is soft anyway, and the passes cost a sixteenth of the picture.
        int bw = std::max(1, w / 4), bh = std::max(1, h / 4);
        constexpr float stepScale = 0.5f;
        EnsureOffscreen(mBloomA, bw, bh, 0, false);
        EnsureOffscreen(mBloomB, bw, bh, 0, false);
        glBindFramebuffer(GL_FRAMEBUFFER, mBloomA.fbo);
        glViewport(0, 0, bw, bh);
        glUseProgram(mBright.id);
        mBoundProgram = mBright.id;
        glUniform1f(glGetUniformLocation(mBright.id, "uThreshold"), b->threshold);
        FullscreenPass(mBright, current);
        GLint step = glGetUniformLocation(mBlur.id, "uStep");
        // Each round blurs across from A into B and then down from B into A, so the result is in
        // mBloomA whatever the number of rounds. At least one round runs, even for a setting of 0.
        for (int k = 0; k < std::max(1, b->blurIterations); ++k) {
          glBindFramebuffer(GL_FRAMEBUFFER, mBloomB.fbo);
          glUseProgram(mBlur.id);
          mBoundProgram = mBlur.id;
          glUniform2f(step, stepScale / static_cast<float>(bw), 0);
          FullscreenPass(mBlur, mBloomA.color);
          glBindFramebuffer(GL_FRAMEBUFFER, mBloomA.fbo);
          glUniform2f(step, 0, stepScale / static_cast<float>(bh));
          FullscreenPass(mBlur, mBloomB.color);
        }
        bindOut();
        glUseProgram(mCombine.id);
        mBoundProgram = mCombine.id;
        glUniform1f(glGetUniformLocation(mCombine.id, "uIntensity"), b->intensity);
        // The glow goes on unit 1, which InitPrograms assigned to uBloom; FullscreenPass then
        // switches to unit 0 for the picture.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mBloomA.color);
        FullscreenPass(mCombine, current);
        break;
      }
      case ImageEffectKind::Antialiasing: {
        bindOut();
        glUseProgram(mFxaa.id);
        mBoundProgram = mFxaa.id;
        glUniform2f(glGetUniformLocation(mFxaa.id, "uTexel"), 1.0f / static_cast<float>(w),
                    1.0f / static_cast<float>(h));
        FullscreenPass(mFxaa, current);
        break;
      }
    }
    if (out) current = out->color;
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Blends the trailing overlays over the finished picture, in the order of their components. It
// draws into the camera's part of the target, so it has to come after the resolve and the other
// effects, which would overwrite it.
void GLRenderSystem::DrawOverlays(GLuint fbo, int x, int y, int w, int h) {
  if (mOverlays.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(x, y, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // mix(picture, colour, alpha), as the overlay pass through a copy gives.
  SetBlend(BlendMode::Alpha);
  if (mBoundProgram != mOverlayBlend.id) glUseProgram(mOverlayBlend.id), mBoundProgram = mOverlayBlend.id;
  BindVao(mFullscreenVao);
  for (ColorOverlay* o : mOverlays) {
    o->overlayMaterial()->SetColor("_Color", o->color);
    const Color c = o->color;
    glUniform4f(mOverlayColor, c.r, c.g, c.b, c.a);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++mStats.drawCalls;
  }
  SetBlend(BlendMode::Opaque);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Draws one camera from start to end. The order matters: SetupPass supplies the matrices, frustum
// and lights, RenderShadowMap settles the shadow values before a program takes them, and Gather
// fills the lists that the draws below read.
void GLRenderSystem::RenderCamera(Camera& cam) {
  ++mStats.camerasRendered;
  // Where the picture ends up.
  GLuint finalFbo = 0;
  int tw = width(), th = height();
  const bool toTexture = static_cast<bool>(cam.targetTexture());
  if (toTexture) {
    GLTex* t = TargetFor(*cam.targetTexture());
    finalFbo = t->fbo;
    tw = t->w, th = t->h;
  }
  Rect r = cam.rect();
  // The camera's rectangle is a fraction of the target: (0.5, 0, 0.5, 1) on 1280 by 720 starts at
  // pixel 640 and is 640 wide and 720 high. Fractions of a pixel are cut off, and an empty result
  // ends the camera before anything is drawn.
  int vx = static_cast<int>(r.x * static_cast<float>(tw)), vy = static_cast<int>(r.y * static_cast<float>(th));
  int vw = static_cast<int>(r.width * static_cast<float>(tw)), vh = static_cast<int>(r.height * static_cast<float>(th));
  if (vw <= 0 || vh <= 0) return;

  SetupPass(cam, vw, vh);
  // The shadow map's changed tiles first, sent off at once: a software renderer draws them on its own
  // threads while this one gathers the scene, rather than stopping the scene at its first shadowed draw.
  RenderShadowMap(cam);
  glFlush();
  Gather(cam);

  mEffects.clear();
  for (const auto& c : cam.gameObject().components())
    if (auto* e = dynamic_cast<ImageEffect*>(c.get()); e && e->isActiveAndEnabled()) mEffects.push_back(e);
  mOverlays.clear();
  // Only overlays at the end of the chain can be blended in place. With bloom, overlay,
  // antialiasing and overlay, the last one moves to mOverlays and the first overlay stays an
  // effect. Inserting at the front keeps their order.
  while (!mEffects.empty() && mEffects.back()->effectKind() == ImageEffectKind::ColorOverlay) {
    mOverlays.insert(mOverlays.begin(), static_cast<ColorOverlay*>(mEffects.back()));
    mEffects.pop_back();
  }
  // Render textures are drawn without multisampling. mPassSamples tells GatherCoveringTriangles
  // which sample places count in this pass.
  const int samples = toTexture ? 0 : QualitySettings::antiAliasing();
  mPassSamples = samples;

  // Draw into the final target directly, or off screen when effects or multisampling follow.
  GLuint drawFbo = finalFbo;
  int dx = vx, dy = vy;
  if (samples > 0) {
    EnsureOffscreen(mSceneMs, vw, vh, samples, true);
    // Off-screen targets are just as large as the camera's rectangle, so drawing starts at their
    // corner; vx and vy come back when the picture is copied to the final target.
    drawFbo = mSceneMs.fbo, dx = dy = 0;
  } else if (!mEffects.empty()) {
    EnsureOffscreen(mScene, vw, vh, 0, true);
    drawFbo = mScene.fbo, dx = dy = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
  glViewport(dx, dy, vw, vh);
  // A clear ignores the viewport, so without the scissor a camera that covers part of the target
  // would wipe the rest of it as well.
  glEnable(GL_SCISSOR_TEST);
  glScissor(dx, dy, vw, vh);
  glDepthMask(GL_TRUE);
  Color bg = cam.backgroundColor();
  switch (cam.clearFlags()) {
    case CameraClearFlags::Skybox:
      // The sky fills every pixel the scene leaves at the far plane: only depth needs clearing.
      if (SkyProgram(cam)) {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      }
      [[fallthrough]];
    case CameraClearFlags::SolidColor:
      glClearColor(bg.r, bg.g, bg.b, bg.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  glDisable(GL_SCISSOR_TEST);
  DrawOpaque();
  DrawProjectors();
  DrawSky(cam);
  // The opaque scene and the sky go to the rasteriser's threads now, to be drawn while this one prepares
  // the transparent pass (trails, particles, the small meshes thinned on the way).
  glFlush();
  DrawTransparent(cam);

  // Resolve multisampling, then effects.
  GLuint sceneTex = 0;
  if (samples > 0) {
    // Goes straight to the final target when no effects follow, and otherwise to mScene, whose
    // texture the effects can read. Both rectangles have the same size, as GL requires when it
    // resolves multisampled pixels.
    GLuint resolveFbo = finalFbo;
    int rx = vx, ry = vy;
    if (!mEffects.empty()) {
      EnsureOffscreen(mScene, vw, vh, 0, true);
      resolveFbo = mScene.fbo, rx = ry = 0;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mSceneMs.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, vw, vh, rx, ry, rx + vw, ry + vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    sceneTex = mScene.color;
  } else if (!mEffects.empty()) {
    sceneTex = mScene.color;
  }
  if (!mEffects.empty()) RunEffects(cam, sceneTex, vw, vh, finalFbo, vx, vy);
  DrawOverlays(finalFbo, vx, vy, vw, vh);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Copies a rectangle of pixels from a render texture, or from the window when target is null. Rows
// come bottom first, and out must have room for width times height colours.
bool GLRenderSystem::ReadPixels(const RenderTexture* target, RectInt r, Color32* out) {
  int w = width(), h = height();
  GLuint fbo = 0;
  if (target) {
    GLTex* t = TargetFor(const_cast<RenderTexture&>(*target));
    fbo = t->fbo, w = t->w, h = t->h;
  }
  // A rectangle that reaches outside the picture is refused before out is written to.
  if (r.x < 0 || r.y < 0 || r.x + r.width > w || r.y + r.height > h) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // The window's picture is read from the back buffer, so it has to be fetched after drawing and
  // before Present swaps the buffers.
  if (!fbo) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return true;
}

}  // namespace

// Returns null when no window or context can be had, after Window::Open has logged the reason. On
// success, the renderer owns the window.
std::unique_ptr<RenderSystem> CreateGLRenderSystem(const WindowSettings& settings) {
  std::unique_ptr<Window> w = Window::Open(settings);
  if (!w) return nullptr;
  return std::make_unique<GLRenderSystem>(std::move(w));
}

}  // namespace engine
