#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectSameRotation(Quaternion a, Quaternion b) { EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-5f); }
}  // namespace

TEST(SceneTransform, PositiveYawTurnsXTowardMinusZ) {
  World world;
  SceneObject* o = SceneObject::Create("o");
  o->transform().SetEulerAngles({0, 90, 0});
  ExpectNear(o->transform().right(), {0, 0, -1});
  ExpectNear(o->transform().forward(), {1, 0, 0});
}

TEST(SceneTransform, ChildFollowsParent) {
  World world;
  SceneObject* p = SceneObject::Create("p");
  SceneObject* c = SceneObject::Create("c", &p->transform());
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetEulerAngles({0, 90, 0});
  p->transform().SetLocalScale({2, 2, 2});
  c->transform().SetLocalPosition({1, 0, 0});
  ExpectNear(c->transform().position(), {10, 0, -2});
  ExpectNear(p->transform().InverseTransformPoint(c->transform().position()), {1, 0, 0});
  // World setters write back through the parent.
  c->transform().SetPosition({0, 5, 0});
  ExpectNear(c->transform().position(), {0, 5, 0});
}

TEST(SceneTransform, KeepWorldReparentUnderRotatedNonUniformParent) {
  World world;
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({3, -2, 7});
  parent->transform().SetEulerAngles({0, 30, 0});
  parent->transform().SetLocalScale({2, 1, 0.5f});

  SceneObject* child = SceneObject::Create("child");
  // A quarter turn from the parent about the same axis: no shear, so scale can be kept exactly.
  child->transform().SetPosition({1, 2, 3});
  child->transform().SetEulerAngles({0, 120, 0});
  child->transform().SetLocalScale({1, 3, 2});
  Vector3 pos = child->transform().position();
  Quaternion rot = child->transform().rotation();
  Vector3 scale = child->transform().lossyScale();

  child->transform().SetParent(&parent->transform(), true);
  ExpectNear(child->transform().position(), pos);
  ExpectSameRotation(child->transform().rotation(), rot);
  ExpectNear(child->transform().lossyScale(), scale, 1e-3f);
  EXPECT_EQ(parent->transform().childCount(), 1);

  // And back out again.
  child->transform().SetParent(nullptr, true);
  ExpectNear(child->transform().position(), pos);
  ExpectSameRotation(child->transform().rotation(), rot);
  ExpectNear(child->transform().localScale(), scale, 1e-3f);

  // Without keeping the world placement, the local values stand and the world ones move.
  Vector3 local = child->transform().localPosition();
  child->transform().SetParent(&parent->transform(), false);
  ExpectNear(child->transform().localPosition(), local);
  EXPECT_GT((child->transform().position() - pos).magnitude(), 1.0f);
}

TEST(SceneTransform, ArbitraryRotationKeepsPositionAndRotation) {
  World world;
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetEulerAngles({20, 40, 60});
  parent->transform().SetLocalScale({1, 2, 3});
  SceneObject* child = SceneObject::Create("child");
  child->transform().SetPosition({4, 5, 6});
  child->transform().SetEulerAngles({10, 200, 33});
  Vector3 pos = child->transform().position();
  Quaternion rot = child->transform().rotation();
  child->transform().SetParent(&parent->transform());
  ExpectNear(child->transform().position(), pos);
  ExpectSameRotation(child->transform().rotation(), rot);
}

TEST(SceneTransform, ParentingUnderOwnChildIsRefused) {
  World world;
  LogCapture cap;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b", &a->transform());
  a->transform().SetParent(&b->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "own child"));
}

TEST(SceneTransform, TranslateRotateLookAt) {
  World world;
  SceneObject* o = SceneObject::Create("o");
  o->transform().SetEulerAngles({0, 90, 0});
  o->transform().Translate({0, 0, 1});  // local forward is world +x
  ExpectNear(o->transform().position(), {1, 0, 0});
  o->transform().Translate({0, 0, 1}, Space::World);
  ExpectNear(o->transform().position(), {1, 0, 1});
  o->transform().LookAt(Vector3{1, 0, 11});
  ExpectNear(o->transform().forward(), {0, 0, 1});
  o->transform().Rotate({0, 1, 0}, 90, Space::World);
  ExpectNear(o->transform().forward(), {1, 0, 0});
}

TEST(SceneTransform, FindByPath) {
  World world;
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B", &a->transform());
  SceneObject* c = SceneObject::Create("C", &b->transform());
  EXPECT_EQ(a->transform().Find("B/C"), &c->transform());
  EXPECT_EQ(a->transform().Find("B/X"), nullptr);
  EXPECT_EQ(world.Find("/A/B/C"), c);
  EXPECT_EQ(world.Find("A/B"), b);
  EXPECT_EQ(world.Find("C"), c);
}

namespace {
// Counts its object's lifecycle hooks.
class HookCounter : public Component {
  ENGINE_COMPONENT(HookCounter)
  int enables = 0, disables = 0, destroys = 0;
  int* destroyed = nullptr;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  void OnDestroy() override {
    ++destroys;
    if (destroyed) ++*destroyed;
  }
};
}  // namespace

// A chain far deeper than the call stack allows recursion for: built link by link keeping world placement,
// moved, read, deactivated, copied and destroyed, all without recursing down or re-walking the chain.
TEST(SceneTransform, DeepChainsAreBuiltReadAndTornDownWithoutRecursion) {
  constexpr int kDepth = 100000;
  World world;
  SceneObject* root = SceneObject::Create("root");
  Transform* last = &root->transform();
  for (int i = 0; i < kDepth; ++i) {
    SceneObject* link = SceneObject::Create("link");
    link->transform().SetParent(last);
    link->transform().SetLocalPosition({0, 1, 0});
    last = &link->transform();
  }
  int destroyed = 0;
  auto* tip = last->gameObject().AddComponent<HookCounter>();
  tip->destroyed = &destroyed;

  root->transform().SetPosition({5, 0, 0});
  root->transform().SetEulerAngles({0, 90, 0});
  ExpectNear(last->position(), {5, float(kDepth), 0}, 0.5f);
  ExpectSameRotation(last->rotation(), Quaternion::Euler({0, 90, 0}));
  ExpectNear(last->lossyScale(), {1, 1, 1});

  // Refused however far down the would-be parent sits.
  {
    LogCapture cap;
    root->transform().SetParent(last);
    EXPECT_EQ(root->transform().parent(), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "own child"));
  }

  root->SetActive(false);
  EXPECT_FALSE(last->gameObject().activeInHierarchy());
  root->SetActive(true);
  EXPECT_TRUE(last->gameObject().activeInHierarchy());
  EXPECT_EQ(tip->disables, 1);
  EXPECT_EQ(tip->enables, 2);

  SceneObject* copy = world.Instantiate(*root);
  EXPECT_EQ(world.objectCount(), 2u * (kDepth + 1));
  Transform* copyTip = &copy->transform();
  while (copyTip->childCount() > 0) copyTip = copyTip->GetChild(0);
  ExpectNear(copyTip->position(), {5, float(kDepth), 0}, 0.5f);
  ASSERT_NE(copyTip->gameObject().GetComponent<HookCounter>(), nullptr);
  copyTip->gameObject().GetComponent<HookCounter>()->destroyed = &destroyed;

  DestroyImmediate(root);
  Destroy(copy);
  world.Step();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(world.objectCount(), 0u);
}
