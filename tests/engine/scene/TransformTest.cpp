#include <gtest/gtest.h>

#include <string>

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

// Caches below a UI root keep what they found while the subtree stamp holds, and a mark going up stops where an
// earlier unread mark already went: every ancestor must still see every change, however reads and changes
// interleave, including a marked branch moved under one that was not marked.
TEST(SceneTransform, EveryAncestorSeesEveryChangeBelowItWhateverWasReadBefore) {
  World world;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b", &a->transform());
  SceneObject* c = SceneObject::Create("c", &b->transform());
  SceneObject* d = SceneObject::Create("d", &a->transform());
  SceneObject* e = SceneObject::Create("e", &d->transform());
  auto stamps = [&] {
    return std::vector<uint64_t>{a->transform().subtreeStamp(), b->transform().subtreeStamp(),
                                 c->transform().subtreeStamp(), d->transform().subtreeStamp()};
  };
  std::vector<uint64_t> before = stamps();

  // Two changes below c with no read between them, then one below e.
  SceneObject::Create("x", &c->transform());
  SceneObject* y = SceneObject::Create("y");
  y->transform().SetParent(&c->transform(), true);
  SceneObject* z = SceneObject::Create("z");
  z->transform().SetParent(&e->transform(), true);
  std::vector<uint64_t> after = stamps();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NE(after[i], before[i]) << "ancestor " << i;

  // Only a is read; then c's marked branch moves under e, which nothing marked since.
  const uint64_t aRead = a->transform().subtreeStamp();
  const uint64_t dBefore = d->transform().subtreeStamp();
  y->SetActive(false);  // y and its old ancestors are marked, unread
  y->SetActive(true);
  y->transform().SetParent(&e->transform(), true);
  EXPECT_NE(d->transform().subtreeStamp(), dBefore);
  EXPECT_NE(a->transform().subtreeStamp(), aRead);

  // Deactivating a leaf reaches the top after reads at every level.
  before = stamps();
  z->SetActive(false);
  after = stamps();
  EXPECT_NE(after[0], before[0]);
  EXPECT_NE(after[3], before[3]);
  EXPECT_EQ(after[1], before[1]);  // b's subtree did not change
}

namespace {
// Writes its name into a shared log each time it is told of a change; may take itself off when told.
struct LoggingObserver final : TransformObserver {
  char name;
  std::string* log;
  Transform* leaveOn = nullptr;
  LoggingObserver(char n, std::string* l) : name(n), log(l) {}
  void OnTransformChanged() override {
    *log += name;
    if (leaveOn) leaveOn->RemoveObserver(this);
  }
};
}  // namespace

TEST(SceneTransform, ObserversHearEachChangeOnceInTheOrderTheyCameWhateverLeaves) {
  World world;
  auto* parent = SceneObject::Create("Parent");
  auto* child = SceneObject::Create("Child", &parent->transform());
  Transform& t = child->transform();
  std::string log;
  LoggingObserver a('a', &log), b('b', &log), c('c', &log), d('d', &log);

  t.AddObserver(&a);
  t.AddObserver(&b);
  t.AddObserver(&a);  // once only
  t.AddObserver(&c);
  parent->transform().SetLocalPosition({1, 0, 0});
  EXPECT_EQ(log, "abc");  // a parent's move reaches the child's observers

  struct Case {
    LoggingObserver* remove;
    LoggingObserver* add;
    const char* heard;
  };
  // The first one leaving, one in the middle, the last, and ones coming back: the rest keep their order.
  const Case cases[] = {{&a, nullptr, "bc"}, {nullptr, &d, "bcd"}, {&c, nullptr, "bd"}, {&d, &a, "ba"},
                        {&b, nullptr, "a"},  {&a, nullptr, ""},    {nullptr, &c, "c"}};
  for (const Case& k : cases) {
    if (k.remove) t.RemoveObserver(k.remove);
    if (k.add) t.AddObserver(k.add);
    log.clear();
    t.SetLocalPosition(t.localPosition() + Vector3(0, 1, 0));
    EXPECT_EQ(log, k.heard);
  }

  // One that leaves while being told: it hears this change, none after it, and the others still hear both.
  t.AddObserver(&d);
  c.leaveOn = &t;
  log.clear();
  t.SetLocalScale({2, 2, 2});
  t.SetLocalScale({3, 3, 3});
  EXPECT_EQ(log, "cdd");
  t.RemoveObserver(&a);  // not there: nothing happens
  t.RemoveObserver(&d);
  log.clear();
  t.SetLocalScale({1, 1, 1});
  EXPECT_EQ(log, "");
}
