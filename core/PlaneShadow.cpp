/*
 * Draws a flat shadow of one mesh on a plane by rendering a second copy of the mesh through a
 * projection matrix. SetUp builds the copy from the caster's renderer, and must have succeeded
 * before updates have any effect. A routine then refreshes placement, matrix and plane normal
 * about ten times a second, or Update does so each frame when asked. Enabling and disabling the
 * component shows and hides the copy along with it.
 */
#include "core/PlaneShadow.h"

#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

ENGINE_REGISTER_COMPONENT(PlaneShadow)

using engine::Matrix4x4;
using engine::Vector3;

namespace {
int Id(const char* name) { return engine::Shader::PropertyToID(name); }
}  // namespace

PlaneShadow::PlaneShadow() = default;

// A copy of the component casts nothing until it is set up itself: the shadow object stays the original's.
PlaneShadow::PlaneShadow(const PlaneShadow& o)
    : Component(o),
      plane(o.plane),
      objToProjectRenderer(o.objToProjectRenderer),
      objToProjectTransform(o.objToProjectTransform),
      shadowMaterial(o.shadowMaterial),
      theLight(o.theLight),
      cam(o.cam),
      bUpdateEveryFrame(o.bUpdateEveryFrame),
      mat(o.mat),
      L(o.L),
      n(o.n),
      E(o.E),
      c(o.c),
      d(o.d) {}

// The caster's transform is not visited, because SetUp derives it from the renderer.
void PlaneShadow::Reflect(engine::FieldVisitor& v) {
  Component::Reflect(v);
  engine::Visit(v, "plane", plane);
  engine::Visit(v, "objToProjectRenderer", objToProjectRenderer);
  engine::ReflectMaterial(v, "shadowMaterial", shadowMaterial);
  engine::Visit(v, "theLight", theLight);
  engine::Visit(v, "cam", cam);
  engine::Visit(v, "bUpdateEveryFrame", bUpdateEveryFrame);
}

// Camera, light and plane are read at every update, so a change shows at the next one.
void PlaneShadow::SetCamera(engine::Camera* camera) { cam = camera; }
void PlaneShadow::SetLight(engine::Light* light) { theLight = light; }
void PlaneShadow::SetPlane(engine::Transform* planeTransform) { plane = planeTransform; }
// Read by SetUp alone, so it has to be set before; once the shadow exists a new renderer changes
// nothing.
void PlaneShadow::SetProjectedRenderer(engine::Renderer* renderer) { objToProjectRenderer = renderer; }

// Builds a matrix that moves a point along the light's ray onto the plane once the result is
// divided by its w. The light vector is a direction for spot and directional lights and a position
// for point lights. Other types get the previous matrix back unchanged.
Matrix4x4 PlaneShadow::Projection(engine::LightType type, Vector3 lightVector, Vector3 planeUp, Vector3 planePoint,
                                  const Matrix4x4& previous) {
  const Vector3 normal = -planeUp;
  const Vector3& l = lightVector;
  const float ln = Vector3::Dot(l, normal);
  Matrix4x4 m = previous;
  if (type == engine::LightType::Spot || type == engine::LightType::Directional) {
    // For the ground plane and light direction (1, -1, 0), dd = 1 and cc = 0, and the point (3, 5,
    // 2) lands on (8, 0, 2). A direction parallel to the plane makes dd, and with it w, zero: such
    // a ray never meets the plane.
    const float dd = ln;
    const float cc = Vector3::Dot(planePoint, normal);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m(i, j) = -normal[j] * l[i] + (i == j ? dd : 0.0f);
      m(i, 3) = cc * l[i];
    }
    m(3, 0) = m(3, 1) = m(3, 2) = 0;
    m(3, 3) = dd;
  } else if (type == engine::LightType::Point) {
    // Here w varies with the point, which spreads the shadow. A light at (0, 10, 0) over the
    // ground gives dd = -10 and cc = 10; the point (2, 5, 0) becomes (20, 0, 0) with w = 5, so it
    // lands on (4, 0, 0).
    const float dd = ln;
    const float cc = Vector3::Dot(planePoint, normal) - dd;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m(i, j) = l[i] * normal[j] + (i == j ? cc : 0.0f);
      m(i, 3) = -l[i] * (cc + dd);
    }
    for (int j = 0; j < 3; ++j) m(3, j) = normal[j];
    m(3, 3) = -dd;
  }
  return m;
}

void PlaneShadow::SetUp() {
  // Once: a pooled cloud's shadow is made with the cloud, before the component first starts.
  if (IsSetup()) return;
  engine::Renderer* source = objToProjectRenderer.Get();
  if (!source) {
    engine::Log::Warning("PlaneShadow on " + gameObject().name() + " has no mesh to cast; it draws no shadow");
    // No copy is made, so UpdateShadow returns at its first test.
    return;
  }
  objToProjectTransform = &source->transform();
  // Under the component's own object, so it goes with it (a pooled cloud that never ran its hooks included)
  // and hides with it; its placement is set in world space at every update.
  engine::SceneObject* copy = engine::SceneObject::Create(source->gameObject().name() + " shadow", &transform());
  _objShadow = copy;
  // Shown only while its caster's component runs (a pooled cloud waits inactive).
  copy->SetActive(isActiveAndEnabled());
  // A caster of another renderer type gets an empty object and no material, and its updates end at
  // the material test.
  if (dynamic_cast<engine::MeshRenderer*>(source)) {
    auto* filter = copy->AddComponent<engine::MeshFilter>();
    if (const auto* sourceFilter = source->gameObject().GetComponent<engine::MeshFilter>())
      filter->SetSharedMesh(sourceFilter->sharedMesh());
    auto* r = copy->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(shadowMaterial);
    // The copy is itself the shadow, so it takes no part in the engine's own shadows.
    r->SetCastShadows(false);
    r->SetReceiveShadows(false);
    _shadowMaterial = r->sharedMaterial();
  }
}

void PlaneShadow::UpdateShadow() {
  engine::SceneObject* copy = _objShadow.Get();
  engine::Light* light = theLight.Get();
  if (!copy || !light) return;
  // If the caster is gone, the copy keeps its last placement.
  if (engine::Transform* caster = objToProjectTransform.Get()) {
    copy->transform().SetPositionAndRotation(caster->position(), caster->rotation());
    copy->transform().SetLocalScale(caster->localScale());
  }
  const engine::LightType type = light->type();
  // Without a plane the shadow falls on the ground through the origin, facing up.
  const Vector3 up = plane ? plane->up() : Vector3::up();
  const Vector3 at = plane ? plane->position() : Vector3::zero();
  L = type == engine::LightType::Point ? light->transform().position() : light->transform().forward();
  n = -up;
  E = at;
  // These terms mirror the ones Projection works out for itself; the matrix is not built from
  // them.
  if (type == engine::LightType::Point) {
    d = Vector3::Dot(L, n);
    c = Vector3::Dot(E, n) - d;
  } else if (type == engine::LightType::Spot || type == engine::LightType::Directional) {
    d = Vector3::Dot(L, n);
    c = Vector3::Dot(E, n);
  }
  // Passing the current matrix in keeps it in force for light types that Projection does not
  // handle.
  mat = Projection(type, L, up, at, mat);
  static const int projectionId = Id("_projectionMatrix"), viewInvId = Id("_viewInv"), viewId = Id("_view");
  static const int planeNormalId = Id("_planeNormal");
  // Global shader values are shared: materials that read them see the matrix of whichever
  // component wrote last. The plane normal below goes to the material instead.
  engine::Shader::SetGlobalMatrix(projectionId, mat);
  if (engine::Camera* camera = cam.Get()) {
    engine::Shader::SetGlobalMatrix(viewInvId, camera->cameraToWorldMatrix());
    engine::Shader::SetGlobalMatrix(viewId, camera->worldToCameraMatrix());
  }
  if (!_shadowMaterial) {
    engine::Log::Info("no shadow material");
    return;
  }
  _shadowMaterial->SetVector(planeNormalId, {up.x, up.y, up.z, 0});
}

// Switches the renderer and not the object, so it stays independent of the hiding done by
// OnDisable. Before SetUp it has no effect.
void PlaneShadow::SetShadowEnabled(bool enabled) {
  engine::SceneObject* copy = _objShadow.Get();
  if (engine::Renderer* r = copy ? copy->GetComponent<engine::MeshRenderer>() : nullptr) r->SetEnabled(enabled);
}

void PlaneShadow::Start() {
  SetUp();
  StartRoutine("UpdateShadowThread", UpdateShadowThread());
}

// A pooled cloud is switched off and on: its shadow goes and comes with it (deactivation stopped the
// routine, and Start does not run twice).
void PlaneShadow::OnEnable() {
  engine::SceneObject* copy = _objShadow.Get();
  if (!copy) return;
  copy->SetActive(true);
  // The check prevents a second loop beside one that is still running.
  if (!IsRoutineRunning("UpdateShadowThread")) StartRoutine("UpdateShadowThread", UpdateShadowThread());
}

void PlaneShadow::OnDisable() {
  if (engine::SceneObject* copy = _objShadow.Get()) copy->SetActive(false);
}

// The first update comes without delay. Between updates a moving caster's shadow lags by up to
// about a tenth of a second, unless bUpdateEveryFrame is set.
engine::Routine PlaneShadow::UpdateShadowThread() {
  for (;;) {
    UpdateShadow();
    co_await engine::WaitForSeconds{0.1f};
  }
}

void PlaneShadow::Update() {
  if (bUpdateEveryFrame) UpdateShadow();
}

// Clearing the reference makes later calls on this component find no shadow and return.
void PlaneShadow::OnDestroy() {
  if (engine::SceneObject* copy = _objShadow.Get()) engine::Destroy(copy);
  _objShadow = nullptr;
}
