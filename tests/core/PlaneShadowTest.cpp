// The planar shadow: its projection matrix for each kind of light, and the shadow copy that follows its
// caster and publishes the matrices.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/PlaneShadow.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace core_test {
namespace {

using engine::LightType;
using engine::Vector3;
using engine::Vector4;

// The fourth component is 1 so that the matrix's translation applies. The result is left
// undivided, because the point light case checks the raw w.
Vector4 Apply(const engine::Matrix4x4& m, Vector3 p) { return m * Vector4{p.x, p.y, p.z, 1}; }
// Needs a non-zero w. With a point light, w falls to 0 for a point level with the light, so the
// test points stay away from that height.
Vector3 Divided(Vector4 v) { return {v.x / v.w, v.y / v.w, v.z / v.w}; }

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(PlaneShadowProjection, GroundWithLightsStraightDown_TheWorkedCases) {
  // The last argument of Projection is the previous matrix, which matters to a light type that has
  // no projection of its own.
  const engine::Matrix4x4 none = engine::Matrix4x4::zero();
  // Directional, straight down: d = 1, c = 0, (x, h, z) lands on (x, 0, z).
  const engine::Matrix4x4 dir = PlaneShadow::Projection(LightType::Directional, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, none);
  // Raw entries are compared here because the division by w would hide a factor common to the
  // whole matrix.
  EXPECT_FLOAT_EQ(dir(3, 3), 1);
  EXPECT_FLOAT_EQ(dir(0, 3), 0);
  ExpectNear(Divided(Apply(dir, {7, 12, -3})), {7, 0, -3});
  // Point light at (0, 10, 0): d = -10, c = 10, and (2, 5, 0) gives (20, 0, 0) with w = 5, that is (4, 0, 0).
  const engine::Matrix4x4 point = PlaneShadow::Projection(LightType::Point, {0, 10, 0}, {0, 1, 0}, {0, 0, 0}, none);
  const Vector4 raw = Apply(point, {2, 5, 0});
  // By hand: x is 2 * 10 = 20 and w is 10 - 5 = 5. The ray from height 10 moves 2 across while
  // falling 5, so it has moved 4 across at the ground, which is 20 / 5.
  EXPECT_NEAR(raw.x, 20, 1e-4f);
  EXPECT_NEAR(raw.y, 0, 1e-4f);
  EXPECT_NEAR(raw.w, 5, 1e-4f);
  ExpectNear(Divided(raw), {4, 0, 0});
  // An area light keeps whatever the last projection was: all zero with none before, the last one otherwise.
  EXPECT_EQ(PlaneShadow::Projection(LightType::Area, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, none), none);
  // Exact equality shows that the light and plane arguments have no influence here; the previous
  // matrix comes back unchanged.
  EXPECT_EQ(PlaneShadow::Projection(LightType::Area, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, point), point);
}

// Every projected point lies on the plane, and on the line from the point along the light (directional and
// spot) or through the light (point).
TEST(PlaneShadowProjection, ProjectedPointsLieOnThePlaneAndOnTheLightRay) {
  struct Case {
    LightType type;
    Vector3 light;  // direction, or position
    Vector3 planeUp, planePoint;
  };
  // Directions and plane normals have length 1, so the dot product below is a true distance. The
  // planes are also raised and tilted, which catches a projection that only works through the
  // origin or along the y axis.
  const Case cases[] = {
      {LightType::Directional, Vector3{0.3f, -1, 0.2f}.normalized(), {0, 1, 0}, {0, 0, 0}},
      {LightType::Spot, Vector3{-0.5f, -0.7f, 0.1f}.normalized(), {0, 1, 0}, {0, 2, 0}},
      {LightType::Directional, Vector3{0, -1, 0}, Vector3{0.1f, 1, 0}.normalized(), {5, 1, -2}},
      {LightType::Point, {0, 40, 0}, {0, 1, 0}, {0, 0, 0}},
      {LightType::Point, {12, 30, -8}, Vector3{0, 1, 0.15f}.normalized(), {0, 0.5f, 0}},
  };
  // Not every point is above its plane: (100, 1, -50) is below the spot case's plane at height 2,
  // so its projection runs backwards, up against the light's direction.
  const Vector3 points[] = {{2, 5, 0}, {-30, 12, 7}, {100, 1, -50}, {0, 20, 0}};
  for (const Case& c : cases) {
    const engine::Matrix4x4 m =
        PlaneShadow::Projection(c.type, c.light, c.planeUp, c.planePoint, engine::Matrix4x4::zero());
    for (Vector3 p : points) {
      SCOPED_TRACE(testing::Message() << "light type " << static_cast<int>(c.type) << ", point (" << p.x << ", " << p.y
                                      << ", " << p.z << ")");
      const Vector3 q = Divided(Apply(m, p));
      EXPECT_NEAR(Vector3::Dot(q - c.planePoint, c.planeUp), 0, 1e-2f) << "on the plane";
      // A point light has a different ray for each point, from the light through that point; the
      // other types use one direction for all of them.
      const Vector3 ray = c.type == LightType::Point ? p - c.light : c.light;
      const Vector3 along = q - p;
      // Parallel vectors have a zero cross product, but rounding error grows with their length, so
      // the tolerance does too: 0.02 close to the plane, about 2 for a projection 100 units away.
      EXPECT_NEAR(Vector3::Cross(along, ray).magnitude(), 0, 2e-2f * (1 + along.magnitude())) << "on the light ray";
    }
  }
}

// A small scene for the component: a sun shining straight down, a ground plane at the origin, a
// camera and a cube as caster. The shadow is not made in SetUp, so each test picks the renderer to
// project, including one without a mesh or none at all.
class PlaneShadowTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    engine::SceneObject* sun = engine::SceneObject::Create("Sun");
    sun->transform().SetEulerAngles({90, 0, 0});  // forward straight down
    light = sun->AddComponent<engine::Light>();
    light->SetType(LightType::Directional);
    engine::SceneObject* ground = engine::SceneObject::Create("Ground");
    // Only the transform is handed on, so the ground needs no mesh or collider.
    plane = &ground->transform();
    engine::SceneObject* camObj = engine::SceneObject::Create("Camera");
    camObj->transform().SetPosition({0, 30, -60});
    cam = camObj->AddComponent<engine::Camera>();
    caster = engine::SceneObject::Create("Wing");
    caster->transform().SetPosition({10, 40, 5});
    caster->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Primitives::Get(engine::PrimitiveType::Cube));
    casterRenderer = caster->AddComponent<engine::MeshRenderer>();
    shadowMat = engine::Material::Create("PlanarShadow");
  }
  // A shadow component on its own object, filled in as the spawn manager does, started by one frame.
  PlaneShadow* Shadow(engine::Renderer* renderer) {
    engine::SceneObject* o = engine::SceneObject::Create("Shadow");
    auto* s = o->AddComponent<PlaneShadow>();
    s->shadowMaterial = shadowMat;
    s->SetLight(light);
    s->SetPlane(plane);
    s->SetCamera(cam);
    s->SetProjectedRenderer(renderer);
    // The setters must all come before this frame, since the component sets itself up in it and
    // the tests query IsSetup straight afterwards.
    Frames(1);
    return s;
  }
  // These raw pointers do not own their objects. The material is held by shared_ptr, so it
  // outlives a shadow destroyed in mid-test.
  engine::Light* light = nullptr;
  engine::Transform* plane = nullptr;
  engine::Camera* cam = nullptr;
  engine::SceneObject* caster = nullptr;
  engine::MeshRenderer* casterRenderer = nullptr;
  std::shared_ptr<engine::Material> shadowMat;
};

TEST_F(PlaneShadowTest, Copy_SharesTheMeshFollowsTheCasterAndPublishesTheMatrices) {
  PlaneShadow* s = Shadow(casterRenderer);
  // Stops the test here on failure, because everything below dereferences the copy.
  ASSERT_TRUE(s->IsSetup());
  engine::SceneObject* copy = s->shadowObject();
  EXPECT_EQ(copy->name(), "Wing shadow");
  EXPECT_EQ(copy->GetComponent<engine::MeshFilter>()->sharedMesh(), caster->GetComponent<engine::MeshFilter>()->sharedMesh());
  auto* r = copy->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial(), shadowMat);
  // The copy is itself the shadow, so it must neither cast nor receive another one.
  EXPECT_FALSE(r->castShadows());
  EXPECT_FALSE(r->receiveShadows());
  ExpectNear(copy->transform().position(), {10, 40, 5});
  // Shader globals are a single set shared by all materials, so a second active shadow component
  // would write to the same names.
  EXPECT_EQ(engine::Shader::GetGlobalMatrix("_projectionMatrix"), s->mat);
  EXPECT_EQ(engine::Shader::GetGlobalMatrix("_view"), cam->worldToCameraMatrix());
  EXPECT_EQ(engine::Shader::GetGlobalMatrix("_viewInv"), cam->cameraToWorldMatrix());
  const Vector4 normal = shadowMat->GetVector("_planeNormal");
  EXPECT_NEAR(normal.y, 1, 1e-5f);
  // A w of 0 marks the normal as a direction, which translation must not move.
  EXPECT_FLOAT_EQ(normal.w, 0);

  // Every 0.1 s it catches up with the caster; asked to, every frame.
  caster->transform().SetPosition({50, 40, 5});
  Frames(1);
  // One frame is about 0.017 s, well short of the 0.1 s interval, so the copy must still lag. The
  // six frames that follow bring the total to about 0.117 s, just past it.
  EXPECT_LT(copy->transform().position().x, 50);
  Frames(6);
  ExpectNear(copy->transform().position(), {50, 40, 5});
  s->bUpdateEveryFrame = true;
  caster->transform().SetPosition({60, 40, 5});
  Frames(1);
  ExpectNear(copy->transform().position(), {60, 40, 5});

  s->SetShadowEnabled(false);
  EXPECT_FALSE(r->enabled());
  s->SetShadowEnabled(true);
  EXPECT_TRUE(r->enabled());
  // The copy goes with the component.
  const engine::Ref<engine::SceneObject> copyRef = copy;
  engine::Destroy(&s->gameObject());
  Frames(2);
  EXPECT_FALSE(copyRef);
}

TEST_F(PlaneShadowTest, Failures_NoLightDoesNothingAndAnotherRendererHasNoShadowMaterial) {
  PlaneShadow* s = Shadow(casterRenderer);
  const engine::Matrix4x4 before = s->mat;
  s->theLight = nullptr;
  caster->transform().SetPosition({-80, 40, 5});
  // Called directly, so no timer is involved. The caster was moved first so that a copy that still
  // followed it would show up at -80.
  s->UpdateShadow();
  EXPECT_EQ(s->mat, before);
  EXPECT_NE(s->shadowObject()->transform().position().x, -80);

  engine::SceneObject* line = engine::SceneObject::Create("Line");
  engine::LineRenderer* lr = line->AddComponent<engine::LineRenderer>();
  // Opened before the next two shadows are made, since their messages are logged during the frame
  // run inside Shadow.
  engine::LogCapture log;
  PlaneShadow* other = Shadow(lr);
  ASSERT_TRUE(other->IsSetup());
  // A line renderer still counts as a caster, so setup succeeds, but the copy has no mesh renderer
  // to carry the shadow material.
  EXPECT_EQ(other->shadowObject()->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_TRUE(log.Contains("no shadow material"));

  // Without a caster there is nothing to copy: said once, and nothing set up.
  PlaneShadow* bare = Shadow(nullptr);
  EXPECT_FALSE(bare->IsSetup());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "has no mesh to cast"));
}

TEST_F(PlaneShadowTest, Disabled_TheCopyHidesWithItsCasterAndComesBack) {
  PlaneShadow* s = Shadow(casterRenderer);
  engine::SceneObject* copy = s->shadowObject();
  s->gameObject().SetActive(false);
  // The copy is a separate object, so the component has to switch it along with its own. No frame
  // runs in between: the change must be immediate.
  EXPECT_FALSE(copy->activeSelf());
  s->gameObject().SetActive(true);
  EXPECT_TRUE(copy->activeSelf());
  caster->transform().SetPosition({-5, 40, 5});
  // Seven frames outlast the 0.1 s interval, which shows that the periodic update resumes after
  // the component was off.
  Frames(7);
  ExpectNear(copy->transform().position(), {-5, 40, 5});
}

}  // namespace
}  // namespace core_test
