/*
 * Keeps vertex arrays and per-submesh index lists, and derives normals, bounds and merged meshes
 * from them. Every change made through these methods raises the version, while the uid stays the
 * same for the mesh's life. Vertices have to be set before triangles, because SetTriangles checks
 * each index against them. Bounds and normals are not refreshed by the setters; call the
 * Recalculate methods once the geometry is in place. There is always at least one submesh,
 * possibly empty.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include "engine/io/Log.h"
#include "engine/render/Texture.h"

namespace engine {

Mesh::Mesh() : mSubMeshes(1), mUid(detail::NextAssetUid()) {}

// The copy gets its own uid and starts at version 1, so GPU data released under one uid does not
// concern the other.
Mesh::Mesh(const Mesh& o)
    : mName(o.mName),
      mVertices(o.mVertices),
      mNormals(o.mNormals),
      mUv(o.mUv),
      mColors(o.mColors),
      mSubMeshes(o.mSubMeshes),
      mBounds(o.mBounds),
      mUid(detail::NextAssetUid()) {}

Mesh::~Mesh() {
  // The release hook may be unset, hence the test. It gets only the uid, as the mesh itself is
  // going away.
  if (auto fn = detail::gpuRelease().mesh) fn(mUid);
}

void Mesh::SetVertices(std::vector<Vector3> v) {
  mVertices = std::move(v);
  ++mVersion;
}
void Mesh::SetNormals(std::vector<Vector3> n) {
  mNormals = std::move(n);
  ++mVersion;
}
void Mesh::SetUVs(std::vector<Vector2> uv) {
  mUv = std::move(uv);
  ++mVersion;
}
void Mesh::SetColors(std::vector<Color32> c) {
  mColors = std::move(c);
  ++mVersion;
}
void Mesh::SetColors(const std::vector<Color>& c) {
  mColors.resize(c.size());
  for (size_t i = 0; i < c.size(); ++i) mColors[i] = Color32::FromColor(c[i]);
  ++mVersion;
}

void Mesh::SetSubMeshCount(int n) {
  // Counts below 1 become 1. Shrinking throws away the index lists at the end; new ones are empty.
  mSubMeshes.resize(static_cast<size_t>(n < 1 ? 1 : n));
  ++mVersion;
}

bool Mesh::SetTriangles(std::vector<uint32_t> tris, int subMesh) {
  if (subMesh < 0) {
    Log::Error("Mesh::SetTriangles: negative submesh index on mesh \"" + mName + "\"");
    return false;
  }
  if (tris.size() % 3 != 0) {
    Log::Error("Mesh::SetTriangles: index count " + std::to_string(tris.size()) + " is not a multiple of 3 on mesh \"" +
               mName + "\"");
    return false;
  }
  // All checks come before the first change, so a refused call leaves the mesh and its version as
  // they were.
  for (uint32_t i : tris)
    if (i >= mVertices.size()) {
      Log::Error("Mesh::SetTriangles: index " + std::to_string(i) + " is out of range (" +
                 std::to_string(mVertices.size()) + " vertices) on mesh \"" + mName + "\"; set the vertices first");
      return false;
    }
  // The list grows to reach the index, leaving empty submeshes in between: setting submesh 3 on a
  // new mesh gives four, with 0 to 2 empty.
  if (static_cast<size_t>(subMesh) >= mSubMeshes.size()) mSubMeshes.resize(static_cast<size_t>(subMesh) + 1);
  mSubMeshes[static_cast<size_t>(subMesh)] = std::move(tris);
  ++mVersion;
  return true;
}

const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const {
  // Static, so the reference returned for a bad index stays valid after the call.
  static const std::vector<uint32_t> empty;
  if (subMesh < 0 || static_cast<size_t>(subMesh) >= mSubMeshes.size()) return empty;
  return mSubMeshes[static_cast<size_t>(subMesh)];
}

std::vector<uint32_t> Mesh::triangles() const {
  std::vector<uint32_t> all;
  all.reserve(indexCount());
  for (const auto& s : mSubMeshes) all.insert(all.end(), s.begin(), s.end());
  return all;
}

size_t Mesh::indexCount() const {
  size_t n = 0;
  for (const auto& s : mSubMeshes) n += s.size();
  return n;
}

void Mesh::RecalculateBounds() {
  // Raised before the early return, so an emptied mesh also counts as changed.
  ++mVersion;
  if (mVertices.empty()) {
    mBounds = Bounds();
    return;
  }
  Vector3 lo = mVertices[0], hi = mVertices[0];
  for (const Vector3& v : mVertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  mBounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(mVertices.size());
  for (const auto& sub : mSubMeshes)
    for (size_t t = 0; t + 2 < sub.size(); t += 3) {
      const Vector3& a = mVertices[sub[t]];
      const Vector3& b = mVertices[sub[t + 1]];
      const Vector3& c = mVertices[sub[t + 2]];
      // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
      Vector3 f = Vector3::Cross(b - a, c - a);
      // The cross product is left at its full length, twice the triangle's area, so larger
      // triangles weigh more in a shared vertex's normal. Only the sum is normalised, below.
      n[sub[t]] += f;
      n[sub[t + 1]] += f;
      n[sub[t + 2]] += f;
    }
  for (auto& v : n) v = v.normalized();
  mNormals = std::move(n);
  ++mVersion;
}

void Mesh::Clear() {
  mVertices.clear();
  mNormals.clear();
  mUv.clear();
  mColors.clear();
  // Leaves one empty submesh rather than none, as in a new mesh.
  mSubMeshes.assign(1, {});
  mBounds = Bounds();
  ++mVersion;
}

// The result is built in local arrays and moved in at the end, so this mesh may itself be one of
// the parts.
void Mesh::CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes, bool useMatrices) {
  // Which optional channels the result carries: any part having one gives it to all (others get defaults).
  bool anyNormals = false, anyUv = false, anyColors = false;
  size_t vertexTotal = 0;
  for (const auto& p : parts) {
    // The loop below must skip the same parts, or the channel flags and the reserved size would
    // not fit what is copied.
    if (!p.mesh || p.subMeshIndex < 0 || p.subMeshIndex >= p.mesh->subMeshCount()) continue;
    anyNormals |= !p.mesh->mNormals.empty();
    anyUv |= !p.mesh->mUv.empty();
    anyColors |= !p.mesh->mColors.empty();
    // Each part brings all of its mesh's vertices, not just those its submesh uses: two submeshes
    // of one 100-vertex mesh make 200.
    vertexTotal += p.mesh->mVertices.size();
  }
  std::vector<Vector3> verts, norms;
  std::vector<Vector2> uvs;
  std::vector<Color32> cols;
  verts.reserve(vertexTotal);
  std::vector<std::vector<uint32_t>> subs;
  if (mergeSubMeshes) subs.resize(1);
  for (const auto& p : parts) {
    if (!p.mesh || p.subMeshIndex < 0 || p.subMeshIndex >= p.mesh->subMeshCount()) continue;
    const Mesh& m = *p.mesh;
    // Taken before this part's vertices are added, so it is the shift its indices need.
    uint32_t base = static_cast<uint32_t>(verts.size());
    Matrix4x4 normalMatrix = useMatrices ? p.transform.inverse().transpose() : Matrix4x4::identity();
    bool mirrored = useMatrices && p.transform.determinant() < 0;
    for (size_t i = 0; i < m.mVertices.size(); ++i) {
      verts.push_back(useMatrices ? p.transform.MultiplyPoint3x4(m.mVertices[i]) : m.mVertices[i]);
      if (anyNormals) {
        // Parts without normals get up, so the array stays as long as the vertices; uvs and
        // colours are filled with zero and white likewise.
        Vector3 n = i < m.mNormals.size() ? m.mNormals[i] : Vector3::up();
        norms.push_back(useMatrices ? normalMatrix.MultiplyVector(n).normalized() : n);
      }
      if (anyUv) uvs.push_back(i < m.mUv.size() ? m.mUv[i] : Vector2{});
      if (anyColors) cols.push_back(i < m.mColors.size() ? m.mColors[i] : Color32(255, 255, 255, 255));
    }
    if (!mergeSubMeshes) subs.emplace_back();
    std::vector<uint32_t>& out = subs.back();
    const std::vector<uint32_t>& in = m.mSubMeshes[static_cast<size_t>(p.subMeshIndex)];
    for (size_t t = 0; t + 2 < in.size(); t += 3) {
      // With base 4, the triangle 0, 1, 2 becomes 4, 5, 6, or 4, 6, 5 when mirrored.
      out.push_back(base + in[t]);
      // A mirroring matrix turns clockwise triangles anticlockwise; swap two corners to keep them facing out.
      out.push_back(base + in[mirrored ? t + 2 : t + 1]);
      out.push_back(base + in[mirrored ? t + 1 : t + 2]);
    }
  }
  // When every part was skipped in unmerged mode there is no submesh yet, and a mesh must have
  // one.
  if (subs.empty()) subs.resize(1);
  mVertices = std::move(verts);
  mNormals = std::move(norms);
  mUv = std::move(uvs);
  mColors = std::move(cols);
  mSubMeshes = std::move(subs);
  RecalculateBounds();
  ++mVersion;
}

}  // namespace engine
