/*
 * Implements the render component lists, the saving and loading of asset references by path, and
 * the shared base and mesh parts of renderers. Renderers and mesh filters start out sharing their
 * assets and make a private copy only when material(), materials() or mesh() is called; assigning
 * an asset ends that private ownership. The Reflect functions turn assets into paths, let the
 * visitor change them, and load again only if a path really changed. MeshRenderer finds its mesh
 * through the object's other components and caches the world bounds it derives from it.
 */
#include "engine/render/Renderer.h"

#include "engine/io/Log.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

// --- Registry --------------------------------------------------------------------------------------------

detail::RegistryList<Camera>& RenderRegistry::cameras() {
  // Each list is built on first use, so a component can register however early it is created.
  static detail::RegistryList<Camera> l;
  return l;
}
detail::RegistryList<Light>& RenderRegistry::lights() {
  static detail::RegistryList<Light> l;
  return l;
}
detail::RegistryList<Renderer>& RenderRegistry::renderers() {
  static detail::RegistryList<Renderer> l;
  return l;
}
detail::RegistryList<Projector>& RenderRegistry::projectors() {
  static detail::RegistryList<Projector> l;
  return l;
}

// --- Reflection of asset references ----------------------------------------------------------------------

void ReflectMaterial(FieldVisitor& v, const char* name, std::shared_ptr<Material>& material) {
  // A material without a path gives "". Reading "" back then changes nothing, while reading ""
  // over "Materials/Ground" clears the material.
  std::string path = RenderAssets::PathOf(material.get());
  const std::string before = path;
  Visit(v, name, path);
  // Visitors that only pass values through (template copies) hand back what they got: keep our material
  // then, so a renderer's own copy is not swapped for the shared one.
  if (!v.IsReading() || path == before) return;
  if (path.empty()) {
    material.reset();
    return;
  }
  // A failed load gives null, and the material held so far stays.
  if (auto m = RenderAssets::LoadMaterial(path)) material = std::move(m);
}

// The lists are compared as a whole, so one changed path, or a different count, reloads every
// entry.
void ReflectMaterials(FieldVisitor& v, const char* name, std::vector<std::shared_ptr<Material>>& materials) {
  std::vector<std::string> paths;
  for (const auto& m : materials) paths.push_back(RenderAssets::PathOf(m.get()));
  const std::vector<std::string> before = paths;
  Visit(v, name, paths);
  if (!v.IsReading() || paths == before) return;
  std::vector<std::shared_ptr<Material>> loaded;
  for (const auto& p : paths) {
    auto m = p.empty() ? nullptr : RenderAssets::LoadMaterial(p);
    // An empty path or a failed load gets a new "Lit" material instead of being dropped, because
    // the index ties a material to its submesh. If the second of three fails, the third stays
    // third.
    loaded.push_back(m ? m : Material::Create("Lit"));
  }
  materials = std::move(loaded);
}

void ReflectTexture(FieldVisitor& v, const char* name, std::shared_ptr<Texture>& texture) {
  // Only a Texture2D can have a path here. Another kind of texture is written as "", survives
  // reading "" and is replaced when a real path loads.
  auto* t2 = dynamic_cast<Texture2D*>(texture.get());
  std::string path = t2 ? RenderAssets::PathOf(t2) : std::string();
  const std::string before = path;
  Visit(v, name, path);
  if (!v.IsReading() || path == before) return;
  if (path.empty()) {
    texture.reset();
    return;
  }
  if (auto t = RenderAssets::LoadTexture(path)) texture = std::move(t);
}

// --- Renderer --------------------------------------------------------------------------------------------

Renderer::Renderer(const Renderer& o)
    : Component(o),
      mMaterials(o.mMaterials),
      mShadowCasting(o.mShadowCasting),
      mReceiveShadows(o.mReceiveShadows),
      mSortingOrder(o.mSortingOrder) {}

// Remove returns at once when the slot is already empty, so this does nothing after a normal
// OnDisable.
Renderer::~Renderer() { RenderRegistry::renderers().Remove(mSlot); }

void Renderer::OnEnable() { RenderRegistry::renderers().Add(this, mSlot); }
void Renderer::OnDisable() { RenderRegistry::renderers().Remove(mSlot); }

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  mMaterials = std::move(m);
  // Forgetting the copies makes the next material() call copy again, even if the caller passed
  // this renderer's own copy back in.
  mOwned.clear();
}

// Only the first slot changes; materials of further submeshes, and their private copies, are kept.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (mMaterials.empty()) mMaterials.resize(1);
  mMaterials[0] = std::move(m);
  if (!mOwned.empty()) mOwned[0].reset();
}

std::shared_ptr<Material> Renderer::material() {
  if (mMaterials.empty() || !mMaterials[0]) return nullptr;
  if (mOwned.size() < mMaterials.size()) mOwned.resize(mMaterials.size());
  // mOwned runs parallel to mMaterials, and equal pointers in a slot mean the material is already
  // private. The copy also replaces the entry in mMaterials, so sharedMaterial() returns it from
  // then on and edits to it reach what is drawn.
  if (mOwned[0] != mMaterials[0]) {
    mOwned[0] = std::make_shared<Material>(*mMaterials[0]);
    mMaterials[0] = mOwned[0];
  }
  return mMaterials[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  mOwned.resize(mMaterials.size());
  // Null slots stay null, and slots that are already private are not copied again, so pointers
  // obtained earlier remain current.
  for (size_t i = 0; i < mMaterials.size(); ++i)
    if (mMaterials[i] && mOwned[i] != mMaterials[i]) {
      mOwned[i] = std::make_shared<Material>(*mMaterials[i]);
      mMaterials[i] = mOwned[i];
    }
  return mMaterials;
}

void Renderer::Reflect(FieldVisitor& v) {
  ReflectMaterials(v, "mMaterials", mMaterials);
  bool cast = castShadows();
  Visit(v, "mCastShadows", cast);
  // The file holds a bool, but there are four modes. Setting it only when the bool differs keeps
  // ShadowsOnly or TwoSided when true is read; reading false turns any of them to Off.
  if (v.IsReading() && cast != castShadows()) SetCastShadows(cast);
  Visit(v, "mReceiveShadows", mReceiveShadows);
  Visit(v, "mSortingOrder", mSortingOrder);
}

// --- MeshFilter ------------------------------------------------------------------------------------------

MeshFilter::MeshFilter(const MeshFilter& o) : Component(o), mMesh(o.mMesh), mOwned(false) {}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> m) {
  mMesh = std::move(m);
  mOwned = false;
}

// Never returns null: a filter without a mesh gets a new empty one to fill. Ownership is a flag
// here, so SetSharedMesh must clear it or edits would reach a shared mesh.
std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (!mMesh) {
    mMesh = std::make_shared<Mesh>();
    mOwned = true;
  } else if (!mOwned) {
    mMesh = std::make_shared<Mesh>(*mMesh);
    mOwned = true;
  }
  return mMesh;
}

void MeshFilter::Reflect(FieldVisitor& v) {
  std::string name = RenderAssets::PathOf(mMesh.get());
  const std::string before = name;
  Visit(v, "mMesh", name);
  // An unchanged name leaves a private mesh in place, and a name that fails to load keeps the
  // current mesh.
  if (!v.IsReading() || name == before) return;
  if (name.empty()) {
    SetSharedMesh(nullptr);
  } else if (auto m = RenderAssets::LoadMesh(name)) {
    SetSharedMesh(std::move(m));
  }
}

// --- MeshRenderer ----------------------------------------------------------------------------------------

Mesh* MeshRenderer::drawnMesh() const {
  // The filter found is remembered to spare a component search on each call; an object without one
  // is searched every time.
  MeshFilter* f = mFilter.Get();
  if (!f) {
    f = gameObject().GetComponent<MeshFilter>();
    mFilter = f;
  }
  // A filter takes precedence even when its mesh is null, in which case the TextMesh is not tried.
  if (f) return f->sharedMesh().get();
  if (auto* t = gameObject().GetComponent<TextMesh>()) return t->mesh().get();
  return nullptr;
}

Bounds MeshRenderer::bounds() const {
  Mesh* mesh = drawnMesh();
  const Transform& t = transform();
  // The cached box holds only while mesh, mesh version and transform stamp all match. The uid is
  // compared as well as the address because a new mesh can be allocated where a destroyed one was.
  if (mesh && mesh == mBoundsMesh && mesh->uid() == mBoundsMeshUid && mesh->version() == mBoundsMeshVersion &&
      t.changeStamp() == mBoundsStamp)
    return mBounds;
  const Matrix4x4& m = t.localToWorldMatrix();
  // With no mesh the result is an empty box at the object's position, and the cache is left
  // untouched.
  if (!mesh) return Bounds(m.MultiplyPoint3x4({}), {});
  const Bounds& b = mesh->bounds();
  // The box of the transformed box: centre moves, extents add up by the absolute matrix.
  Vector3 c = m.MultiplyPoint3x4(b.center);
  Vector3 e = b.extents;
  // Absolute values keep rotated or mirrored axes from cancelling out. Extents (1, 2, 3) turned 90
  // degrees about z give (2, 1, 3); at 45 degrees x and y both become about 2.12, so the box may
  // be larger than the mesh needs.
  Vector3 we{std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
             std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
             std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z};
  mBounds.center = c;
  mBounds.extents = we;
  mBoundsMesh = mesh;
  mBoundsMeshUid = mesh->uid();
  mBoundsMeshVersion = mesh->version();
  mBoundsStamp = t.changeStamp();
  return mBounds;
}

ENGINE_REGISTER_COMPONENT(MeshFilter)
ENGINE_REGISTER_COMPONENT(MeshRenderer)

}  // namespace engine
