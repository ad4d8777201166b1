// Meshes: vertices with normals, uvs and colours, and one or more submeshes of 32-bit triangle indices.
// Shared through shared_ptr: a mesh filter's shared mesh is drawn by every filter that holds it; a filter's
// own copy is made on request (MeshFilter::mesh()).
//
//   auto m = std::make_shared<engine::Mesh>();
//   m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
//   m->SetTriangles({0, 1, 2}, 0);        // clockwise seen from the front (left-handed)
//   m->RecalculateNormals();
//   m->RecalculateBounds();
//
//   std::vector<engine::CombineInstance> parts = ...;
//   merged->CombineMeshes(parts, true);   // one submesh
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Math.h"

namespace engine {

class Mesh;

struct CombineInstance {
  std::shared_ptr<Mesh> mesh;
  int subMeshIndex = 0;
  Matrix4x4 transform;
};

class Mesh {
public:
  Mesh();
  // A copy with its own arrays, named like the original.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh();

  const std::string& name() const { return mName; }
  void SetName(std::string n) { mName = std::move(n); }

  int vertexCount() const { return static_cast<int>(mVertices.size()); }
  const std::vector<Vector3>& vertices() const { return mVertices; }
  const std::vector<Vector3>& normals() const { return mNormals; }
  const std::vector<Vector2>& uv() const { return mUv; }
  const std::vector<Color32>& colors32() const { return mColors; }
  // Arrays other than vertices must be empty or as long as the vertices; others are dropped with a log line
  // when the mesh is next drawn.
  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetUVs(std::vector<Vector2> uv);
  void SetColors(std::vector<Color32> c);
  void SetColors(const std::vector<Color>& c);
  // In-place edits; call MarkModified afterwards.
  std::vector<Vector3>& verticesMutable() { return mVertices; }
  std::vector<Vector3>& normalsMutable() { return mNormals; }
  std::vector<Vector2>& uvMutable() { return mUv; }
  std::vector<Color32>& colorsMutable() { return mColors; }
  void MarkModified() { ++mVersion; }

  int subMeshCount() const { return static_cast<int>(mSubMeshes.size()); }
  void SetSubMeshCount(int n);
  // Indices must be below vertexCount; out-of-range indices are refused with a log line.
  bool SetTriangles(std::vector<uint32_t> triangles, int subMesh);
  const std::vector<uint32_t>& GetTriangles(int subMesh) const;
  // All submeshes' indices in order.
  std::vector<uint32_t> triangles() const;
  size_t indexCount() const;

  const Bounds& bounds() const { return mBounds; }
  void SetBounds(const Bounds& b) { mBounds = b, ++mVersion; }
  void RecalculateBounds();
  void RecalculateNormals();
  void Clear();

  // Replaces the contents with the given parts (each transformed by its matrix when useMatrices). With
  // mergeSubMeshes everything lands in one submesh, else one submesh per part. Parts without a mesh, or
  // naming a submesh they do not have, are skipped. Normals are transformed by the inverse transpose, so
  // mirrored and non-uniformly scaled parts stay lit correctly; mirrored parts get their winding flipped.
  void CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes = true, bool useMatrices = true);

  uint64_t uid() const { return mUid; }
  uint32_t version() const { return mVersion; }

private:
  std::string mName;
  std::vector<Vector3> mVertices;
  std::vector<Vector3> mNormals;
  std::vector<Vector2> mUv;
  std::vector<Color32> mColors;
  std::vector<std::vector<uint32_t>> mSubMeshes;
  Bounds mBounds;
  uint64_t mUid;
  uint32_t mVersion = 1;
};

// The primitive meshes that scene and world files name.
enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

namespace Primitives {
// The shared, read-only instance (do not edit it; copy it first).
const std::shared_ptr<Mesh>& Get(PrimitiveType type);
// By name, case-insensitive: "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad". Null for others.
std::shared_ptr<Mesh> Find(const std::string& name);
bool ParseName(const std::string& name, PrimitiveType& out);
const char* Name(PrimitiveType type);
// A fresh mesh of the primitive's shape.
std::shared_ptr<Mesh> Create(PrimitiveType type);
}  // namespace Primitives

}  // namespace engine
