/*
 * Steps a World frame by frame to pin down how scene objects live and die: the order of component
 * hooks, when deferred, delayed and immediate destroys take effect, and when a Ref turns empty.
 * Further tests cover template copies, lookups, scene unloading, time scaling and the order of
 * frame phases. Objects made with SceneObject::Create take no world argument and belong to the
 * World the test has just built. Most lifecycle checks compare a string log that components write
 * through a pointer, so that pointer has to be set before the hooks of interest run.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/scene/ComponentRegistry.h"

using namespace engine;
using scenetest::Holder;
using scenetest::Journal;

ENGINE_REGISTER_COMPONENT(scenetest::Journal)
ENGINE_REGISTER_COMPONENT(scenetest::Holder)

namespace {

// Destroys its own object from inside Update, at once or deferred, then goes on to read a member.
// That read is the point of the class: it touches the component after the destroy call has
// returned.
class SelfDestroyer : public Component {
  ENGINE_COMPONENT(SelfDestroyer)
  bool immediate = false;
  int updates = 0;
  // Points to a counter owned by the test, which can still be read once the component is gone.
  int* after = nullptr;
  void Update() override {
    ++updates;
    if (immediate) DestroyImmediate(&gameObject());
    else Destroy(&gameObject());
    // Storage must survive until the frame's callbacks are done.
    if (after) ++*after;
  }
};

class Spawner : public Component {
  ENGINE_COMPONENT(Spawner)
  std::vector<std::string>* log = nullptr;
  // Creates a single object on the first Update; the flag keeps later frames from adding more.
  void Update() override {
    if (spawned) return;
    spawned = true;
    auto* o = SceneObject::Create("late");
    auto* j = o->AddComponent<Journal>();
    j->label = "late";
    // Set after AddComponent, so the Awake and OnEnable of the new component have already run and
    // leave no lines in the log.
    j->log = log;
  }
  bool spawned = false;
};

}  // namespace

TEST(SceneObjectLifecycle, HooksRunInOrder) {
  std::vector<std::string> log;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject* o = SceneObject::Create("o");
  auto* j = o->AddComponent<Journal>();
  j->log = &log;  // set after Awake/OnEnable: those ran inside AddComponent
  world.Step();
  world.Step();
  o->SetActive(false);
  o->SetActive(false);  // again: nothing
  o->SetActive(true);
  world.Step();
  DestroyImmediate(o);
  // Start appears once, before the first Update. Switching the object off and on again adds
  // OnDisable and OnEnable but no second Start, and destroying an enabled component runs OnDisable
  // before OnDestroy.
  std::vector<std::string> want = {"j:Start",     "j:Update",   "j:LateUpdate", "j:Update",  "j:LateUpdate",
                                   "j:OnDisable", "j:OnEnable", "j:Update",     "j:LateUpdate", "j:OnDisable",
                                   "j:OnDestroy"};
  EXPECT_EQ(log, want);
}

TEST(SceneObjectLifecycle, AwakeWaitsForActivationAndActivatingTwiceRunsNothing) {
  std::vector<std::string> log;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject* parent = SceneObject::Create("parent");
  parent->SetActive(false);
  SceneObject* child = SceneObject::Create("child", &parent->transform());
  auto* j = child->AddComponent<Journal>();
  // With an inactive parent AddComponent does not run Awake, so there is still time to set the log
  // and record it.
  j->log = &log;
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"j:Awake", "j:OnEnable"}));
}

// The new component misses the whole frame it was created in, LateUpdate included, and gets Start,
// Update and LateUpdate together in the next one.
TEST(SceneObjectLifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  std::vector<std::string> log;  // outlives the world, whose teardown still writes to it
  World world;
  auto* s = SceneObject::Create("s")->AddComponent<Spawner>();
  s->log = &log;
  world.Step();
  EXPECT_TRUE(log.empty());  // no LateUpdate before Start
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"late:Start", "late:Update", "late:LateUpdate"}));
}

TEST(SceneRef, EmptyAfterDeferredDestroyAtFrameEnd) {
  World world;
  SceneObject* o = SceneObject::Create("o");
  auto* h = o->AddComponent<Holder>();
  // One ref each to the object, a component and the transform: destroying the object has to empty
  // all three.
  Ref<SceneObject> ro(o);
  Ref<Holder> rh(h);
  Ref<Transform> rt(&o->transform());
  Destroy(o);
  EXPECT_TRUE(ro);  // still there until the end of the frame
  world.Step();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rh);
  EXPECT_FALSE(rt);
  EXPECT_EQ(ro.Get(), nullptr);
  EXPECT_EQ(world.Find("o"), nullptr);
}

TEST(SceneRef, EmptyAtOnceAfterDestroyImmediateAndChildCountsChange) {
  World world;
  SceneObject* p = SceneObject::Create("p");
  SceneObject* c = SceneObject::Create("c", &p->transform());
  SceneObject* g = SceneObject::Create("g", &c->transform());
  Ref<SceneObject> rc(c), rg(g);
  EXPECT_EQ(p->transform().childCount(), 1);
  DestroyImmediate(c);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rg);  // the subtree goes with it
  EXPECT_EQ(p->transform().childCount(), 0);
}

TEST(SceneRef, SlotReuseDoesNotRevive) {
  World world;
  SceneObject* a = SceneObject::Create("a");
  Ref<SceneObject> ra(a);
  DestroyImmediate(a);
  world.Step();
  SceneObject* b = SceneObject::Create("b");  // likely reuses a's slot
  // A ref that remembered only the slot would now lead to b. The old one must stay empty even when
  // the slot is taken again.
  EXPECT_FALSE(ra);
  EXPECT_TRUE(Ref<SceneObject>(b));
}

TEST(SceneRef, DelayedDestroyWaitsForScaledTime) {
  World world;
  Ref<SceneObject> r(SceneObject::Create("o"));
  Destroy(r.Get(), 0.5f);
  // A step is 1/60 s, so 0.5 s is 30 frames. After 29 the object must still be there; the check
  // for its end comes after 31, which leaves one frame for rounding in the summed time.
  for (int i = 0; i < 29; ++i) world.Step();
  EXPECT_TRUE(r);
  world.Step();
  world.Step();
  EXPECT_FALSE(r);
}

namespace {
// On its own destruction, hands another object to Destroy (with a delay, or none).
class ChainDestroyer : public Component {
  ENGINE_COMPONENT(ChainDestroyer)
  Ref<SceneObject> next;
  float delay = 0;
  std::vector<std::string>* log = nullptr;
  void OnDestroy() override {
    if (log) log->push_back(name());
    // With delay 0 the request is finished by the pass that is already running; a positive delay
    // leaves it for a later frame.
    if (next) Destroy(next.Get(), delay);
  }
};
}  // namespace

// The end-of-frame pass takes due destroys in the order they were asked for, keeps the delayed ones for later,
// and finishes destroys that OnDestroy asked for during the pass itself.
TEST(SceneRef, DeferredDestroysRunInRequestOrderAndKeepDelayedOnes) {
  std::vector<std::string> log;  // outlives the world, whose teardown still writes to it
  World world;
  auto make = [&](const char* name) {
    auto* c = SceneObject::Create(name)->AddComponent<ChainDestroyer>();
    c->log = &log;
    return c;
  };
  ChainDestroyer* a = make("a");
  ChainDestroyer* b = make("b");
  ChainDestroyer* late = make("late");
  ChainDestroyer* c = make("c");
  ChainDestroyer* chained = make("chained");
  ChainDestroyer* chainedLate = make("chainedLate");
  a->next = Ref<SceneObject>(&chained->gameObject());
  b->next = Ref<SceneObject>(&chainedLate->gameObject());
  b->delay = 0.1f;
  Destroy(&c->gameObject());
  Destroy(&late->gameObject(), 0.05f);
  Destroy(&a->gameObject());
  Destroy(&b->gameObject());
  Destroy(&a->gameObject());  // twice: the second finds it gone
  world.Step();
  // c was asked for first. late is not due yet and is passed over without holding up a and b.
  // Destroying a asks for chained, which comes after b because b was already waiting. The second
  // request for a adds no line.
  EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b", "chained"}));
  log.clear();
  for (int i = 0; i < 3; ++i) world.Step();  // 0.05 s after the request
  EXPECT_EQ(log, (std::vector<std::string>{"late"}));
  log.clear();
  // chainedLate was asked for at the end of the first step, so its 0.1 s, six frames, are over
  // with the seventh step: one above, three for late and these three.
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"chainedLate"}));
  EXPECT_EQ(world.objectCount(), 0u);
}

// Components enabled this frame wait to join the update list; destroying or disabling some of them must drop
// exactly those and leave the others to start and update as usual.
TEST(SceneObjectLifecycle, ComponentsLeavingBeforeTheirFirstFrameDropOutAlone) {
  std::vector<std::string> log;  // outlives the world, whose teardown still writes to it
  World world;
  std::vector<Journal*> js;
  for (int i = 0; i < 6; ++i) {
    auto* j = SceneObject::Create("o")->AddComponent<Journal>();
    j->label = std::to_string(i);
    j->log = &log;
    js.push_back(j);
  }
  DestroyImmediate(js[1]);
  js[3]->SetEnabled(false);
  js[4]->SetEnabled(false);
  js[4]->SetEnabled(true);  // back in, behind the others
  DestroyImmediate(js[5]);
  // Drops what the destroys and the enabling and disabling wrote, so that only the coming step is
  // judged.
  log.clear();
  world.Step();
  std::vector<std::string> updates;
  for (const std::string& l : log)
    if (l.ends_with(":Update")) updates.push_back(l);
  // 1 and 5 were destroyed and 3 is disabled. 4 left and came back before its first frame, so it
  // must update once, neither skipped nor run twice.
  EXPECT_EQ(updates, (std::vector<std::string>{"0:Update", "2:Update", "4:Update"}));
}

// Either way of destroying must let the running Update finish, which makes after 1, and leave the
// ref empty once the step ends. If the component were still on the update list, the second step
// would raise after to 2.
TEST(SceneObjectLifecycle, ObjectDestroysItselfInsideItsOwnUpdate) {
  for (bool immediate : {false, true}) {
    World world;
    int after = 0;
    SceneObject* o = SceneObject::Create("o");
    auto* d = o->AddComponent<SelfDestroyer>();
    d->immediate = immediate;
    d->after = &after;
    Ref<SceneObject> r(o);
    world.Step();
    EXPECT_EQ(after, 1) << "immediate=" << immediate;
    EXPECT_FALSE(r);
    world.Step();  // nothing left to update
    EXPECT_EQ(after, 1);
  }
}

TEST(SceneTemplate, CopyRemapsInnerRefsAndKeepsOuterOnes) {
  World world;
  SceneObject* outside = SceneObject::Create("outside");
  auto* outsideHolder = outside->AddComponent<Holder>();

  SceneObject* root = SceneObject::Create("root");
  SceneObject* arm = SceneObject::Create("arm", &root->transform());
  auto* armHolder = arm->AddComponent<Holder>();
  auto* h = root->AddComponent<Holder>();
  // The fields of h point inside the subtree, except for the second list entry. The holder on the
  // arm points out of it, so remapping is checked on a child as well as on the root.
  h->mObject = arm;
  h->mTransform = &arm->transform();
  h->mOther = armHolder;
  h->mList = {Ref<SceneObject>(root), Ref<SceneObject>(outside)};
  h->mValue = 42;
  armHolder->mOther = outsideHolder;
  world.MarkTemplate(root);
  EXPECT_FALSE(root->activeInHierarchy());
  EXPECT_EQ(world.Find("root"), nullptr);  // templates are hidden

  SceneObject* copy = world.Instantiate(*root, Vector3{5, 0, 0}, Quaternion::identity());
  auto* ch = copy->GetComponent<Holder>();
  // The copy keeps the order of children, so its child 0 is the counterpart of arm and the object
  // the inner refs are compared with.
  SceneObject* copyArm = &copy->transform().GetChild(0)->gameObject();
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->mValue, 42);
  EXPECT_EQ(ch->mObject.Get(), copyArm);
  EXPECT_EQ(ch->mTransform.Get(), &copyArm->transform());
  EXPECT_EQ(ch->mOther.Get(), copyArm->GetComponent<Holder>());
  EXPECT_EQ(ch->mList[0].Get(), copy);
  EXPECT_EQ(ch->mList[1].Get(), outside);
  EXPECT_EQ(copyArm->GetComponent<Holder>()->mOther.Get(), outsideHolder);
  // The template is untouched.
  EXPECT_EQ(h->mObject.Get(), arm);
  EXPECT_EQ(copy->transform().position(), (Vector3{5, 0, 0}));
  // A copy of an inactive object is inactive.
  EXPECT_FALSE(copy->activeSelf());
  // Only the root was inactive in its own right; the arm's own flag is still on, so activating the
  // root is enough.
  copy->SetActive(true);
  EXPECT_TRUE(copyArm->activeInHierarchy());
}

TEST(SceneLookup, ByNameTagTypeOnlyActive) {
  World world;
  SceneObject* a = SceneObject::Create("Thing");
  a->SetTag("Player");
  SceneObject* b = SceneObject::Create("Thing");
  b->AddComponent<Holder>();
  SceneObject* hidden = SceneObject::Create("Hidden");
  hidden->SetTag("Player");
  hidden->AddComponent<Journal>();
  hidden->SetActive(false);
  EXPECT_EQ(world.Find("Thing"), a);  // first in a stable order
  EXPECT_EQ(world.FindWithTag("Player"), a);
  // hidden carries the same tag, so a count of 1 shows that inactive objects are left out.
  EXPECT_EQ(world.FindAllWithTag("Player").size(), 1u);
  EXPECT_EQ(world.Find("Hidden"), nullptr);
  EXPECT_EQ(FindObjectOfType<Holder>(), b->GetComponent<Holder>());
  EXPECT_EQ(FindObjectOfType<Journal>(), nullptr);
  EXPECT_NE(FindObjectOfType<Journal>(true), nullptr);
}

TEST(SceneLookup, ComponentsInChildrenAndParents) {
  World world;
  SceneObject* root = SceneObject::Create("root");
  SceneObject* a = SceneObject::Create("a", &root->transform());
  SceneObject* b = SceneObject::Create("b", &a->transform());
  SceneObject* c = SceneObject::Create("c", &root->transform());
  auto* hb = b->AddComponent<Holder>();
  auto* hc = c->AddComponent<Holder>();
  EXPECT_EQ(root->GetComponentInChildren<Holder>(), hb);  // depth-first pre-order
  a->SetActive(false);
  // b is still active itself but lies under the inactive a, so the search passes over it and
  // reaches c. Passing true looks at inactive objects too and finds b first again.
  EXPECT_EQ(root->GetComponentInChildren<Holder>(), hc);
  EXPECT_EQ(root->GetComponentInChildren<Holder>(true), hb);
  std::vector<Holder*> all;
  root->GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 2u);
  // The upward search starts at the object itself, so b's own Transform and Holder are returned,
  // even though b is inactive in the hierarchy at this point.
  EXPECT_EQ(b->GetComponentInParent<Transform>(), &b->transform());
  EXPECT_EQ(b->GetComponentInParent<Holder>(), hb);
}

TEST(SceneScenes, UnloadKeepsPersistentObjects) {
  World world;
  int scene = world.LoadSceneFromText(R"({"objects":[{"name":"A"},{"name":"B","children":[{"name":"C"}]}]})", "t");
  ASSERT_GT(scene, 0);
  SceneObject& root = world.persistentRoot();
  SceneObject* keep = SceneObject::Create("Keep");
  world.DontDestroyOnLoad(keep);
  // The slash leads from parent to child. Checking this before the unload proves that the nested
  // object was really built.
  EXPECT_NE(world.Find("B/C"), nullptr);
  world.UnloadScene(scene);
  EXPECT_EQ(world.Find("A"), nullptr);
  EXPECT_EQ(world.Find("C"), nullptr);
  // The root must be the very same object as before the unload, not a new one under the same name.
  EXPECT_EQ(world.Find("PersistentRoot"), &root);
  EXPECT_NE(world.Find("Keep"), nullptr);
}

TEST(SceneTime, ScaledAndUnscaled) {
  World world;
  world.SetTimeScale(0.5f);
  // 60 steps of 1/60 s make 1 s of unscaled time, and the scale of 0.5 turns that into 0.5 s of
  // scaled time.
  for (int i = 0; i < 60; ++i) world.Step();
  EXPECT_NEAR(Time::time(), 0.5f, 1e-4f);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4f);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-4f);  // headless: follows the fixed step
  EXPECT_EQ(Time::frameCount(), 60);
  // A scale of 0 halts scaled time completely, while the unscaled delta keeps running.
  world.SetTimeScale(0);
  world.Step();
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
}

TEST(SceneFrame, PhasesRunInOrder) {
  std::vector<std::string> log;  // outlives the world, whose teardown still writes to it
  World world;
  // The first entry fixes the element type, so the others can be bare braces. Each hook holds its
  // own copy of the name, since it runs after the loop has ended.
  for (auto [phase, name] : {std::pair{FramePhase::Input, "input"}, {FramePhase::Physics, "physics"},
                             {FramePhase::Render, "render"}, {FramePhase::GuiBegin, "gui"}})
    world.AddHook(phase, [&log, name = std::string(name)] { log.push_back(name); });
  auto* j = SceneObject::Create("o")->AddComponent<Journal>();
  j->log = &log;
  world.Step();
  // The hooks serve as markers around the component callbacks: Start and Update fall between input
  // and physics, and LateUpdate runs after physics but before render.
  EXPECT_EQ(log, (std::vector<std::string>{"input", "j:Start", "j:Update", "physics", "j:LateUpdate", "render",
                                           "gui"}));
}
