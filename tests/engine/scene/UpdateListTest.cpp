// [Scene][Passes] What the world walks each frame follows what changed: components join and leave the passes
// as they are enabled, disabled and destroyed, in any mix within one frame, and the passes keep update order
// (UpdateOrder, then attach order) through all of it, however many components come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestComponents.h"

using namespace engine;
using scenetest::Journal;

namespace {

// Appends its id to a shared list on Update; its order comes from a field.
class Ordered : public Component {
  ENGINE_COMPONENT(Ordered)
  int id = 0;
  int order = 0;
  std::vector<int>* seen = nullptr;
  int UpdateOrder() const override { return order; }
  void Update() override {
    if (seen) seen->push_back(id);
  }
};

// Runs a piece of code in its Update (once, or every frame).
class Actor : public Component {
  ENGINE_COMPONENT(Actor)
  std::function<void()> act;
  bool once = true;
  void Update() override {
    if (!act) return;
    auto fn = act;
    if (once) act = nullptr;
    fn();
  }
};

// The same, running before everything else.
class EarlyActor : public Component {
  ENGINE_COMPONENT(EarlyActor)
  std::function<void()> act;
  int UpdateOrder() const override { return -5; }
  void Update() override {
    if (!act) return;
    auto fn = act;
    act = nullptr;
    fn();
  }
};

// A subclass that skips ENGINE_COMPONENT: its own Update must still be called.
class LateJournal : public Journal {
public:
  void Update() override { Note("DerivedUpdate"); }
};

// Hears only the application events.
class QuitListener : public Component {
  ENGINE_COMPONENT(QuitListener)
  int id = 0;
  int order = 0;
  std::vector<int>* seen = nullptr;
  int UpdateOrder() const override { return order; }
  void OnApplicationQuit() override { seen->push_back(id); }
};

std::vector<int> Expected(const std::vector<Ref<Ordered>>& all) {
  std::vector<const Ordered*> live;
  for (const Ref<Ordered>& ref : all)
    if (const Ordered* o = ref.Get(); o && o->isActiveAndEnabled()) live.push_back(o);
  // Creation order is id order.
  std::stable_sort(live.begin(), live.end(), [](const Ordered* a, const Ordered* b) { return a->order < b->order; });
  std::vector<int> ids;
  for (const Ordered* o : live) ids.push_back(o->id);
  return ids;
}

}  // namespace

TEST(ScenePasses, ObjectActivatedDeactivatedAndDestroyedInOneFrameNeverUpdates) {
  std::vector<std::string> log;
  World world;
  world.Step();
  // Each row: what happens to a fresh object before the next frame.
  struct Case {
    const char* label;
    void (*before)(SceneObject&);
  };
  const Case cases[] = {
      {"off", [](SceneObject& o) { o.SetActive(false); }},
      {"offOn", [](SceneObject& o) { o.SetActive(false), o.SetActive(true); }},
      {"offOnOff", [](SceneObject& o) { o.SetActive(false), o.SetActive(true), o.SetActive(false); }},
      {"destroyed", [](SceneObject& o) { DestroyImmediate(&o); }},
      {"offDestroyed", [](SceneObject& o) { o.SetActive(false), DestroyImmediate(&o); }},
      {"deferred", [](SceneObject& o) { o.SetActive(false), o.SetActive(true), Destroy(&o); }},
      {"componentGone", [](SceneObject& o) { DestroyImmediate(o.GetComponent<Journal>()); }},
  };
  for (const Case& c : cases) {
    SceneObject* o = SceneObject::Create(c.label);
    auto* j = o->AddComponent<Journal>();
    j->label = c.label;
    j->log = &log;
    c.before(*o);
  }
  world.Step();
  world.Step();
  auto updates = [&](const std::string& label) {
    return std::count(log.begin(), log.end(), label + ":Update");
  };
  EXPECT_EQ(updates("off"), 0);
  EXPECT_EQ(updates("offOn"), 2) << "back on before its first frame: it runs as if never switched";
  EXPECT_EQ(updates("offOnOff"), 0);
  EXPECT_EQ(updates("destroyed"), 0);
  EXPECT_EQ(updates("offDestroyed"), 0);
  EXPECT_EQ(updates("deferred"), 1) << "a deferred destroy lets the frame it was asked in run";
  EXPECT_EQ(updates("componentGone"), 0);
}

TEST(ScenePasses, ComponentEnabledDuringUpdateJoinsAtTheNextPass) {
  std::vector<std::string> log;
  World world;
  SceneObject* a = SceneObject::Create("a");
  auto* actor = a->AddComponent<Actor>();
  SceneObject* b = SceneObject::Create("b");
  auto* jb = b->AddComponent<Journal>();
  jb->label = "b";
  jb->log = &log;
  world.Step();  // b has started
  jb->SetEnabled(false);
  log.clear();
  // a comes first in update order and switches b back on from its Update.
  actor->act = [&] { jb->SetEnabled(true); };
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"b:OnEnable", "b:LateUpdate"}))
      << "not walked by the pass it was enabled in, but by the next one";
  log.clear();
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"b:Update", "b:LateUpdate"}));

  // Switched off and on again within one pass: it runs on with the later passes of the frame.
  log.clear();
  actor->act = [&] {
    jb->SetEnabled(false);
    jb->SetEnabled(true);
  };
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"b:OnDisable", "b:OnEnable", "b:LateUpdate"}));
}

TEST(ScenePasses, RemovedDuringAPassAreSkippedFromThenOn) {
  World world;
  std::vector<int> seen;
  std::vector<Ordered*> all;
  for (int i = 0; i < 5; ++i) {
    auto* o = SceneObject::Create("o")->AddComponent<Ordered>();
    o->id = i;
    o->seen = &seen;
    all.push_back(o);
  }
  // Runs before the five and, when armed, destroys one of them and deactivates another.
  auto* actor = SceneObject::Create("actor")->AddComponent<Actor>();
  world.Step();
  actor->act = [&] {
    DestroyImmediate(all[1]);
    all[3]->gameObject().SetActive(false);
    all[0]->SetEnabled(false);
    all[0]->SetEnabled(true);  // already walked past: back for the next frame
  };
  seen.clear();
  world.Step();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4})) << "the actor comes last: all ran before it acted";
  seen.clear();
  world.Step();
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 4}));

  // Now one that runs first.
  auto* early = SceneObject::Create("early")->AddComponent<EarlyActor>();
  world.Step();
  early->act = [&] {
    all[2]->gameObject().SetActive(false);
    DestroyImmediate(&all[4]->gameObject());
  };
  seen.clear();
  world.Step();
  EXPECT_EQ(seen, (std::vector<int>{0}));
}

TEST(ScenePasses, UpdateOrderHoldsThroughManyComponentsComingAndGoing) {
  World world;
  std::vector<int> seen;
  std::vector<Ref<Ordered>> all;  // handles: destroyed ones are freed at the end of their frame
  const int n = 700;  // many chunks' worth
  for (int i = 0; i < n; ++i) {
    auto* o = SceneObject::Create("o")->AddComponent<Ordered>();
    o->id = i;
    o->order = (i * 7) % 3 - 1;  // three interleaved orders
    o->seen = &seen;
    all.push_back(o);
  }
  uint32_t r = 1;
  auto next = [&r] { return r = r * 1664525u + 1013904223u; };
  for (int frame = 0; frame < 40; ++frame) {
    // Pools at work: objects off and on again, components disabled, some destroyed, a few new ones.
    for (int k = 0; k < 60; ++k) {
      Ordered* o = all[next() % all.size()].Get();
      if (!o) continue;
      switch (next() % 5) {
        case 0: o->gameObject().SetActive(!o->gameObject().activeSelf()); break;
        case 1: o->SetEnabled(!o->enabled()); break;
        case 2:
          o->gameObject().SetActive(false);
          o->gameObject().SetActive(true);
          break;
        case 3:
          if (next() % 8 == 0) DestroyImmediate(&o->gameObject());
          break;
        default: break;
      }
    }
    if (frame % 5 == 0) {
      auto* o = SceneObject::Create("new")->AddComponent<Ordered>();
      o->id = static_cast<int>(all.size());
      o->order = static_cast<int>(next() % 3) - 1;
      o->seen = &seen;
      all.push_back(o);
    }
    std::vector<int> want = Expected(all);
    // Components first enabled this frame start before their first Update, so they are in this frame too.
    seen.clear();
    world.Step();
    ASSERT_EQ(seen, want) << "frame " << frame;
  }
}

TEST(ScenePasses, AClassDerivedWithoutTheMacroKeepsItsOwnHooks) {
  std::vector<std::string> log;
  World world;
  auto* j = SceneObject::Create("o")->AddComponent<LateJournal>();
  j->log = &log;
  world.Step();
  EXPECT_NE(std::find(log.begin(), log.end(), "j:DerivedUpdate"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "j:LateUpdate"), log.end());
}

TEST(ScenePasses, ApplicationEventsReachTheirListenersInUpdateOrder) {
  World world;
  std::vector<int> seen;
  const int orders[] = {5, -3, 0, -3, 5, 1};
  for (int i = 0; i < 6; ++i) {
    auto* q = SceneObject::Create("q")->AddComponent<QuitListener>();
    q->id = i;
    q->order = orders[i];
    q->seen = &seen;
  }
  SceneObject::Create("plain")->AddComponent<Ordered>();
  world.Step();
  world.SendApplicationQuit();
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 2, 5, 0, 4}));
}
