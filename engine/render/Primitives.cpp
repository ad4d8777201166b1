// The primitive meshes. Sizes: cube 1 on a side; sphere 1 across; capsule 2 tall and 1 across; cylinder 2
// tall and 1 across; plane 10 by 10 in xz facing up, in 10 by 10 cells; quad 1 by 1 in xy facing -z (toward
// a camera looking along +z).
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "engine/render/Mesh.h"

namespace engine {

namespace {

// Gathers vertices in three parallel arrays, where position, normal and texture coordinate share
// one index, and triangles as index triples. Add returns the index that Tri and Quad expect, so
// vertices must be added before the faces that use them.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> t;
  uint32_t Add(Vector3 p, Vector3 normal, Vector2 u) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(u);
    return static_cast<uint32_t>(v.size() - 1);
  }
  // Adds a triangle, turned so that it faces along its vertices' normals (clockwise seen from the front).
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    // The cross product gives the side the triangle faces in its present order, and a negative dot
    // product with the summed normals means it faces away. In MakeQuad, the first triangle's cross
    // product is (0, 0, 1) against a normal sum of (0, 0, -3), giving -3, so b and c are swapped.
    // Callers can therefore list corners in either direction, but their normals must already be
    // right.
    Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    Vector3 want = n[a] + n[b] + n[c];
    if (Vector3::Dot(face, want) < 0) std::swap(b, c);
    t.push_back(a), t.push_back(b), t.push_back(c);
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a b c d around the quad
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // Moves the arrays into the mesh, so the builder is spent after this call. Bounds come last
  // because they depend on the vertices.
  std::shared_ptr<Mesh> Make(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->SetName(name);
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(t), 0);
    m->RecalculateBounds();
    return m;
  }
};

// Each face gets four vertices of its own, 24 in all, because a corner shared by three faces would
// need three different normals.
std::shared_ptr<Mesh> MakeCube() {
  Builder b;
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& nrm : normals) {
    // Two axes spanning the face.
    Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    // The cross product completes the face's axes: normal (1, 0, 0) with u = (0, 1, 0) gives w =
    // (0, 0, 1), so the first corner is (0.5, -0.5, -0.5). The choice of u above keeps it from
    // being parallel to the normal, which would make w zero.
    Vector3 w = Vector3::Cross(nrm, u);
    Vector3 c = nrm * 0.5f;
    uint32_t i0 = b.Add(c - u * 0.5f - w * 0.5f, nrm, {0, 0});
    uint32_t i1 = b.Add(c + u * 0.5f - w * 0.5f, nrm, {1, 0});
    uint32_t i2 = b.Add(c + u * 0.5f + w * 0.5f, nrm, {1, 1});
    uint32_t i3 = b.Add(c - u * 0.5f + w * 0.5f, nrm, {0, 1});
    b.Quad(i0, i1, i2, i3);
  }
  return b.Make("Cube");
}

// A surface of revolution about y from a profile of (radius, y, normal) points.
struct ProfilePoint {
  float r, y;
  Vector2 normal;  // (radial, y)
  float v;
};

// Sweeps the profile, listed from bottom to top, around the y axis and joins neighbouring rings
// with quads. Each ring has segments + 1 vertices: the last repeats the first one's position but
// has texture coordinate 1 instead of 0, so the texture doesn't run backwards across the seam.
void Revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
  // Indices are offset by what the builder already holds, so a surface can be appended to other
  // geometry.
  uint32_t start = static_cast<uint32_t>(b.v.size());
  for (size_t i = 0; i < profile.size(); ++i)
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      const ProfilePoint& p = profile[i];
      b.Add({p.r * ca, p.y, p.r * sa}, Vector3{p.normal.x * ca, p.normal.y, p.normal.x * sa}.normalized(),
            {static_cast<float>(s) / static_cast<float>(segments), p.v});
    }
  uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t i = 0; i + 1 < profile.size(); ++i)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      uint32_t a = start + i * row + s, c = start + (i + 1) * row + s;
      // Skip the degenerate triangles at a pole.
      bool bottomPole = profile[i].r == 0.0f, topPole = profile[i + 1].r == 0.0f;
      // At a pole a whole ring lies on one point, so one triangle of each quad has no area and
      // only the other is added. The sphere's 16 bands thus give 14 * 48 + 2 * 24 = 720 triangles.
      if (!bottomPole && !topPole) b.Quad(a, a + 1, c + 1, c);
      else if (bottomPole && !topPole) b.Tri(a, c + 1, c);
      else if (!bottomPole && topPole) b.Tri(a, a + 1, c);
    }
}

std::shared_ptr<Mesh> MakeSphere() {
  Builder b;
  std::vector<ProfilePoint> p;
  const int rings = 16;
  for (int i = 0; i <= rings; ++i) {
    float phi = Mathf::PI * static_cast<float>(i) / rings - Mathf::PI * 0.5f;
    float r = 0.5f * std::cos(phi), y = 0.5f * std::sin(phi);
    // Revolve finds poles by comparing the radius with exactly zero, and the cosine of a rounded
    // quarter turn is only close to it.
    if (i == 0 || i == rings) r = 0;
    p.push_back({r, y, {std::cos(phi), std::sin(phi)}, static_cast<float>(i) / rings});
  }
  Revolve(b, p, 24);
  return b.Make("Sphere");
}

// Both hemispheres include their equator ring, at y = -0.5 and y = 0.5 with radius 0.5. Revolve
// joins these two rings like any others, and that band is the straight wall. The 18 rings are
// spaced evenly in v, so the wall runs from 8/17 to 9/17 of the texture.
std::shared_ptr<Mesh> MakeCapsule() {
  Builder b;
  std::vector<ProfilePoint> p;
  const int half = 8;
  for (int i = 0; i <= half; ++i) {  // bottom hemisphere
    float phi = -Mathf::PI * 0.5f + Mathf::PI * 0.5f * static_cast<float>(i) / half;
    p.push_back({i == 0 ? 0.0f : 0.5f * std::cos(phi),
                 -0.5f + 0.5f * std::sin(phi),
                 {std::cos(phi), std::sin(phi)},
                 static_cast<float>(i) / (2 * half + 1)});
  }
  for (int i = 0; i <= half; ++i) {  // top hemisphere
    float phi = Mathf::PI * 0.5f * static_cast<float>(i) / half;
    p.push_back({i == half ? 0.0f : 0.5f * std::cos(phi),
                 0.5f + 0.5f * std::sin(phi),
                 {std::cos(phi), std::sin(phi)},
                 static_cast<float>(i + half + 1) / (2 * half + 1)});
  }
  Revolve(b, p, 24);
  return b.Make("Capsule");
}

std::shared_ptr<Mesh> MakeCylinder() {
  Builder b;
  Revolve(b, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}}, 24);
  // Caps, with their own vertices so the edge stays sharp.
  for (float y : {-1.0f, 1.0f}) {
    // y is -1 or 1, so it serves as both the cap's height and its outward normal.
    Vector3 nrm{0, y, 0};
    uint32_t c = b.Add({0, y, 0}, nrm, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(b.v.size());
    for (int s = 0; s <= 24; ++s) {
      float a = 2.0f * Mathf::PI * static_cast<float>(s) / 24.0f;
      b.Add({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, nrm, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // The same order serves both caps because Tri turns each triangle to match its normal. The rim
    // has 25 vertices, so s + 1 stays in range at the last segment.
    for (uint32_t s = 0; s < 24; ++s) b.Tri(c, first + s, first + s + 1);
  }
  return b.Make("Cylinder");
}

std::shared_ptr<Mesh> MakePlane() {
  Builder b;
  const int cells = 10;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.Add({5.0f - static_cast<float>(x), 0, 5.0f - static_cast<float>(z)}, {0, 1, 0},
            {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
  for (uint32_t z = 0; z < cells; ++z)
    for (uint32_t x = 0; x < cells; ++x) {
      // Rows hold 11 vertices for 10 cells, so the vertex in the next row is 11 further on: the
      // first cell uses 0, 1, 12 and 11.
      uint32_t a = z * (cells + 1) + x;
      b.Quad(a, a + 1, a + cells + 2, a + cells + 1);
    }
  return b.Make("Plane");
}

std::shared_ptr<Mesh> MakeQuad() {
  Builder b;
  Vector3 nrm{0, 0, -1};
  uint32_t a = b.Add({-0.5f, -0.5f, 0}, nrm, {0, 0});
  uint32_t c = b.Add({0.5f, -0.5f, 0}, nrm, {1, 0});
  uint32_t d = b.Add({0.5f, 0.5f, 0}, nrm, {1, 1});
  uint32_t e = b.Add({-0.5f, 0.5f, 0}, nrm, {0, 1});
  b.Quad(a, c, d, e);
  return b.Make("Quad");
}

// The order must match the values of PrimitiveType, since Name indexes this array with the type
// and ParseName casts an index back to one.
constexpr std::array<const char*, 6> kNames = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};

}  // namespace

namespace Primitives {

// Builds a new mesh on each call, for a caller that wants to change it; Get returns the shared
// one.
std::shared_ptr<Mesh> Create(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube: return MakeCube();
    case PrimitiveType::Sphere: return MakeSphere();
    case PrimitiveType::Capsule: return MakeCapsule();
    case PrimitiveType::Cylinder: return MakeCylinder();
    case PrimitiveType::Plane: return MakePlane();
    case PrimitiveType::Quad: return MakeQuad();
  }
  return MakeCube();
}

// Builds each primitive on first request and returns the same mesh from then on, so a change made
// to it shows wherever it is used. The type is used directly as an index and must be one of the
// six.
const std::shared_ptr<Mesh>& Get(PrimitiveType type) {
  static std::array<std::shared_ptr<Mesh>, 6> cache;
  auto& slot = cache[static_cast<size_t>(type)];
  if (!slot) slot = Create(type);
  return slot;
}

const char* Name(PrimitiveType type) { return kNames[static_cast<size_t>(type)]; }

// Compares without regard to case, so "cUBE" gives Cube. On failure out is left as it was.
bool ParseName(const std::string& name, PrimitiveType& out) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    const char* k = kNames[i];
    // Equal lengths let the loop below index both strings with one counter, and rule out prefixes.
    if (name.size() != std::char_traits<char>::length(k)) continue;
    bool same = true;
    for (size_t c = 0; c < name.size() && same; ++c)
      same = std::tolower(static_cast<unsigned char>(name[c])) == std::tolower(static_cast<unsigned char>(k[c]));
    if (same) {
      out = static_cast<PrimitiveType>(i);
      return true;
    }
  }
  return false;
}

std::shared_ptr<Mesh> Find(const std::string& name) {
  PrimitiveType t;
  return ParseName(name, t) ? Get(t) : nullptr;
}

}  // namespace Primitives

}  // namespace engine
