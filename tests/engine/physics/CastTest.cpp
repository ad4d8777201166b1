/*
 * Checks casts and overlaps against small scenes whose answers follow from plain arithmetic: which
 * collider is met first, how far away, and with what contact point and normal. The tests place
 * shapes through the fixture's helpers or a scene text, then query the physics world and compare.
 * A transform changed on a collider already in the world reaches the queries only after a world
 * step or SyncTransforms, while a collider switched on or resized is seen by the next query, so
 * the tests sync in the first case and not in the second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Collider;
using engine::QueryTriggers;
using engine::RaycastHit;

constexpr int kBuildings = 10, kGround = 12, kClouds = 14;
// Queries take a mask with one bit per layer, not a layer number: 1 << 10 is 1024 and 1 << 12 is
// 4096, so this mask is 5120. Passing kBuildings itself would select layers 1 and 3, the bits set
// in 10.
constexpr int kBuildingsAndGround = (1 << kBuildings) | (1 << kGround);

class PhysicsCast : public PhysicsTest {};

// What a building can be made of: each kind of collider gives the same roof.
enum class Kind { Box, ConvexMesh, TriangleMesh };

// Makes the same solid from any of the kinds, centred on pos, so one set of expected numbers
// serves all of them. The roof lies at pos.y + size.y / 2: a centre at 10 and a height of 20 put
// it at 20. The world owns the object, and the returned pointer is only for comparing with hits.
Collider* Building(PhysicsTest& t, engine::World& world, Kind kind, Vector3 pos, Vector3 size) {
  if (kind == Kind::Box) {
    SceneObject* o = world.CreateObject("Building");
    o->SetLayer(kBuildings);
    o->transform().SetPosition(pos);
    auto* b = o->AddComponent<engine::BoxCollider>();
    b->SetSize(size);
    return b;
  }
  (void)t;
  auto* o = world.CreateObject("Building");
  o->SetLayer(kBuildings);
  o->transform().SetPosition(pos);
  auto* m = o->AddComponent<engine::MeshCollider>();
  m->SetConvex(kind == Kind::ConvexMesh);
  // BoxMesh takes half extents, whereas the box collider above takes the full size; without the
  // halving the mesh roof would stand at 30 instead of 20.
  m->SetSharedMesh(BoxMesh(size * 0.5f));
  return m;
}

// Each TEST_P on this fixture runs once for each Kind listed in the instantiation below, and
// GetParam gives the current one.
class PhysicsCastByKind : public PhysicsCast, public ::testing::WithParamInterface<Kind> {};

// The ray starts at y = 100, so the roof at 20 is 80 away and the ground's top, at -1 + 1 = 0, is
// 100 away. Both layers are in the mask, so the roof has to win by distance and not by filtering.
// At x = 20 the ray is clear of the building, which ends at 7.5, and a limit of 79 stops one unit
// above the roof.
TEST_P(PhysicsCastByKind, DownwardRayOverARoofHitsTheRoofNotTheGround) {
  auto* ground = Box("Ground", {0, -1, 0}, {1000, 2, 1000}, kGround);
  Collider* building = Building(*this, world, GetParam(), {0, 10, 0}, {15, 20, 15});
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({2, 100, 3}, Vector3::down(), &hit, 200, kBuildingsAndGround));
  EXPECT_EQ(hit.collider, building);
  EXPECT_NEAR(hit.distance, 80, 2e-3);
  EXPECT_NEAR(hit.point.y, 20, 2e-3);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3);
  // Beside the building the same ray reaches the ground.
  ASSERT_TRUE(physics.Raycast({20, 100, 3}, Vector3::down(), &hit, 200, kBuildingsAndGround));
  EXPECT_EQ(hit.collider, ground);
  EXPECT_NEAR(hit.distance, 100, 2e-3);
  // And a ray too short for the roof hits nothing.
  EXPECT_FALSE(physics.Raycast({2, 100, 3}, Vector3::down(), &hit, 79, kBuildingsAndGround));
}

// The hit distance is how far the sphere's centre travels, while the hit point lies on the surface
// touched. From 50 the centre stops at 22, which is 28 travelled, and the point is at 20.
TEST_P(PhysicsCastByKind, SphereCastStopsAtTheRoofSurface) {
  Building(*this, world, GetParam(), {0, 10, 0}, {15, 20, 15});
  RaycastHit hit;
  ASSERT_TRUE(physics.SphereCast({0, 50, 0}, 2, Vector3::down(), &hit, 100));
  EXPECT_NEAR(hit.distance, 28, 2e-3);  // the sphere's centre stops 2 above the roof
  EXPECT_NEAR(hit.point.y, 20, 2e-3);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PhysicsCastByKind, ::testing::Values(Kind::Box, Kind::ConvexMesh, Kind::TriangleMesh),
                         [](const auto& info) {
                           // The returned text becomes part of the test name, so it must be unique
                           // for each value and hold only letters, digits and underscores.
                           return std::string(info.param == Kind::Box          ? "Box"
                                              : info.param == Kind::ConvexMesh ? "ConvexMesh"
                                                                               : "TriangleMesh");
                         });

// A cast that starts inside a collider doesn't report it, whatever the shape; what lies beyond still counts.
TEST_F(PhysicsCast, CastStartingInsideAColliderSkipsIt) {
  struct Case {
    const char* name;
    // Adds the shape to a bare object at the origin. The shapes have to reach 0.5 from their
    // centre along x before scaling, since one expected distance is shared by all the cases.
    std::function<Collider*(SceneObject*)> make;
  };
  const Case cases[] = {
      {"box", [](SceneObject* o) { return o->AddComponent<engine::BoxCollider>(); }},
      {"sphere", [](SceneObject* o) { return o->AddComponent<engine::SphereCollider>(); }},
      {"capsule", [](SceneObject* o) { return o->AddComponent<engine::CapsuleCollider>(); }},
      {"convex mesh",
       [](SceneObject* o) {
         auto* m = o->AddComponent<engine::MeshCollider>();
         m->SetConvex(true);
         m->SetSharedMesh(BoxMesh({0.5f, 0.5f, 0.5f}));
         return m;
       }},
      {"triangle mesh",
       [](SceneObject* o) {
         auto* m = o->AddComponent<engine::MeshCollider>();
         m->SetSharedMesh(BoxMesh({0.5f, 0.5f, 0.5f}));
         return m;
       }},
  };
  auto* wall = Box("Wall", {10, 0, 0}, {1, 10, 10});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Object(c.name, {0, 0, 0});
    Collider* inside = c.make(o);
    // Doubling the scale moves each surface from 0.5 to 1 unit from the centre, so the casts from
    // (0.1, 0.2, 0) start well inside, the 0.25 sphere included. The scale changes after the
    // collider was added, hence the sync.
    o->transform().SetLocalScale({2, 2, 2});
    physics.SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0.1f, 0.2f, 0}, Vector3::right(), &hit, 100));
    EXPECT_EQ(hit.collider, wall);
    ASSERT_TRUE(physics.SphereCast({0.1f, 0.2f, 0}, 0.25f, Vector3::right(), &hit, 100));
    EXPECT_EQ(hit.collider, wall);
    // From outside, the same collider is met first.
    ASSERT_TRUE(physics.Raycast({-5, 0, 0}, Vector3::right(), &hit, 100));
    EXPECT_EQ(hit.collider, inside);
    // From x = -5 to the scaled surface at x = -1.
    EXPECT_NEAR(hit.distance, 4, 2e-3);
    ASSERT_TRUE(physics.SphereCast({-5, 0, 0}, 0.25f, Vector3::right(), &hit, 100));
    EXPECT_EQ(hit.collider, inside);
    // The next case builds its shape in the same spot, so this one has to be gone first or it
    // could be reported in place of the new one.
    world.DestroyImmediate(o);
  }
}

TEST_F(PhysicsCast, TriggerInclusionFollowsTheFlagAndTheGlobalSetting) {
  auto* cloud = Sphere("Cloud", {5, 0, 0}, 1, kClouds);
  cloud->SetIsTrigger(true);
  auto* wall = Box("Wall", {10, 0, 0}, {1, 10, 10}, kBuildings);
  const int mask = (1 << kBuildings) | (1 << kClouds);
  struct Case {
    QueryTriggers triggers;
    bool globalHits;
    Collider* expected;
  };
  // An explicit Collide or Ignore overrides the global setting, so the first two rows set the
  // global to the opposite. Only UseGlobal follows it. The cloud begins at x = 4 and the wall at
  // 9.5, so the cloud is the nearer hit whenever triggers count.
  const Case cases[] = {
      {QueryTriggers::Collide, false, cloud},
      {QueryTriggers::Ignore, true, wall},
      {QueryTriggers::UseGlobal, true, cloud},
      {QueryTriggers::UseGlobal, false, wall},
  };
  for (const Case& c : cases) {
    physics.SetQueriesHitTriggers(c.globalHits);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit, 100, mask, c.triggers));
    EXPECT_EQ(hit.collider, c.expected);
    ASSERT_TRUE(physics.SphereCast({0, 0, 0}, 0.5f, Vector3::right(), &hit, 100, mask, c.triggers));
    EXPECT_EQ(hit.collider, c.expected);
    std::vector<Collider*> found;
    // The sphere spans x from -1 to 11 and so touches both the cloud and the wall: 2 with triggers
    // counted, 1 without.
    EXPECT_EQ(physics.OverlapSphere({5, 0, 0}, 6, found, mask, c.triggers), c.expected == cloud ? 2 : 1);
  }
}

// The three boxes stand in line, with near faces at 1.5 (hidden), 4.5 (near) and 9.5 (far), so
// each mask shows by its first hit which layers it lets through. No box is on layer 7, so that
// mask finds nothing.
TEST_F(PhysicsCast, LayerMaskAndIgnoreRaycastLayer) {
  auto* near = Box("Near", {5, 0, 0}, {1, 1, 1}, 3);
  auto* far = Box("Far", {10, 0, 0}, {1, 1, 1}, 4);
  auto* hidden = Box("Hidden", {2, 0, 0}, {1, 1, 1}, engine::kIgnoreRaycastLayer);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit));
  EXPECT_EQ(hit.collider, near);  // the default mask leaves the ignore-raycast layer out
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit, 100, 1 << 4));
  EXPECT_EQ(hit.collider, far);
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit, 100, engine::kAllLayers));
  EXPECT_EQ(hit.collider, hidden);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit, 100, 1 << 7));
}

// The wall's near face is at x = 10 - 1 = 9, so an end at 8.9 falls short and one at 9.1 just
// crosses it. A line whose two ends coincide has no direction and returns false.
TEST_F(PhysicsCast, LinecastReachesOnlyAsFarAsItsEnd) {
  auto* wall = Box("Wall", {10, 0, 0}, {2, 10, 10});
  RaycastHit hit;
  EXPECT_FALSE(physics.Linecast({0, 0, 0}, {8.9f, 0, 0}, &hit));
  ASSERT_TRUE(physics.Linecast({0, 0, 0}, {9.1f, 0, 0}, &hit));
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 9, 1e-4);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5);
  EXPECT_FALSE(physics.Linecast({3, 0, 0}, {3, 0, 0}, &hit));
}

TEST_F(PhysicsCast, RotatedAndScaledShapesAreWhereTheirTransformsPutThem) {
  // A box turned 45 degrees about y: its corner points at the ray.
  Box("Turned", {10, 0, 0}, {2, 2, 2}, 0, Quaternion::Euler(0, 45, 0));
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit));
  // Half the diagonal of the 2 by 2 footprint is sqrt(2), about 1.414, so the corner is met at
  // about 8.586; an unturned box would be met at 9.
  EXPECT_NEAR(hit.distance, 10 - std::sqrt(2.0f), 1e-4);
  // A sphere radius grows with the largest scale axis.
  auto* s = Sphere("Scaled", {0, 0, 10}, 0.5f);
  s->transform().SetLocalScale({1, 3, 2});
  physics.SyncTransforms();
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::forward(), &hit));
  EXPECT_EQ(hit.collider, s);
  // The largest scale, 3, is on y, although the ray runs along z where the scale is 2. The radius
  // becomes 0.5 * 3 = 1.5 and the hit is at 10 - 1.5 = 8.5; using the z scale would give 9.
  EXPECT_NEAR(hit.distance, 8.5f, 1e-4);
  // A capsule along x, under a parent scaled along x.
  SceneObject* parent = Object("Parent", {0, 5, 0});
  parent->transform().SetLocalScale({2, 1, 1});
  // The parent is scaled before the child exists, so the capsule joins the world with the scale
  // already in place and needs no sync.
  SceneObject* child = world.CreateObject("Capsule", &parent->transform());
  auto* cap = child->AddComponent<engine::CapsuleCollider>();
  // Direction 0 lays the capsule along x, the axis the parent doubles: its height of 4 becomes 8,
  // its end sits at x = -4, and a ray from -10 travels 6.
  cap->SetDirection(0);
  cap->SetHeight(4);
  cap->SetRadius(0.5f);
  ASSERT_TRUE(physics.Raycast({-10, 5, 0}, Vector3::right(), &hit));
  EXPECT_EQ(hit.collider, cap);
  EXPECT_NEAR(hit.distance, 6, 1e-4);  // 8 units end to end, centred on the parent
  EXPECT_NEAR(hit.normal.x, -1, 1e-4);
}

TEST_F(PhysicsCast, TriangleMeshesAreMetOnlyFromTheFront) {
  auto* floor = Object("Floor", {0, 0, 0})->AddComponent<engine::MeshCollider>();
  floor->SetSharedMesh(FloorMesh(50));
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({1, 10, 1}, Vector3::down(), &hit));
  EXPECT_NEAR(hit.distance, 10, 1e-4);
  EXPECT_NEAR(hit.normal.y, 1, 1e-5);
  // From below, the ray meets the back of the floor's triangles and passes through.
  EXPECT_FALSE(physics.Raycast({1, -10, 1}, Vector3::up(), &hit));
  // A mirrored placement keeps the same side in front.
  floor->transform().SetLocalScale({-1, 1, 1});
  physics.SyncTransforms();
  // A negative scale on one axis reverses the winding of the triangles. If the front were taken
  // from the winding alone, these two answers would trade places.
  EXPECT_TRUE(physics.Raycast({1, 10, 1}, Vector3::down(), &hit));
  EXPECT_FALSE(physics.Raycast({1, -10, 1}, Vector3::up(), &hit));
}

TEST_F(PhysicsCast, SphereCastMeetsEdgesAndPassesGaps) {
  // Two boxes 2 apart: a sphere of radius 0.9 fits between them, one of radius 1.1 does not.
  Box("Left", {0, 0, -2}, {2, 2, 2});
  Box("Right", {0, 0, 2}, {2, 2, 2});
  RaycastHit hit;
  EXPECT_FALSE(physics.SphereCast({-10, 0, 0}, 0.9f, Vector3::right(), &hit, 20));
  ASSERT_TRUE(physics.SphereCast({-10, 0, 0}, 1.1f, Vector3::right(), &hit, 20));
  // It touches the boxes' near edges at x = -1, z = +-1.
  float expected = 9 - std::sqrt(1.1f * 1.1f - 1.0f);
  // The sphere's centre runs along z = 0 and each edge is 1 away sideways, so contact comes
  // sqrt(1.21 - 1), about 0.458, before x = -1. The centre stops at about -1.458, having travelled
  // about 8.542.
  EXPECT_NEAR(hit.distance, expected, 2e-3);
  EXPECT_NEAR(hit.point.x, -1, 2e-3);
  // Both edges are reached at the same moment and either box may be reported, so only the size of
  // z is checked.
  EXPECT_NEAR(std::fabs(hit.point.z), 1, 2e-3);
}

// A ends at x = 1 and B begins at x = 2, so from 1.5 each is 0.5 away: a radius of 0.6 touches
// both and 0.4 neither.
TEST_F(PhysicsCast, OverlapSphereFindsWhatTouchesIt) {
  auto* a = Box("A", {0, 0, 0}, {2, 2, 2});
  auto* b = Sphere("B", {3, 0, 0}, 1);
  Box("Far", {10, 0, 0}, {2, 2, 2});
  std::vector<Collider*> found;
  EXPECT_EQ(physics.OverlapSphere({1.5f, 0, 0}, 0.6f, found), 2);
  EXPECT_NE(std::find(found.begin(), found.end(), a), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), b), found.end());
  EXPECT_EQ(physics.OverlapSphere({1.5f, 0, 0}, 0.4f, found), 0);
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.1f, found), 1);  // inside a box counts
}

// Leaving and returning both show in the next query with no step between. On return the box is
// placed from its current transform, so the move made while it was off counts: the ray along z
// meets it at 7 - 0.5 = 6.5, and its old place on x is empty. Switching off the component alone
// works like switching off the object.
TEST_F(PhysicsCast, DisabledCollidersLeaveAndComeBackWhereTheyAreNow) {
  auto* box = Box("Pooled", {5, 0, 0}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit));
  box->gameObject().SetActive(false);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit));
  EXPECT_EQ(physics.colliderCount(), 0u);
  // Placed again somewhere else while out of the world.
  box->transform().SetPosition({0, 0, 7});
  box->gameObject().SetActive(true);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit));
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::forward(), &hit));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-4);
  box->SetEnabled(false);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::forward(), &hit));
}

TEST_F(PhysicsCast, MovedCollidersAreSeenAfterTheStep) {
  auto* box = Box("Mover", {5, 0, 0}, {1, 1, 1});
  box->transform().SetPosition({0, 0, 5});
  world.Step();
  RaycastHit hit;
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit));
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::forward(), &hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
  // A changed size takes effect at once.
  box->SetSize({3, 3, 3});
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, Vector3::forward(), &hit));
  // The half size grows from 0.5 to 1.5, so the face comes forward from 4.5 to 3.5 without another
  // step.
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4);
}

// The world's tree is rebuilt after many insertions and refitted when much of the world moves at once
// (the floating origin): every collider must still be found where it is.
TEST_F(PhysicsCast, EveryColliderIsFoundThroughRebuildsAndBulkMoves) {
  std::vector<engine::BoxCollider*> boxes;
  for (int i = 0; i < 400; ++i)
    boxes.push_back(Box("B" + std::to_string(i), {float(i % 20) * 10, 0, float(i / 20) * 10}, {2, 2, 2}));
  // Lies under the whole grid with its top at -4, below the boxes' undersides at -1. A downward
  // ray that misses its box therefore hits the ground, which is why the checks compare the
  // collider and not just the hit.
  auto* ground = Box("Ground", {95, -5, 95}, {400, 2, 400});
  // Expects boxes[i] to stand at grid slot i, column i % 20 and row i / 20, ten units apart, plus
  // the offset: box 45 belongs at x = 50, z = 20. The small sphere at a box's centre must find
  // exactly one collider, so a duplicate entry counts as a miss too. Misses are counted, so a
  // broken tree gives one failure for each check instead of hundreds.
  auto checkAll = [&](Vector3 offset, const char* when) {
    SCOPED_TRACE(when);
    int misses = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      Vector3 p = Vector3(float(i % 20) * 10, 0, float(i / 20) * 10) + offset;
      RaycastHit hit;
      if (!physics.Raycast(p + Vector3(0, 50, 0), Vector3::down(), &hit) || hit.collider != boxes[i]) ++misses;
      std::vector<Collider*> found;
      if (physics.OverlapSphere(p, 0.5f, found) != 1) ++misses;
    }
    EXPECT_EQ(misses, 0);
  };
  checkAll({}, "loaded one by one");
  world.Step();  // rebuilds the tree
  checkAll({}, "rebuilt");
  // Everything moves by the same offset.
  for (auto* b : boxes) b->transform().Translate({-500, 0, 0}, engine::Space::World);
  ground->transform().Translate({-500, 0, 0}, engine::Space::World);
  world.Step();
  checkAll({-500, 0, 0}, "shifted together");
  // A third of them swap places with far ones, in one frame.
  for (size_t i = 0; i < boxes.size(); i += 3) {
    size_t j = boxes.size() - 1 - i;
    Vector3 a = boxes[i]->transform().position(), b = boxes[j]->transform().position();
    boxes[i]->transform().SetPosition(b);
    boxes[j]->transform().SetPosition(a);
    std::swap(boxes[i], boxes[j]);
  }
  world.Step();
  checkAll({-500, 0, 0}, "shuffled");
  // One creeps away in short steps, each frame: it keeps its place in the tree and the boxes above it grow.
  for (int step = 1; step <= 40; ++step) {
    // Forty moves of 0.5 take the box 20 units out along -z, still above the ground, so losing it
    // would show as a hit on the wrong collider.
    boxes[0]->transform().Translate({0, 0, -0.5f}, engine::Space::World);
    world.Step();
    Vector3 p = boxes[0]->transform().position();
    RaycastHit creep;
    ASSERT_TRUE(physics.Raycast(p + Vector3(0, 50, 0), Vector3::down(), &creep)) << "step " << step;
    EXPECT_EQ(creep.collider, boxes[0]);
  }
  // A child follows its parent.
  SceneObject* parent = Object("Parent", {0, 100, 0});
  SceneObject* child = world.CreateObject("Child", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 5});
  auto* childBox = child->AddComponent<engine::BoxCollider>();
  parent->transform().SetPosition({1000, 100, 0});
  world.Step();
  RaycastHit hit;
  // Only the parent was moved; the child's own local position is untouched, and its box must be
  // found at (1000, 100, 5).
  ASSERT_TRUE(physics.Raycast({1000, 120, 5}, Vector3::down(), &hit));
  EXPECT_EQ(hit.collider, childBox);
}

TEST_F(PhysicsCast, DegenerateCastsHitNothing) {
  Box("Box", {5, 0, 0}, {1, 1, 1});
  RaycastHit hit;
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::zero(), &hit));
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit, -1));
  // NaN compares false with everything, so a test such as distance < 0 alone would let it through.
  // An infinite distance, by contrast, is a valid limit.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit, std::nanf("")));
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, Vector3::right(), &hit, engine::Mathf::Infinity));
  EXPECT_TRUE(physics.SphereCast({0, 0, 0}, 3, Vector3::right(), &hit));
  // The box's near face is at 4.5 and the sphere's radius is 3, so the centre travels 1.5.
  EXPECT_NEAR(hit.distance, 1.5f, 2e-3);
}

// Uses no fixture because it needs to decide when a physics world exists. The collider is made
// before any, is picked up by the first one constructed, outlives it with its size intact, and is
// picked up again by the next.
TEST(PhysicsWorldLifetime, CollidersJoinALaterWorldAndKeepTheirStateWithoutOne) {
  engine::World world;
  auto* box = world.CreateObject("Box")->AddComponent<engine::BoxCollider>();
  box->SetSize({2, 2, 2});
  box->transform().SetPosition({5, 0, 0});
  {
    engine::LogCapture quiet;
    // With no physics world the static call returns false; the capture holds whatever is logged
    // meanwhile.
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, Vector3::right()));
  }
  {
    engine::PhysicsWorld physics;
    RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 0, 0}, Vector3::right(), &hit));
    EXPECT_NEAR(hit.distance, 4, 1e-4);
  }
  EXPECT_EQ(box->size(), Vector3(2, 2, 2));
  engine::PhysicsWorld again;
  EXPECT_EQ(again.colliderCount(), 1u);
  EXPECT_TRUE(engine::Physics::Raycast({0, 0, 0}, Vector3::right()));
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

// Scene files name the physics components and set their fields; what they build is in the world at once.
TEST(PhysicsSceneFile, CollidersFromASceneFileCollide) {
  engine::World world;
  // Declared after the scene world, so it is destroyed first, while the colliders still exist.
  engine::PhysicsWorld physics;
  engine::LogCapture cap;
  int id = world.LoadSceneFromText(R"({"objects": [
    {"name": "Roof", "layer": 10, "position": [0, 10, 0],
     "components": [{"type": "BoxCollider", "mSize": [10, 2, 10]}, {"type": "Rigidbody", "mIsKinematic": true}]},
    {"name": "Cloud", "layer": 14, "position": [0, 30, 0],
     "components": [{"type": "SphereCollider", "mRadius": 4, "mIsTrigger": true}]},
    {"name": "Craft", "layer": 11, "position": [0, 50, 0],
     "components": [{"type": "CharacterController", "mHeight": 3, "mRadius": 1, "mStepOffset": 0.5}]}
  ]})",
                                   "physics");
  ASSERT_GT(id, 0);
  EXPECT_FALSE(cap.Contains(engine::LogLevel::Error, ""));
  RaycastHit hit;
  // Sees both layers, with no step since loading. The cloud's top is at 30 + 4 = 34, so from 45 it
  // is met after 11, before the roof.
  ASSERT_TRUE(physics.Raycast({0, 45, 0}, Vector3::down(), &hit, 100, (1 << 10) | (1 << 14)));
  EXPECT_EQ(hit.gameObject()->name(), "Cloud");
  EXPECT_NEAR(hit.distance, 11, 1e-3);
  ASSERT_TRUE(physics.Raycast({0, 45, 0}, Vector3::down(), &hit, 100, 1 << 10, QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject()->name(), "Roof");
  EXPECT_TRUE(hit.rigidbody() && hit.rigidbody()->isKinematic());
  auto* craft = world.Find("Craft")->GetComponent<engine::CharacterController>();
  EXPECT_FLOAT_EQ(craft->stepOffset(), 0.5f);
  // Asks for far more than the way down: from 50 this would end at -50. The roof's top at 10 + 1 =
  // 11 stops the craft, and its centre rests half its height of 3 above that, at 12.5.
  craft->Move({0, -100, 0});
  EXPECT_NEAR(craft->transform().position().y, 11 + 1.5f, 0.02f);  // standing on the roof, through the cloud
}

}  // namespace
}  // namespace physicstest
