// Projectors cast their material onto whatever lies in their frustum (decals on the craft's wings): the
// material's "_ShadowTex" is projected along the projector's forward axis and multiplied into the surfaces
// it falls on. Objects on layers in ignoreLayers are left alone.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

class Projector final : public Component {
  ENGINE_COMPONENT(Projector)
  Projector() = default;
  Projector(const Projector&) = default;
  ~Projector() override;

  static const std::vector<Projector*>& allProjectors();

  // Shared, like a renderer's: assigning never copies. Copy by hand for a projector of its own.
  const std::shared_ptr<Material>& material() const { return mMaterial; }
  void SetMaterial(std::shared_ptr<Material> m) { mMaterial = std::move(m); }

  float nearClipPlane() const { return mNear; }
  void SetNearClipPlane(float n) { mNear = n; }
  float farClipPlane() const { return mFar; }
  void SetFarClipPlane(float f) { mFar = f; }
  float fieldOfView() const { return mFieldOfView; }
  void SetFieldOfView(float f) { mFieldOfView = f; }
  float aspectRatio() const { return mAspect; }
  void SetAspectRatio(float a) { mAspect = a; }
  bool orthographic() const { return mOrthographic; }
  void SetOrthographic(bool o) { mOrthographic = o; }
  float orthographicSize() const { return mOrthographicSize; }
  void SetOrthographicSize(float s) { mOrthographicSize = s; }
  uint32_t ignoreLayers() const { return mIgnoreLayers; }
  void SetIgnoreLayers(uint32_t mask) { mIgnoreLayers = mask; }

  // World to projector clip space; texture coordinates are its xy mapped from [-1, 1] to [0, 1].
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToProjectorMatrix() const;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(FieldVisitor& v) override;
  detail::RegistrySlot& registrySlot() { return mSlot; }

private:
  std::shared_ptr<Material> mMaterial;
  float mNear = 0.1f;
  float mFar = 100;
  float mFieldOfView = 60;
  float mAspect = 1;
  bool mOrthographic = false;
  float mOrthographicSize = 10;
  uint32_t mIgnoreLayers = 0;
  detail::RegistrySlot mSlot;
};

}  // namespace engine
