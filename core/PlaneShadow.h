// The shadow of one mesh (the craft, a cloud) flattened onto a plane (the ground) as seen from one light. It
// keeps a copy of the mesh drawn with a shadow material ("PlanarShadow"), follows the caster with it every
// 0.1 s (or every frame when asked) and publishes the planar projection as the global "_projectionMatrix",
// with the camera's "_view" and "_viewInv", which the shadow shader flattens the copy with.
//
//   shadow->plane = &groundPlane->transform();      // its up is the plane's upward normal
//   shadow->theLight = sunLight;
//   shadow->objToProjectRenderer = shipMesh;        // before the component starts
//
// The matrices are globals: every shadow drawn in a frame uses the last update's, which is right as long as
// all shadows share one light and one plane (the sun and the ground).
#pragma once

#include <memory>

#include "engine/math/Math.h"
#include "engine/math/Matrix4x4.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace engine {
class Camera;
class Light;
class Material;
class Renderer;
class SceneObject;
class Transform;
enum class LightType;
}  // namespace engine

class PlaneShadow : public engine::Component {
  ENGINE_COMPONENT(PlaneShadow)
  PlaneShadow();
  PlaneShadow(const PlaneShadow& other);

  engine::Ref<engine::Transform> plane;
  engine::Ref<engine::Renderer> objToProjectRenderer;
  engine::Ref<engine::Transform> objToProjectTransform;
  std::shared_ptr<engine::Material> shadowMaterial;
  engine::Ref<engine::Light> theLight;
  engine::Ref<engine::Camera> cam;
  bool bUpdateEveryFrame = false;

  // The projection of the last update, and its parts: the light's direction (spot, directional) or position
  // (point), the plane's normal (its up negated) and position, and the two dot products.
  engine::Matrix4x4 mat = engine::Matrix4x4::zero();
  engine::Vector3 L, n, E;
  float c = 0, d = 0;

  // Setters the spawn manager uses.
  void SetCamera(engine::Camera* camera);
  void SetLight(engine::Light* light);
  void SetPlane(engine::Transform* planeTransform);
  void SetProjectedRenderer(engine::Renderer* renderer);

  // Builds the hidden copy of the caster; needs objToProjectRenderer. Runs when the component starts.
  void SetUp();
  // Moves the copy onto the caster and publishes the matrices.
  void UpdateShadow();
  // Shows or hides the copy; callers test IsSetup first.
  void SetShadowEnabled(bool enabled);
  bool IsSetup() const { return static_cast<bool>(_objShadow); }
  engine::SceneObject* shadowObject() const { return _objShadow.Get(); }
  const std::shared_ptr<engine::Material>& shadowMaterialInUse() const { return _shadowMaterial; }

  // The projection for a light of that type: directional and spot lights project along lightVector (their
  // forward), point lights from lightVector (their position). Other types keep `previous`.
  static engine::Matrix4x4 Projection(engine::LightType type, engine::Vector3 lightVector, engine::Vector3 planeUp,
                                      engine::Vector3 planePoint, const engine::Matrix4x4& previous);

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

private:
  engine::Routine UpdateShadowThread();
  engine::Ref<engine::SceneObject> _objShadow;
  std::shared_ptr<engine::Material> _shadowMaterial;
};
