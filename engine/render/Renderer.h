// Renderers draw something of their object with shared materials; MeshFilter holds the mesh that a
// MeshRenderer draws. Scene files name meshes by primitive ("Cube") and materials by resource path
// ("Materials/Building"); see RenderAssets.h.
//
//   auto* f = obj->AddComponent<engine::MeshFilter>();
//   f->SetSharedMesh(engine::Primitives::Get(engine::PrimitiveType::Cube));
//   auto* r = obj->AddComponent<engine::MeshRenderer>();
//   r->SetSharedMaterial(buildingMat);       // shared: no copy
//   r->material()->SetColor({1, 0, 0, 1});   // this renderer's own copy, made on first use
#pragma once

#include <memory>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
enum class RendererKind { Mesh, Line, Trail, Particles };

class Renderer : public Component {
public:
  ~Renderer() override;
  virtual RendererKind kind() const = 0;

  // Materials, one per submesh (the last repeats for extra submeshes).
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return mMaterials; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  std::shared_ptr<Material> sharedMaterial() const { return mMaterials.empty() ? nullptr : mMaterials[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // Assigning is sharing, as with SetSharedMaterial.
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
  // This renderer's own copy of its first material, made on the first call (and again after another
  // material was assigned). Null when the renderer has no material.
  std::shared_ptr<Material> material();
  // Own copies of every material.
  const std::vector<std::shared_ptr<Material>>& materials();

  ShadowCastingMode shadowCastingMode() const { return mShadowCasting; }
  void SetShadowCastingMode(ShadowCastingMode m) { mShadowCasting = m; }
  bool castShadows() const { return mShadowCasting != ShadowCastingMode::Off; }
  void SetCastShadows(bool on) { mShadowCasting = on ? ShadowCastingMode::On : ShadowCastingMode::Off; }
  bool receiveShadows() const { return mReceiveShadows; }
  void SetReceiveShadows(bool on) { mReceiveShadows = on; }
  int sortingOrder() const { return mSortingOrder; }
  void SetSortingOrder(int o) { mSortingOrder = o; }

  // World-space bounds of what it draws.
  virtual Bounds bounds() const = 0;
  // True if some camera drew it in the last rendered frame (headless: if it was inside a camera's view).
  bool isVisible() const { return mVisibleFrame >= 0 && mVisibleFrame + 1 >= sRenderedFrame; }

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(FieldVisitor& v) override;

  // Renderer bookkeeping.
  detail::RegistrySlot& registrySlot() { return mSlot; }
  void MarkVisible(int64_t frame) { mVisibleFrame = frame; }
  static void SetRenderedFrame(int64_t f) { sRenderedFrame = f; }

protected:
  Renderer() = default;
  // Copies share the materials; copies this renderer made for itself stay its own.
  Renderer(const Renderer& o);

private:
  std::vector<std::shared_ptr<Material>> mMaterials;
  std::vector<std::shared_ptr<Material>> mOwned;  // copies this renderer made for itself
  ShadowCastingMode mShadowCasting = ShadowCastingMode::On;
  bool mReceiveShadows = true;
  int mSortingOrder = 0;
  int64_t mVisibleFrame = -2;
  detail::RegistrySlot mSlot;
  static inline int64_t sRenderedFrame = 0;
};

class MeshFilter final : public Component {
  ENGINE_COMPONENT(MeshFilter)
  MeshFilter() = default;
  MeshFilter(const MeshFilter& o);

  const std::shared_ptr<Mesh>& sharedMesh() const { return mMesh; }
  void SetSharedMesh(std::shared_ptr<Mesh> m);
  // This filter's own copy, made on the first call (and again after another mesh was assigned).
  std::shared_ptr<Mesh> mesh();
  void SetMesh(std::shared_ptr<Mesh> m) { SetSharedMesh(std::move(m)); }

  void Reflect(FieldVisitor& v) override;

private:
  std::shared_ptr<Mesh> mMesh;
  bool mOwned = false;
};

class TextMesh;

class MeshRenderer final : public Renderer {
  ENGINE_COMPONENT(MeshRenderer)
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& o) : Renderer(o) {}  // the filter and bounds are found afresh on the copy
  RendererKind kind() const override { return RendererKind::Mesh; }
  Bounds bounds() const override;
  // The mesh drawn: the object's MeshFilter's, else its TextMesh's. Null when there is none.
  Mesh* drawnMesh() const;

private:
  mutable Ref<MeshFilter> mFilter;
  // World bounds, kept while the transform and the mesh stay as they were (most of a field never moves).
  mutable Bounds mBounds;
  mutable const Mesh* mBoundsMesh = nullptr;
  mutable uint64_t mBoundsMeshUid = 0;
  mutable uint32_t mBoundsMeshVersion = 0;
  mutable uint32_t mBoundsStamp = 0;
};

// Helpers for reflecting asset references by name.
void ReflectMaterials(FieldVisitor& v, const char* name, std::vector<std::shared_ptr<Material>>& materials);
void ReflectMaterial(FieldVisitor& v, const char* name, std::shared_ptr<Material>& material);
void ReflectTexture(FieldVisitor& v, const char* name, std::shared_ptr<class Texture>& texture);

}  // namespace engine
