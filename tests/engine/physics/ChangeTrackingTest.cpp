// [Physics][Sync] A step syncs the colliders whose transforms reported a change, not every collider: each way a
// collider can be moved (its transform, a parent, a new parent) reaches the collision world, a collider that
// moved and then left or went away is dropped from the list it was waiting in, and casts still see colliders
// as of the last step unless SyncTransforms is called.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace physicstest;
using engine::Collider;
using engine::RaycastHit;

namespace {

class PhysicsSync : public PhysicsTest {
public:
  engine::BoxCollider* Near() { return Box("Near", {5, 0, 0}, {2, 2, 2}); }

protected:
  // The distance from the origin along +x to what the ray hits, or -1.
  float Right() {
    RaycastHit hit;
    return physics.Raycast({0, 0, 0}, Vector3::right(), &hit) ? hit.distance : -1.0f;
  }
};

}  // namespace

TEST_F(PhysicsSync, CastsSeeTheLastStepUntilSynced) {
  auto* box = Box("Box", {10, 0, 0}, {2, 2, 2});
  world.Step();
  box->transform().SetPosition({20, 0, 0});
  EXPECT_NEAR(Right(), 9, 1e-4) << "until the step, where it was";
  physics.SyncTransforms();
  EXPECT_NEAR(Right(), 19, 1e-4);
  box->transform().SetPosition({30, 0, 0});
  world.Step();
  EXPECT_NEAR(Right(), 29, 1e-4);
  // Standing still through many steps, it stays where it is.
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_NEAR(Right(), 29, 1e-4);
}

TEST_F(PhysicsSync, ParentsMovesAndNewParentsReachTheCollider) {
  SceneObject* parent = Object("Parent", {0, 0, 0});
  auto* box = Box("Child", {10, 0, 0}, {2, 2, 2});
  box->transform().SetParent(&parent->transform(), true);
  world.Step();
  ASSERT_NEAR(Right(), 9, 1e-4);
  // The parent moves: the child's collider follows at the step.
  parent->transform().SetPosition({5, 0, 0});
  world.Step();
  EXPECT_NEAR(Right(), 14, 1e-4);
  // Re-parented under another parent that moved this frame, keeping its local placement.
  SceneObject* other = Object("Other", {0, 0, 0});
  world.Step();
  other->transform().SetPosition({40, 0, 0});
  box->transform().SetParent(&other->transform(), false);
  world.Step();
  EXPECT_NEAR(Right(), 49, 1e-4);
  // A grandparent's move reaches down through the chain.
  other->transform().SetParent(&parent->transform(), true);
  world.Step();
  EXPECT_NEAR(Right(), 49, 1e-4) << "keeping the world placement moves nothing";
  parent->transform().SetPosition({-5, 0, 0});
  world.Step();
  EXPECT_NEAR(Right(), 39, 1e-4);
}

TEST_F(PhysicsSync, MovedThenDeactivatedDestroyedOrHandedOnLeavesNothingBehind) {
  // Each case moves a collider and then takes it out of the world before the step.
  struct Case {
    const char* label;
    void (*after)(engine::BoxCollider&);
    float seen;  // what the ray finds after the steps
  };
  const Case cases[] = {
      {"deactivated", [](engine::BoxCollider& b) { b.gameObject().SetActive(false); }, -1},
      {"disabled", [](engine::BoxCollider& b) { b.SetEnabled(false); }, -1},
      {"destroyed", [](engine::BoxCollider& b) { engine::DestroyImmediate(&b.gameObject()); }, -1},
      {"collider destroyed", [](engine::BoxCollider& b) { engine::DestroyImmediate(&b); }, -1},
      {"back on", [](engine::BoxCollider& b) {
         b.gameObject().SetActive(false);
         b.gameObject().SetActive(true);
       }, 19},
      {"moved while off", [](engine::BoxCollider& b) {
         b.gameObject().SetActive(false);
         b.transform().SetPosition({30, 0, 0});
         b.gameObject().SetActive(true);
       }, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto* box = Box(c.label, {10, 0, 0}, {2, 2, 2});
    world.Step();
    box->transform().SetPosition({20, 0, 0});
    c.after(*box);
    world.Step();  // frees what was destroyed: a step after it must not reach it
    world.Step();
    EXPECT_NEAR(Right(), c.seen, 1e-4);
    if (engine::SceneObject* o = engine::SceneObject::Find(c.label)) engine::DestroyImmediate(o);
    world.Step();
    ASSERT_EQ(physics.colliderCount(), 0u);
  }
}

TEST_F(PhysicsSync, SwitchesAreSeenByTheNextCastBeforeAnyStep) {
  // Each case switches colliders on and off (the box starts at 10, synced) and casts at once, with no step
  // between: what the cast sees, and the world's count, then the same after a step.
  struct Case {
    const char* label;
    void (*act)(PhysicsSync&, engine::BoxCollider&);
    float seen;
    size_t count;
  };
  const Case cases[] = {
      {"deactivated", [](PhysicsSync&, engine::BoxCollider& b) { b.gameObject().SetActive(false); }, -1, 0},
      {"off, moved, on", [](PhysicsSync&, engine::BoxCollider& b) {
         b.gameObject().SetActive(false);
         b.transform().SetPosition({30, 0, 0});
         b.gameObject().SetActive(true);
       }, 29, 1},
      {"on, moved after", [](PhysicsSync&, engine::BoxCollider& b) {
         b.gameObject().SetActive(false);
         b.gameObject().SetActive(true);
         b.transform().SetPosition({30, 0, 0});  // seen at the step, as any move
       }, 9, 1},
      {"off, on, off", [](PhysicsSync&, engine::BoxCollider& b) {
         b.SetEnabled(false);
         b.SetEnabled(true);
         b.SetEnabled(false);
       }, -1, 0},
      {"off, then destroyed", [](PhysicsSync&, engine::BoxCollider& b) {
         b.gameObject().SetActive(false);
         engine::DestroyImmediate(&b.gameObject());
       }, -1, 0},
      {"a new one nearer", [](PhysicsSync& t, engine::BoxCollider&) { t.Near(); }, 4, 2},
      {"a new one, off at once", [](PhysicsSync& t, engine::BoxCollider&) {
         t.Near()->gameObject().SetActive(false);
       }, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto* box = Box(c.label, {10, 0, 0}, {2, 2, 2});
    world.Step();
    c.act(*this, *box);
    EXPECT_NEAR(Right(), c.seen, 1e-4);
    EXPECT_EQ(physics.colliderCount(), c.count);
    world.Step();
    world.Step();
    EXPECT_EQ(physics.colliderCount(), c.count);
    for (const char* name : {c.label, "Near"})
      if (engine::SceneObject* o = engine::SceneObject::Find(name)) engine::DestroyImmediate(o);
    ASSERT_EQ(physics.colliderCount(), 0u);
  }
}

TEST(PhysicsSyncWorlds, AWorldThatGoesWithSwitchesWaitingLeavesNothingPointingAtIt) {
  engine::World world;
  engine::PhysicsWorld first(nullptr);
  SceneObject* a = world.CreateObject("A");
  a->transform().SetPosition({10, 0, 0});
  a->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
  SceneObject* b = world.CreateObject("B");
  b->transform().SetPosition({20, 0, 0});
  b->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
  {
    engine::PhysicsWorld second(nullptr);
    ASSERT_EQ(second.colliderCount(), 2u);
    a->SetActive(false);  // waits to leave the second world
    b->SetActive(false);
    b->SetActive(true);   // back before it left
    SceneObject* c = world.CreateObject("C");  // waits to join it
    c->AddComponent<engine::BoxCollider>();
    engine::DestroyImmediate(c);
  }
  // The first world takes over what is enabled; the deactivated one joins it when it comes back on.
  EXPECT_EQ(first.colliderCount(), 1u);
  RaycastHit hit;
  ASSERT_TRUE(first.Raycast({0, 0, 0}, Vector3::right(), &hit));
  EXPECT_NEAR(hit.distance, 19, 1e-4);
  a->SetActive(true);
  ASSERT_TRUE(first.Raycast({0, 0, 0}, Vector3::right(), &hit));
  EXPECT_NEAR(hit.distance, 9, 1e-4);
  engine::DestroyImmediate(a);
  engine::DestroyImmediate(b);
  first.Step();
  EXPECT_EQ(first.colliderCount(), 0u);
  EXPECT_FALSE(first.Raycast({0, 0, 0}, Vector3::right()));
}

TEST(PhysicsSyncWorlds, AMovedColliderHandedToAnotherWorldIsNotKeptByTheFirst) {
  engine::World world;
  engine::PhysicsWorld first(nullptr);  // stepped by hand, so nothing syncs before the collider is freed
  SceneObject* o = world.CreateObject("Box");
  o->transform().SetPosition({10, 0, 0});
  o->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
  first.Step();
  o->transform().SetPosition({20, 0, 0});  // waits in the first world's list
  {
    engine::PhysicsWorld second(nullptr);  // takes every collider over
    EXPECT_EQ(first.colliderCount(), 0u);
    engine::DestroyImmediate(o);
    world.Step();  // freed
  }
  // Back to the first world, which must not reach for the freed collider.
  first.Step();
  EXPECT_EQ(first.colliderCount(), 0u);
  EXPECT_FALSE(first.Raycast({0, 0, 0}, Vector3::right()));
}
