#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::CollisionFlags;
using engine::HasFlag;

constexpr float kSqrtHalf = 0.70710678f;

class PhysicsController : public PhysicsTest {
protected:
  Listener& ListenerOf(engine::CharacterController* cc) { return *cc->gameObject().GetComponent<Listener>(); }
};

// A wall whose near face passes through (10, 0, 0), facing back along (-1, 0, 1): met at 45 degrees by a
// motion along +x.
engine::BoxCollider* DiagonalWall(PhysicsTest& t, engine::World& world) {
  (void)t;
  SceneObject* o = world.CreateObject("Wall");
  Vector3 thickness(kSqrtHalf, 0, -kSqrtHalf);  // the box's local x after the turn
  o->transform().SetPositionAndRotation(Vector3(10, 0, 0) + thickness * 0.5f, Quaternion::Euler(0, 45, 0));
  auto* wall = o->AddComponent<engine::BoxCollider>();
  wall->SetSize({1, 10, 60});
  return wall;
}

TEST_F(PhysicsController, MovedIntoAWallAt45DegreesSlidesAlongItAndReportsItsNormal) {
  auto* wall = DiagonalWall(*this, world);
  auto* craft = Character("Craft", {0, 0, 0});
  CollisionFlags f = craft->Move({20, 0, 0});
  EXPECT_EQ(f, CollisionFlags::Sides);
  Vector3 p = craft->transform().position();
  // Touching the wall (0.5 from its plane), slid along it toward +z by the part of the motion left over.
  float gap = (10 - (p.x - p.z)) * kSqrtHalf;
  EXPECT_NEAR(gap, 0.5f, 0.02f);
  EXPECT_GT(p.z, 5.0f);
  EXPECT_NEAR(p.x - 9.29f, p.z, 0.05f);
  EXPECT_NEAR(p.y, 0, 1e-5);
  Listener& l = ListenerOf(craft);
  ASSERT_EQ(l.hits.size(), 1u);
  const auto& hit = l.hits[0];
  EXPECT_EQ(hit.collider, wall);
  EXPECT_EQ(hit.controller, craft);
  EXPECT_NEAR(hit.normal.x, -kSqrtHalf, 1e-3);
  EXPECT_NEAR(hit.normal.z, kSqrtHalf, 1e-3);
  EXPECT_NEAR(hit.normal.y, 0, 1e-3);
  EXPECT_NEAR(hit.moveDirection.x, 1, 1e-5);
  EXPECT_NEAR(hit.point.x - hit.point.z, 10, 0.02f);  // on the wall's face
  // Frame after frame it keeps sliding, touching the wall each time.
  for (int i = 0; i < 20; ++i) {
    world.Step();
    EXPECT_EQ(craft->Move({0.5f, 0, 0}), CollisionFlags::Sides);
  }
  Vector3 q = craft->transform().position();
  EXPECT_NEAR(q.z - p.z, 20 * 0.5f * 0.5f, 0.05f);  // half of each step survives the projection along x
  EXPECT_NEAR((10 - (q.x - q.z)) * kSqrtHalf, 0.5f, 0.02f);
  EXPECT_EQ(l.hits.size(), 21u);
}

enum class WallKind { Box, TriangleMesh, ConvexMesh };

class PhysicsControllerHeadOn : public PhysicsController, public ::testing::WithParamInterface<WallKind> {};

TEST_P(PhysicsControllerHeadOn, MovedHeadOnItStopsAndReportsTheContact) {
  SceneObject* w = Object("Wall", {10, 0, 0});
  engine::Collider* wall;
  if (GetParam() == WallKind::Box) {
    auto* b = w->AddComponent<engine::BoxCollider>();
    b->SetSize({1, 10, 10});
    wall = b;
  } else {
    auto* m = w->AddComponent<engine::MeshCollider>();
    m->SetConvex(GetParam() == WallKind::ConvexMesh);
    m->SetSharedMesh(BoxMesh({0.5f, 5, 5}));
    wall = m;
  }
  auto* craft = Character("Craft", {0, 0, 0});
  world.Step();
  Vector3 before = craft->transform().position();
  EXPECT_EQ(craft->Move({20, 0, 0}), CollisionFlags::Sides);
  Vector3 p = craft->transform().position();
  EXPECT_NEAR(p.x, 9.0f, 0.02f);  // face at 9.5, radius 0.5
  EXPECT_LT(p.x, 9.0f);
  EXPECT_NEAR(p.z, 0, 1e-4);
  Listener& l = ListenerOf(craft);
  ASSERT_EQ(l.hits.size(), 1u);
  EXPECT_EQ(l.hits[0].collider, wall);
  EXPECT_NEAR(l.hits[0].normal.x, -1, 1e-3);
  EXPECT_NEAR(l.hits[0].point.x, 9.5f, 0.02f);
  EXPECT_NEAR(l.hits[0].moveLength, p.x - before.x, 1e-4);
  // The hook ran with the controller already at its new place.
  EXPECT_EQ(l.positionAtHit[0], p);
  // Velocity is the displacement over the frame's time.
  EXPECT_NEAR(craft->velocity().x, (p.x - before.x) * 60, 0.01f);
  // Pushing on moves it no further and reports the wall again.
  EXPECT_EQ(craft->Move({1, 0, 0}), CollisionFlags::Sides);
  EXPECT_NEAR(craft->transform().position().x, p.x, 1e-4);
  EXPECT_NEAR(craft->velocity().x, 0, 0.01f);
  EXPECT_EQ(l.hits.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Walls, PhysicsControllerHeadOn,
                         ::testing::Values(WallKind::Box, WallKind::TriangleMesh, WallKind::ConvexMesh),
                         [](const auto& info) {
                           return std::string(info.param == WallKind::Box            ? "Box"
                                              : info.param == WallKind::TriangleMesh ? "TriangleMesh"
                                                                                     : "ConvexMesh");
                         });

TEST_F(PhysicsController, IgnoredLayerPairsPassThroughEachOther) {
  Box("Building", {10, 0, 0}, {1, 10, 10}, 10);
  auto* craft = Character("Craft", {0, 0, 0}, 11);
  physics.IgnoreLayerCollision(10, 11);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(11, 10));
  EXPECT_EQ(craft->Move({20, 0, 0}), CollisionFlags::None);
  EXPECT_NEAR(craft->transform().position().x, 20, 1e-4);
  EXPECT_TRUE(ListenerOf(craft).hits.empty());
  // Switched back on, the building blocks the way back.
  physics.IgnoreLayerCollision(10, 11, false);
  EXPECT_EQ(craft->Move({-20, 0, 0}), CollisionFlags::Sides);
  EXPECT_NEAR(craft->transform().position().x, 11.0f, 0.02f);
  // Other layers were never affected.
  craft->gameObject().SetLayer(3);
  physics.IgnoreLayerCollision(10, 11);
  EXPECT_EQ(craft->Move({-5, 0, 0}), CollisionFlags::Sides);
}

TEST_F(PhysicsController, FlagsFollowThePassThatMetSomething) {
  Box("Floor", {0, -5, 0}, {100, 2, 100});   // top at -4
  Box("Ceiling", {0, 6, 0}, {100, 2, 100});  // bottom at 5
  Box("Wall", {5, 0, 0}, {2, 20, 100});      // face at 4
  auto* craft = Character("Craft", {0, 0, 0});
  EXPECT_EQ(craft->Move({0, -10, 0}), CollisionFlags::Below);
  EXPECT_NEAR(craft->transform().position().y, -3, 0.02f);
  EXPECT_TRUE(craft->isGrounded());
  EXPECT_NEAR(ListenerOf(craft).hits.back().normal.y, 1, 1e-3);
  EXPECT_EQ(craft->Move({0, 20, 0}), CollisionFlags::Above);
  EXPECT_NEAR(craft->transform().position().y, 4, 0.02f);
  EXPECT_NEAR(ListenerOf(craft).hits.back().normal.y, -1, 1e-3);
  EXPECT_FALSE(craft->isGrounded());
  // A fall forward into the wall and onto the floor: both in one move, each collider reported once.
  size_t before = ListenerOf(craft).hits.size();
  EXPECT_EQ(craft->Move({10, -10, 0}), CollisionFlags::Sides | CollisionFlags::Below);
  Vector3 p = craft->transform().position();
  EXPECT_NEAR(p.x, 3.5f, 0.02f);
  EXPECT_NEAR(p.y, -3, 0.02f);
  EXPECT_EQ(ListenerOf(craft).hits.size(), before + 2);
}

TEST_F(PhysicsController, StepOffsetClimbsLowLedgesOnlyFromTheGround) {
  Box("Floor", {0, -1, 0}, {100, 2, 100});    // top at 0
  Box("Ledge", {5, 0.1f, 0}, {4, 0.2f, 10});  // top at 0.2, near face at 3
  auto* craft = Character("Craft", {0, 1.02f, 0});
  craft->SetStepOffset(0.3f);
  craft->Move({0, -0.1f, 0});  // settle on the floor
  ASSERT_TRUE(craft->isGrounded());
  craft->Move({4, -0.1f, 0});
  Vector3 p = craft->transform().position();
  EXPECT_NEAR(p.x, 4, 1e-3);       // went over the edge
  EXPECT_NEAR(p.y, 1.21f, 0.02f);  // and stands on the ledge
  EXPECT_TRUE(craft->isGrounded());
  // With no step offset the same ledge is a wall.
  craft->transform().SetPosition({0, 1.02f, 0});
  craft->SetStepOffset(0);
  craft->Move({0, -0.1f, 0});
  EXPECT_EQ(craft->Move({4, -0.1f, 0}), CollisionFlags::Sides | CollisionFlags::Below);
  EXPECT_LT(craft->transform().position().x, 3.0f);
}

// Moves that graze a wall at a hair's angle must not creep into it over many frames.
TEST_F(PhysicsController, GrazingMovesNeverCreepIntoAWall) {
  Box("Wall", {0, 0, -2}, {1000, 10, 2});  // face at z = -1
  auto* craft = Character("Craft", {0, 0, -0.49f});
  for (int i = 0; i < 300; ++i) craft->Move({1, 0, -0.0005f});
  EXPECT_GE(craft->transform().position().z, -0.5f);
  EXPECT_EQ(craft->Move({0, 0, -1}), CollisionFlags::Sides);
  EXPECT_GE(craft->transform().position().z, -0.5f);
}

TEST_F(PhysicsController, TeleportsAreTakenAsTheNewStart) {
  Box("Wall", {10, 0, 0}, {1, 10, 10});
  auto* craft = Character("Craft", {0, 0, 0});
  craft->transform().SetPosition({20, 0, 0});  // past the wall
  EXPECT_EQ(craft->Move({5, 0, 0}), CollisionFlags::None);
  EXPECT_NEAR(craft->transform().position().x, 25, 1e-4);
  // Put inside the wall, it can leave in any direction.
  craft->transform().SetPosition({10, 0, 0});
  EXPECT_EQ(craft->Move({0, 0, 10}), CollisionFlags::None);
  EXPECT_NEAR(craft->transform().position().z, 10, 1e-4);
}

TEST_F(PhysicsController, OwnCollidersTriggersAndScaleAreHandled) {
  auto* craft = Character("Craft", {0, 0, 0});
  // A solid child in front of the capsule moves with it and never blocks it.
  SceneObject* nose = world.CreateObject("Nose", &craft->transform());
  nose->transform().SetLocalPosition({1, 0, 0});
  nose->AddComponent<engine::BoxCollider>();
  Sphere("Cloud", {5, 0, 0}, 2)->SetIsTrigger(true);
  EXPECT_EQ(craft->Move({10, 0, 0}), CollisionFlags::None);
  EXPECT_NEAR(craft->transform().position().x, 10, 1e-4);
  // Scale grows the capsule: radius with x and z, height with y.
  Box("Wall", {20, 0, 0}, {1, 10, 10});
  craft->transform().SetLocalScale({2, 1, 1});
  craft->Move({10, 0, 0});
  EXPECT_NEAR(craft->transform().position().x, 18.5f, 0.03f);  // radius 1 now
  // The centre offset moves the capsule: raised 8 (scaled), it clears the wall's top at 5.
  craft->SetCenter({0, 4, 0});
  craft->transform().SetLocalScale({1, 2, 1});
  EXPECT_EQ(craft->Move({10, 0, 0}), CollisionFlags::None);
}

TEST_F(PhysicsController, InactiveOrPausedControllers) {
  auto* craft = Character("Craft", {0, 0, 0});
  world.SetTimeScale(0);
  world.Step();
  craft->Move({1, 0, 0});
  EXPECT_EQ(craft->velocity(), Vector3::zero());
  EXPECT_NEAR(craft->transform().position().x, 1, 1e-5);
  craft->SetEnabled(false);
  engine::LogCapture cap;
  EXPECT_EQ(craft->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "inactive or disabled"));
  EXPECT_NEAR(craft->transform().position().x, 1, 1e-5);
}

// Hooks may change the world: this one switches off the building layer, as a death does.
class DiesOnContact : public engine::Component {
  ENGINE_COMPONENT(DiesOnContact)
  int calls = 0;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override {
    ++calls;
    engine::PhysicsWorld::Current()->IgnoreLayerCollision(10, 11);
    engine::DestroyImmediate(&hit.gameObject());
    // Moving from inside the hook is refused rather than recursing.
    engine::LogCapture quiet;
    EXPECT_EQ(hit.controller->Move({1, 0, 0}), CollisionFlags::None);
  }
};

TEST_F(PhysicsController, HooksMayChangeTheWorld) {
  Box("A", {10, 0, 0}, {1, 10, 10}, 10);
  Box("B", {20, 0, 0}, {1, 10, 10}, 10);
  auto* craft = Character("Craft", {0, 0, 0}, 11);
  auto* dies = craft->gameObject().AddComponent<DiesOnContact>();
  craft->Move({20, 0, 0});
  EXPECT_EQ(dies->calls, 1);
  EXPECT_EQ(world.Find("A"), nullptr);
  EXPECT_EQ(craft->Move({20, 0, 0}), CollisionFlags::None);  // B is on the ignored layer now
}

}  // namespace
}  // namespace physicstest
