/*
 * Keeps enabled projectors in a shared registry and supplies the two matrices that place and shape
 * their projection. OnEnable and OnDisable maintain the list that allProjectors returns.
 */
#include "engine/render/Projector.h"

#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

// Removes the projector here as well, so the registry keeps no pointer to a destroyed one.
Projector::~Projector() { RenderRegistry::projectors().Remove(mSlot); }
void Projector::OnEnable() { RenderRegistry::projectors().Add(this, mSlot); }
void Projector::OnDisable() { RenderRegistry::projectors().Remove(mSlot); }
const std::vector<Projector*>& Projector::allProjectors() { return RenderRegistry::projectors().items(); }

// The orthographic size is half the height: size 10 with aspect 2 spans -20 to 20 across and -10
// to 10 up.
Matrix4x4 Projector::projectionMatrix() const {
  if (mOrthographic)
    return Matrix4x4::Ortho(-mOrthographicSize * mAspect, mOrthographicSize * mAspect, -mOrthographicSize,
                            mOrthographicSize, mNear, mFar);
  return Matrix4x4::Perspective(mFieldOfView, mAspect, mNear, mFar);
}

Matrix4x4 Projector::worldToProjectorMatrix() const {
  const Transform& t = transform();
  // Scale is fixed at one, so scaling the object doesn't resize its projection.
  return Matrix4x4::TRS(t.position(), t.rotation(), {1, 1, 1}).inverse();
}

void Projector::Reflect(FieldVisitor& v) {
  ReflectMaterial(v, "mMaterial", mMaterial);
  Visit(v, "mNearClipPlane", mNear);
  Visit(v, "mFarClipPlane", mFar);
  Visit(v, "mFieldOfView", mFieldOfView);
  Visit(v, "mAspectRatio", mAspect);
  Visit(v, "mOrthographic", mOrthographic);
  Visit(v, "mOrthographicSize", mOrthographicSize);
  Visit(v, "mIgnoreLayers", mIgnoreLayers);
}

ENGINE_REGISTER_COMPONENT(Projector)

}  // namespace engine
