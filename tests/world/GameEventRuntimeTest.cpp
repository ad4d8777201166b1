// [World][Events] The event model and its runner: group passes and repeats, conditions on the run's
// variables, object links, path lookup in the world and the shared events, context ids, the events of a
// placed object and its parts, and the bounds that keep a world's script from holding the frame or memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameEventFixture.h"
#include "world/GE_Delay.h"
#include "world/GE_ExecuteEvent.h"
#include "world/GE_RepeatEvent.h"
#include "world/SpawnObjectInfo.h"
#include "world/WorldDefinition.h"

using engine::LogCapture;
using engine::LogLevel;
using worldtest::EventTest;
using worldtest::GE_Mark;

namespace {

// Each test builds small event trees or stack events, starts them through the event manager and
// steps frames, then compares what the marks recorded (source, context, frame and time) with the
// expected passes, delays and ids. Marks write into a vector owned by the test, so it is declared
// before the events that point to it. The manager gets raw event pointers when a test starts an
// event directly, which means the event must outlive the frames stepped for it. Path tests hand a
// tree to UseTree first, because lookups start from the current world. The closing test checks
// titles and selection without the fixture.
std::unique_ptr<GameEventGroup> Group(std::string id) { return std::make_unique<GameEventGroup>(std::move(id)); }

// Replaces whatever condition list the event had. The returned pointer stays owned by the event,
// so it is valid only until the event dies or gets another list.
GameEventConditionList* Conditions(GameEventBase& e, CombineType combine,
                                   std::vector<GameEventCondition> list) {
  e.conditions = std::make_unique<GameEventConditionList>();
  e.conditions->combineType = combine;
  e.conditions->conditions = std::move(list);
  return e.conditions.get();
}

}  // namespace

// A Count repeat runs whole passes until the value is reached, with at least one: 0 gives 1 pass,
// 2.5 gives 3, and 3 gives 3. Without the repeat flag the condition is ignored, which is why
// UntilDestroy also ends after one pass. An out-of-range condition counts as no repeat.
TEST_F(EventTest, GroupPassesFollowTheRepeatRule) {
  MakeCraft();
  struct Case {
    bool repeat;
    RepeatConditions condition;
    float value;
    size_t passes;
  };
  const Case cases[] = {
      {true, RepeatConditions::Count, 0, 1},   {true, RepeatConditions::Count, 1, 1},
      {true, RepeatConditions::Count, 2.5f, 3}, {true, RepeatConditions::Count, 3, 3},
      {false, RepeatConditions::Count, 3, 1},  {false, RepeatConditions::UntilDestroy, 0, 1},
      {true, static_cast<RepeatConditions>(9), 3, 1},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so the size checked below counts the passes of this group alone.
    std::vector<GE_Mark::Run> runs;
    GameEventGroup group("G");
    group.bRepeat = c.repeat;
    group.repeatCondition = c.condition;
    group.repeatVal = c.value;
    group.events.push_back(std::make_unique<GE_Mark>(&runs, 1));
    events->ExecuteEvent(&group, Source("S"), -1);
    // The longest case needs three passes of a one-frame mark, so 20 frames let every case finish
    // before its group goes out of scope. They also leave room for a surplus pass to show up.
    Step(20);
    EXPECT_EQ(runs.size(), c.passes) << "repeat " << c.repeat << " condition " << int(c.condition) << " value " << c.value;
  }
}

// The time limit is looked at between passes and never cuts one short. With a limit of 5 and
// passes of 2 seconds, passes start at 0, 2 and 4; the third ends at 6, past the limit, so there
// is no fourth.
TEST_F(EventTest, FixedTimeRepeatsAroundATwoSecondChildThreeTimes) {
  MakeCraft();
  std::vector<GE_Mark::Run> runs;
  GameEventGroup group("G");
  group.bRepeat = true;
  group.repeatCondition = RepeatConditions::FixedTime;
  group.repeatVal = 5;
  // 120 frames at 60 frames a second make the two-second child.
  group.events.push_back(std::make_unique<GE_Mark>(&runs, 120));
  events->ExecuteEvent(&group, Source("S"), -1);
  // Ten seconds is well past the expected end at 6, so an extra pass would be counted.
  Step(60 * 10);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_NEAR(runs[1].time - runs[0].time, 2.0f, 0.02f);
  EXPECT_NEAR(runs[2].time - runs[0].time, 4.0f, 0.02f);
}

// Neither child waits: the null entry is skipped and the mark takes 0 frames. If the group did not
// yield after each pass, the UntilDestroy loop would never return from the start call.
TEST_F(EventTest, ARepeatingGroupThatNeverWaitsYieldsAFramePerPass) {
  MakeCraft();
  std::vector<GE_Mark::Run> runs;
  GameEventGroup group("G");
  group.bRepeat = true;
  group.repeatCondition = RepeatConditions::UntilDestroy;
  group.events.push_back(nullptr);
  group.events.push_back(std::make_unique<GE_Mark>(&runs, 0));
  SpawnObjectScriptBase* source = Source("S");
  events->ExecuteEvent(&group, source, -1);
  Step(10);
  // One pass in the start call, then one a frame.
  EXPECT_EQ(runs.size(), 11u);
  // Deactivating the source's object is what ends an UntilDestroy group here, so the count must
  // stay at 11 over the next frames.
  source->gameObject().SetActive(false);
  Step(3);
  EXPECT_EQ(runs.size(), 11u) << "the group stops with its source";
}

// The two marks end up one frame apart: the blocked child between them costs that frame and the
// null entry adds none. Were the null entry to yield as well, the difference would be 2.
TEST_F(EventTest, AFailingChildCostsAFrameAndANoneEntryNothing) {
  MakeCraft();
  std::vector<GE_Mark::Run> runs;
  GameEventGroup group("G");
  group.events.push_back(std::make_unique<GE_Mark>(&runs));
  auto blocked = std::make_unique<GE_Mark>(&runs);
  // No one sets this variable, so the condition fails and the child is refused on every attempt.
  Conditions(*blocked, CombineType::All, {{"never set", CompareType::MoreThan, 0}});
  group.events.push_back(std::move(blocked));
  group.events.push_back(nullptr);
  group.events.push_back(std::make_unique<GE_Mark>(&runs));
  events->ExecuteEvent(&group, Source("S"), -1);
  Step(3);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].frame - runs[0].frame, 1);
}

// Each row sets up one variable state and one condition list, then asks the event directly without
// running it. An absent or empty list holds under both All and Any, while a condition on an unset
// variable fails even where a default of 0 would have passed, as with "less than 100".
TEST_F(EventTest, ConditionsReadTheRunsVariables) {
  struct Case {
    const char* what;
    bool hasList;
    CombineType combine;
    std::vector<GameEventCondition> conditions;
    float region;  // < 0: "region" not set
    bool holds;
  };
  // At region 3 this one holds and below2 fails, which lets the same pair show All failing and Any
  // holding.
  const GameEventCondition atLeast3{"region", CompareType::MoreThanOrEqualTo, 3};
  const GameEventCondition below2{"region", CompareType::LessThan, 2};
  const GameEventCondition unset{"nobody sets this", CompareType::LessThan, 100};
  const Case cases[] = {
      {"no list", false, CombineType::All, {}, -1, true},
      {"empty All", true, CombineType::All, {}, -1, true},
      {"empty Any", true, CombineType::Any, {}, -1, true},
      {"region >= 3 in region 2", true, CombineType::All, {atLeast3}, 2, false},
      {"region >= 3 in region 3", true, CombineType::All, {atLeast3}, 3, true},
      {"region >= 3 in region 4", true, CombineType::All, {atLeast3}, 4, true},
      {"region unset", true, CombineType::All, {atLeast3}, -1, false},
      {"unset variable", true, CombineType::Any, {unset}, 3, false},
      {"All with one failing", true, CombineType::All, {atLeast3, below2}, 3, false},
      {"Any with one holding", true, CombineType::Any, {below2, atLeast3}, 3, true},
      {"Any all failing", true, CombineType::Any, {below2, unset}, 3, false},
      {"compare type out of range", true, CombineType::All, {{"region", static_cast<CompareType>(7), 3}}, 3, false},
      {"Equals", true, CombineType::All, {{"region", CompareType::Equals, 3}}, 3, true},
  };
  for (const Case& c : cases) {
    // Without this, the region of an earlier row would remain set and the rows that need it unset
    // would test the wrong state.
    game->gameVars.clear();
    if (c.region >= 0) game->SetGameVar("region", c.region);
    // The mark is only asked for its requirements and never executed, so it needs no vector to
    // record into.
    GE_Mark e(nullptr);
    if (c.hasList) Conditions(e, c.combine, c.conditions);
    EXPECT_EQ(e.MeetsRequirements(), c.holds) << c.what;
  }
  // A variable that does not hold a float fails whatever the operator.
  game->gameVars.clear();
  game->SetGameVar("region", 3);  // an int
  GE_Mark e(nullptr);
  Conditions(e, CombineType::All, {atLeast3});
  EXPECT_FALSE(e.MeetsRequirements());
}

// A named link looks for the optional name with the context id appended: "R" with 17 finds "R17",
// "R" with 0 finds "R0", and an empty name with 17 finds "17". The source and camera links ignore
// the context, and an unknown link type finds nothing.
TEST_F(EventTest, LinksNameTheirObjects) {
  LogCapture log;
  SpawnObjectScriptBase* source = Source("Source");
  engine::SceneObject* r0 = engine::SceneObject::Create("R0");
  engine::SceneObject* r17 = engine::SceneObject::Create("R17");
  engine::SceneObject* bare = engine::SceneObject::Create("17");
  engine::SceneObject* src = &source->gameObject();
  struct Case {
    GameObjectLink link;
    int32_t context;
    engine::SceneObject* expected;
  };
  const Case cases[] = {
      {{GameObjectType::NamedObject, "R"}, 0, r0},
      {{GameObjectType::NamedObject, "R"}, 17, r17},
      {{GameObjectType::NamedObject, ""}, 17, bare},
      {{GameObjectType::NamedObject, "R"}, 5, nullptr},
      {{GameObjectType::EventSource, ""}, 3, src},
      {{GameObjectType::MainCamera, ""}, 3, camera},
      {{GameObjectType::None, "R"}, 0, nullptr},
      {{static_cast<GameObjectType>(12), "R"}, 0, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameEventBase::FindObjectFromLink(c.link, src, c.context), c.expected)
        << int(c.link.type) << " " << c.link.optionalObjectName << c.context;
  // An inactive object is not found by name.
  r17->SetActive(false);
  // The same link found r17 in the table above, so only the change of active state can make the
  // difference.
  EXPECT_EQ(GameEventBase::FindObjectFromLink({GameObjectType::NamedObject, "R"}, src, 17), nullptr);
  // The craft, before and after there is one.
  log.Clear();
  EXPECT_EQ(GameEventBase::FindObjectFromLink({GameObjectType::Player, ""}, src, 0), nullptr);
  // A missing craft leaves two errors, one naming the source object and then the general one for a
  // link that found nothing.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Player was null in GameEventBase.FindObjectFromLink! This shouldn't happen. sourceObj:Source"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't find object from link!"));
  Player* p = MakeCraft();
  EXPECT_EQ(GameEventBase::FindObjectFromLink({GameObjectType::Player, ""}, src, 0), &p->gameObject());
  // Drops the errors of the craft lookup, so the line count below belongs to the None link alone.
  log.Clear();
  EXPECT_EQ(GameEventBase::FindObjectFromLink({GameObjectType::None, ""}, src, 0), nullptr);
  EXPECT_EQ(log.Lines().size(), 0u) << "None names nothing without a message";
}

// The world and the shared container both have a group A, with only partly the same children. This
// shows that the fallback works on the whole path: finding A in the world does not stop A.D from
// being found in the shared events.
TEST_F(EventTest, PathsResolveInTheWorldThenInTheSharedEvents) {
  std::vector<GE_Mark::Run> runs;
  // World: A.B and A.C, C twice (the first wins).
  auto root = Group("Game Events:");
  auto a = Group("A");
  a->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "B"));
  a->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "C"));
  a->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "C"));
  // These raw pointers stay good after the tree is moved, since moving a unique_ptr changes the
  // owner and not the address of the event.
  GameEventBase* worldB = a->events[0].get();
  GameEventBase* worldC = a->events[1].get();
  root->events.push_back(std::move(a));
  // Shared: A.B and A.D.
  auto shared = std::make_shared<WorldDefinition>();
  auto sa = Group("A");
  sa->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "B"));
  sa->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "D"));
  GameEventBase* sharedD = sa->events[1].get();
  shared->gameEvents.rootGroup->events.push_back(std::move(sa));
  events->sharedEventContainer = shared;
  WorldDefinition* world = UseTree(std::move(root));

  EXPECT_EQ(events->FindEventFromPath("A.B"), worldB) << "a path in both trees is the world's";
  EXPECT_EQ(events->FindEventFromPath("A.C"), worldC) << "the first of two equal ids";
  EXPECT_EQ(events->FindEventFromPath("A.D"), sharedD) << "the last part missing in the world";
  EXPECT_EQ(events->FindEventFromPath("A.X"), nullptr);
  EXPECT_EQ(events->FindEventFromPath(""), nullptr);
  EXPECT_EQ(events->FindEventFromPath("A..B"), nullptr);
  EXPECT_EQ(events->eventLookupTable.count("A.X"), 0u) << "misses are not cached";
  // A hit in the shared events goes into the same table as a hit in the world.
  EXPECT_EQ(events->eventLookupTable.count("A.D"), 1u);

  // A miss found later: the editor added it.
  auto* x = static_cast<GameEventGroup*>(world->gameEvents.rootGroup->events[0].get())->CreateEvent<GameEventGroup>();
  x->eventID = "X";
  // This works only because the earlier lookup of A.X left no entry behind; a remembered miss
  // would still answer null.
  EXPECT_EQ(events->FindEventFromPath("A.X"), x);

  LogCapture log;
  EXPECT_FALSE(events->ExecuteEvent("GameStart", Source("S"), -1, false));
  EXPECT_EQ(log.Lines().size(), 0u) << "a missing event without a warning is silent";
  EXPECT_FALSE(events->ExecuteEvent("Nowhere", Source("S"), -1, true));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Warning: Couldn't find game event: Nowhere"));
}

// A start with context -1 draws the next number before the conditions are checked. The starts
// below therefore use 0, then 1 for the blocked event, then 2.
TEST_F(EventTest, ContextIdsRestartAtEachResetAndAreTakenWhenConditionsFail) {
  MakeCraft();
  std::vector<GE_Mark::Run> runs;
  auto root = Group("Game Events:");
  root->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "Run"));
  auto blocked = std::make_unique<GE_Mark>(&runs, 0, "Blocked");
  Conditions(*blocked, CombineType::All, {{"region", CompareType::MoreThan, 5}});
  root->events.push_back(std::move(blocked));
  WorldDefinition* world = UseTree(std::move(root));
  SpawnObjectScriptBase* s = Source("S");
  events->ExecuteEvent("Run", s, -1, true);
  events->ExecuteEvent("Blocked", s, -1, true);
  events->ExecuteEvent("Run", s, -1, true);
  // A context given by the caller is used as it is and leaves the counter alone, so the counter
  // still reads 3 afterwards.
  events->ExecuteEvent("Run", s, 40, true);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].context, 0);
  EXPECT_EQ(runs[1].context, 2) << "the blocked event used up context 1";
  EXPECT_EQ(runs[2].context, 40);
  EXPECT_EQ(events->mContextIDCounter, 3);

  // The same world again: the counter restarts, the cache stays.
  ASSERT_EQ(events->eventLookupTable.count("Run"), 1u);
  // Cached pointers lead into the world's tree, so they may be kept here, where the world is the
  // same, but not when another world takes over.
  events->Reset(world, false);
  EXPECT_EQ(events->eventLookupTable.count("Run"), 1u);
  events->ExecuteEvent("Run", s, -1, true);
  EXPECT_EQ(runs.back().context, 0);
  // Another world empties the cache.
  UseTree(Group("Game Events:"));
  EXPECT_TRUE(events->eventLookupTable.empty());
  EXPECT_EQ(events->mContextIDCounter, 0);
}

// The definition tree and the object tree are walked side by side, and a part's delay is counted
// from the moment its parent fires. The definitions and events live on the stack, so all of them
// must outlast the frames stepped below.
TEST_F(EventTest, APlacedObjectsPartsFireAfterTheirDelays) {
  std::vector<GE_Mark::Run> runs;
  GE_Mark rootEvent(&runs), aEvent(&runs), bEvent(&runs), a1Event(&runs);
  SpawnObjectInfo rootDef, aDef, bDef, a1Def, staticDef;
  rootDef.id = "Root";
  rootDef.gameEvent = &rootEvent;
  for (auto [def, evt, id] : {std::tuple{&aDef, &aEvent, "A"}, std::tuple{&bDef, &bEvent, "B"},
                              std::tuple{&a1Def, &a1Event, "A1"}}) {
    def->id = id;
    def->isDynamic = true;
    def->gameEvent = evt;
  }
  staticDef.id = "Static";
  staticDef.gameEvent = &rootEvent;  // never run: a static part is skipped with what hangs below it
  // Entry i here describes entry i of the object's childSpawnables, so both lists need the same
  // length and order.
  rootDef.childrenSpawnInfos.resize(3);
  rootDef.childrenSpawnInfos[0].childLink = &aDef;
  rootDef.childrenSpawnInfos[0].eventDelay = 0.5f;
  rootDef.childrenSpawnInfos[1].childLink = &bDef;
  rootDef.childrenSpawnInfos[1].eventDelay = 1.0f;
  rootDef.childrenSpawnInfos[2].childLink = &staticDef;
  aDef.childrenSpawnInfos.resize(1);
  aDef.childrenSpawnInfos[0].childLink = &a1Def;
  aDef.childrenSpawnInfos[0].eventDelay = 0.25f;

  SpawnObjectScriptBase* root = Source("Root");
  SpawnObjectScriptBase* a = Source("A");
  SpawnObjectScriptBase* b = Source("B");
  SpawnObjectScriptBase* a1 = Source("A1");
  SpawnObjectScriptBase* st = Source("Static");
  // The order follows childrenSpawnInfos above: A, B, Static.
  root->childSpawnables = {a, b, st};
  a->childSpawnables = {a1};

  const float start = engine::Time::time();
  events->ExecuteEventsForSpawnObject(root, &rootDef, 0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].source, "Root") << "the root's own event at once";
  // 90 frames are 1.5 seconds, past the last delay of 1.0, so everything due has fired. The static
  // part would show up as a fifth run.
  Step(90);
  ASSERT_EQ(runs.size(), 4u);
  // Delays add up down the tree: A1 fires at 0.5 + 0.25 = 0.75 and so comes before B at 1.0,
  // although B hangs directly below the root.
  const struct {
    const char* source;
    float delay;
  } expected[] = {{"A", 0.5f}, {"A1", 0.75f}, {"B", 1.0f}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i + 1].source, expected[i].source);
    // A routine wakes on a frame boundary, so a part may be off by up to one frame; the small
    // extra covers float rounding.
    EXPECT_NEAR(runs[i + 1].time - start, expected[i].delay, 1.0f / 60 + 1e-4f) << expected[i].source;
  }
  // Each part has a context of its own, taken when it fires.
  EXPECT_EQ(runs[1].context, 1);
  // A1 fires between A and B and takes a context too, so B, firing third, has 3.
  EXPECT_EQ(runs[3].context, 3);

  // A copy whose parts do not match its definition runs nothing, not even its own event.
  runs.clear();
  LogCapture log;
  root->childSpawnables = {a};
  events->ExecuteEventsForSpawnObject(root, &rootDef, 0);
  // Gives every delay time to run out, so that a part scheduled in spite of the mismatch would be
  // seen.
  Step(90);
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Info,
                           "Mismatched childSpawnables.Length: 1 and objInfo.ChildrenSpawnInfos.Count: 3 in "
                           "ExecuteEventsForSpawnObject!"));
}

// Nothing in this chain waits for a frame, so without a depth limit the nested starts would go on
// until the call stack ran out.
TEST_F(EventTest, AnEventThatStartsItselfIsStoppedAtADepthNotAtTheStack) {
  MakeCraft();
  LogCapture log;
  // G = [repeat "G"]: each start starts the next within the same step.
  auto root = Group("Game Events:");
  auto g = Group("G");
  auto* repeat = g->CreateEvent<GE_RepeatEvent>();
  repeat->eventPath = "G";
  root->events.push_back(std::move(g));
  UseTree(std::move(root));
  // The outermost start still reports success; the refusal happens further down the chain and
  // shows only as the warning.
  EXPECT_TRUE(events->ExecuteEvent("G", Source("S"), -1, true));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Does an event run itself?"));
  Step(120);
  // Two seconds later the routines still alive must be within the cap, so the chain does not pile
  // up over the frames either.
  EXPECT_LE(GameEventStateManager::LiveEventRoutines(), GameEventStateManager::kMaxLiveEventRoutines);
}

// One delay event serves all the starts at once, and each accepted start holds a live routine of
// its own.
TEST_F(EventTest, LiveRoutinesHaveACapWithALoggedRefusal) {
  MakeCraft();
  LogCapture log;
  GE_Delay wait;
  // Long enough that no routine ends by itself, so the count depends only on starts and stops.
  wait.delayTime = 100;
  SpawnObjectScriptBase* s = Source("S");
  for (int i = 0; i < GameEventStateManager::kMaxLiveEventRoutines + 10; ++i) events->ExecuteEvent(&wait, s, -1);
  EXPECT_EQ(GameEventStateManager::LiveEventRoutines(), GameEventStateManager::kMaxLiveEventRoutines);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "one refusal line, not one per refused start";
  s->StopAllRoutines();
  // Stopped routines must give back their places just as finished ones do. Otherwise the count
  // would stay at the cap and the start below would be refused.
  EXPECT_EQ(GameEventStateManager::LiveEventRoutines(), 0);
  events->ExecuteEvent(&wait, s, -1);
  EXPECT_EQ(GameEventStateManager::LiveEventRoutines(), 1);
}

TEST(EventRecords, EditorTitlesSelectionAndNewChildren) {
  GameEventGroup group;
  EXPECT_EQ(group.GetInlineTitle(), "GameEventGroup(0)");
  EXPECT_EQ(group.GetHeaderTitle(), "GameEventGroup(0)");
  // The group owns the new child and the returned pointer only refers to it. An unknown kind gives
  // null and adds nothing, which is why the titles below still count one child.
  GameEventBase* delay = group.AddChild("GE_Delay");
  ASSERT_NE(delay, nullptr);
  EXPECT_STREQ(delay->KindName(), "GE_Delay");
  EXPECT_EQ(group.AddChild("GE_NoSuchKind"), nullptr);
  group.eventID = "Waves";
  EXPECT_EQ(group.GetInlineTitle(), "Waves(1)");
  EXPECT_EQ(group.GetHeaderTitle(), "Waves(1)\nGameEventGroup");
  EXPECT_EQ(delay->GetInlineTitle(), "GE_Delay");
  EXPECT_EQ(delay->GetHeaderTitle(), "GE_Delay");
  delay->eventID = "Wait";
  EXPECT_EQ(delay->GetHeaderTitle(), "Wait\nGE_Delay");
  EXPECT_EQ(delay->GetLabel(), "Wait (GE_Delay)");
  EXPECT_EQ(group.GetHeaderColorTint().g, 1.0f);
  EXPECT_EQ(group.GetHeaderColorTint().r, 0.95f);

  EXPECT_EQ(group.GetSelectedChild(), nullptr);
  // The return value tells whether the selection changed: the index is already -1 here, so this is
  // false, while the same call further down, coming from 3, is true.
  EXPECT_FALSE(group.SetSelectedChild(-1));
  // Written straight into the field, since the point is what GetSelectedChild does with an index,
  // including one past the end.
  group.selectedChildIndex = 0;
  EXPECT_EQ(group.GetSelectedChild(), delay);
  group.selectedChildIndex = 3;
  EXPECT_EQ(group.GetSelectedChild(), nullptr) << "an index past the end selects nothing";
  EXPECT_TRUE(group.SetSelectedChild(-1));
  EXPECT_EQ(group.selectedChildIndex, -1);
  // A delay has no children to select, so it refuses any index.
  EXPECT_FALSE(delay->SetSelectedChild(0));

  // An empty identifier finds the first child whose identifier is empty.
  GameEventBase* unnamed = group.AddChild("GE_GameOver");
  group.AddChild("GE_3DText");
  // The delay is skipped because it was named "Wait" above, and of the two unnamed children the
  // one added earlier wins.
  EXPECT_EQ(group.FindDirectChild(""), unnamed);
}
