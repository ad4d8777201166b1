// [World][Events] Each event kind run in a small headless scene: its waits, its effect and its failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameEventFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/CameraShake.h"
#include "world/GE_CameraShake.h"
#include "world/GE_ColorOverride.h"
#include "world/GE_Delay.h"
#include "world/GE_Destroy.h"
#include "world/GE_DropObject.h"
#include "world/GE_ExecuteEvent.h"
#include "world/GE_ExecuteRandomEvent.h"
#include "world/GE_GameOver.h"
#include "world/GE_MaintainOffset.h"
#include "world/GE_MoveObject.h"
#include "world/GE_PlayAudio.h"
#include "world/GE_RepeatEvent.h"
#include "world/GE_RotateObject.h"
#include "world/GE_Shockwave.h"
#include "world/GE_Spawn.h"
#include "world/WorldDefinition.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using worldtest::EventTest;
using worldtest::GE_Mark;

namespace {

// Advances the movement records once a frame, as the spawn manager does.
class MovementDriver : public engine::Component {
  // UpdateAll moves the records of every running move at once, so a scene needs one driver; with
  // two, the records would be advanced twice a frame.
  ENGINE_COMPONENT(MovementDriver)
  void Update() override { MovementManager::UpdateAll(); }
};

std::unique_ptr<GameEventGroup> Group(std::string id) { return std::make_unique<GameEventGroup>(std::move(id)); }

}  // namespace

// The group runs its children in order and starts the next only when the last has ended, so the
// gap between the two marks is the delay itself. The marks note game time, which stands still
// while the time scale is 0.
TEST_F(EventTest, ADelayBetweenTwoEffectsWaitsTwoSecondsOfGameTime) {
  MakeCraft();
  std::vector<GE_Mark::Run> runs;
  GameEventGroup group("G");
  group.events.push_back(std::make_unique<GE_Mark>(&runs));
  auto* delay = group.CreateEvent<GE_Delay>();
  delay->delayTime = 2;
  group.events.push_back(std::make_unique<GE_Mark>(&runs));
  events->ExecuteEvent(&group, Source("S"), -1);
  Step(60);
  world->SetTimeScale(0);
  Step(600);
  EXPECT_EQ(runs.size(), 1u) << "frozen at time scale 0";
  world->SetTimeScale(1);
  // 60 + 59 frames make 119/60 = 1.983 s, just short of 2; the two steps after that reach 121
  // frames, one more than needed, which leaves room for rounding in the summed time.
  Step(59);
  EXPECT_EQ(runs.size(), 1u);
  Step(2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(runs[1].time - runs[0].time, 2.0f, 1.0f / 60 + 1e-4f);
}

TEST_F(EventTest, DistanceDelaysWaitForTheCraft) {
  Player* p = MakeCraft({0, 0, 0});
  GE_Delay near;
  near.delayType = GE_Delay::DelayType::PlayerDistance_X_LessThan;
  near.delayTime = 300;
  SpawnObjectScriptBase* ahead = Source("Ahead", {1000, 0, 0});
  SpawnObjectScriptBase* behind = Source("Behind", {-50, 0, 0});
  // StartEventRoutine runs the event up to its first wait before it returns, so effects and
  // endings can be checked without a step. The tests below rely on this.
  const engine::RoutineHandle a = GameEventStateManager::StartEventRoutine(near, *ahead, 0);
  const engine::RoutineHandle b = GameEventStateManager::StartEventRoutine(near, *behind, 0);
  // The distance is signed: -50 - 0 = -50 is less than 300, so a source behind the craft meets the
  // condition at once.
  EXPECT_TRUE(b.Finished()) << "already behind: ends in its first step";
  EXPECT_FALSE(a.Finished());
  p->transform().SetPosition({650, 0, 0});
  Step();
  EXPECT_FALSE(a.Finished()) << "350 ahead";
  p->transform().SetPosition({701, 0, 0});
  Step();
  EXPECT_TRUE(a.Finished()) << "299 ahead";

  // The time test at top speed 0 waits for as long as the craft does not speed up.
  GE_Delay soon;
  soon.delayType = GE_Delay::DelayType::PlayerTimeToPass_LessThan;
  soon.delayTime = 5;
  const engine::RoutineHandle c = GameEventStateManager::StartEventRoutine(soon, *ahead, 0);
  Step(30);
  EXPECT_FALSE(c.Finished());
  // p must not be used after this line. Clearing mPlayer lets the waiting event find that there is
  // no craft.
  engine::DestroyImmediate(&p->gameObject());
  game->mPlayer = nullptr;
  Step();
  EXPECT_TRUE(c.Finished()) << "without a craft it ends";
}

TEST_F(EventTest, ExecuteEventStartsByPathInANewOrTheSharedContext) {
  MakeCraft();
  std::vector<GE_Mark::Run> runs;
  auto root = Group("Game Events:");
  root->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "Target"));
  UseTree(std::move(root));
  GE_ExecuteEvent fresh, shared, empty;
  fresh.eventPath = shared.eventPath = "Target";
  shared.shareParentContext = true;
  SpawnObjectScriptBase* s = Source("S");
  // Fixes the number the next new context gets: the fresh event runs its target in context 10,
  // while the shared one passes on its own 7.
  events->mContextIDCounter = 10;
  const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(fresh, *s, 7);
  GameEventStateManager::StartEventRoutine(shared, *s, 7);
  // Both targets ran inside the two start calls, before any step, so the order in runs is the
  // order of the starts.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].context, 10);
  EXPECT_EQ(runs[1].context, 7);
  EXPECT_FALSE(h.Finished()) << "waits one frame";
  Step();
  EXPECT_TRUE(h.Finished());
  // The capture begins only here, so the message can come only from the event started without a
  // path.
  LogCapture log;
  empty.eventID = "E";
  GameEventStateManager::StartEventRoutine(empty, *s, 7);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GE_ExecuteEvent had no supplied eventPath: E"));
}

TEST_F(EventTest, ARandomEventDrawsFromTheDaysGenerator) {
  MakeCraft();
  std::vector<GE_Mark::Run> runs;
  GE_ExecuteRandomEvent random;
  for (const char* id : {"0", "1", "2"}) random.events.push_back(std::make_unique<GE_Mark>(&runs, 0, id));
  random.bRepeat = true;
  random.repeatCondition = RepeatConditions::Count;
  random.repeatVal = 4;
  // Must come before the start, because the first pass draws at once. The same seed goes to the
  // separate generator below, which then walks the same sequence.
  GameRandom::Init(1234);
  const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(random, *Source("S"), 0);
  Step(10);
  EXPECT_TRUE(h.Finished());
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(GameRandom::CallIndex(), 4) << "one counted draw per pass";
  // The picks are the generator's own sequence, so the field's later draws stay the day's.
  GameRandom::Generator expected(1234);
  // The upper bound is exclusive: Next(0, 3) gives 0, 1 or 2, which are the ids of the three
  // children.
  for (const GE_Mark::Run& r : runs) EXPECT_EQ(r.id, std::to_string(expected.Next(0, 3)));
  // The fifth draw of both generators agrees only if the event took exactly four and used the same
  // method for each.
  EXPECT_EQ(GameRandom::Range(0, 1000), expected.Next(0, 1000));

  // bRepeat false: exactly one child, then one frame. No children: a draw and a frame, nothing read.
  runs.clear();
  random.bRepeat = false;
  const engine::RoutineHandle once = GameEventStateManager::StartEventRoutine(random, *Source("S"), 0);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_FALSE(once.Finished());
  Step();
  EXPECT_TRUE(once.Finished());
  GE_ExecuteRandomEvent none;
  none.bRepeat = true;
  none.repeatCondition = RepeatConditions::UntilDestroy;
  // Earlier draws have already moved the counter, so only the difference from here counts.
  const int32_t before = GameRandom::CallIndex();
  GameEventStateManager::StartEventRoutine(none, *Source("S"), 0);
  Step(5);
  // One pass runs inside the start call and one in each of the 5 steps, which makes 6 draws.
  EXPECT_EQ(GameRandom::CallIndex() - before, 6) << "one pass a frame, never more";
}

// Each target run notes itself in runs, so the size of the list is the number of repeats that
// really happened. The long target takes 120 frames, or 2 s, and the instant one ends in the call
// that starts it; the two need different care from the repeat loop.
TEST_F(EventTest, RepeatEventRunsByItsEndCondition) {
  Player* p = MakeCraft();
  std::vector<GE_Mark::Run> runs;
  auto root = Group("Game Events:");
  root->events.push_back(std::make_unique<GE_Mark>(&runs, 120, "TwoSeconds"));
  root->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "Instant"));
  UseTree(std::move(root));
  struct Case {
    const char* path;
    GE_RepeatEvent::EndCondition end;
    float parm;
    int frames;
    size_t runs;
  };
  // RepeatCount counts the runs after the first: 0 gives 1 run and 2 gives 3. FixedTime is tested
  // only between runs: with 5 s and a 2 s target, runs start at 0, 2 and 4 s, and the third is
  // allowed to finish at 6 s. The frame numbers are generous, since the repeat must be over before
  // the count is read.
  const Case cases[] = {
      {"TwoSeconds", GE_RepeatEvent::EndCondition::RepeatCount, 0, 300, 1},
      {"TwoSeconds", GE_RepeatEvent::EndCondition::RepeatCount, 2, 900, 3},
      {"TwoSeconds", GE_RepeatEvent::EndCondition::FixedTime, 5, 900, 3},
      // Around an event that ends at once: one run a frame for a second, not all at once.
      {"Instant", GE_RepeatEvent::EndCondition::FixedTime, 1, 120, 61},
  };
  for (const Case& c : cases) {
    runs.clear();
    // A new event for each case, so nothing an event keeps between starts can carry over from the
    // case before.
    GE_RepeatEvent repeat;
    repeat.eventPath = c.path;
    repeat.endCondition = c.end;
    repeat.endConditionParm = c.parm;
    const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(repeat, *Source("S"), 4);
    Step(c.frames);
    EXPECT_TRUE(h.Finished()) << c.path << " " << c.parm;
    // The instant case may be one run off, as summed frame times can reach one second a frame
    // early or late; the short counts must match exactly.
    EXPECT_NEAR(static_cast<double>(runs.size()), static_cast<double>(c.runs), c.runs > 10 ? 1.0 : 0.0)
        << c.path << " " << c.parm;
    EXPECT_EQ(runs.back().context, 4) << "in the repeat's own context";
  }
  // Behind the craft: stops after the first run that ends with the craft past the source.
  runs.clear();
  // The source is at x = 100 and the craft starts at 0. The first run ends near frame 120 with the
  // craft still short of it, so a second begins. The craft jumps to 150 at frame 130, during that
  // second run, which still finishes and is the last: 2 runs in all.
  GE_RepeatEvent behind;
  behind.eventPath = "TwoSeconds";
  behind.endCondition = GE_RepeatEvent::EndCondition::DistanceBehindPlayer;
  SpawnObjectScriptBase* s = Source("S", {100, 0, 0});
  GameEventStateManager::StartEventRoutine(behind, *s, 0);
  Step(130);
  p->transform().SetPosition({150, 0, 0});
  Step(300);
  EXPECT_EQ(runs.size(), 2u);
  LogCapture log;
  GE_RepeatEvent nothing;
  nothing.eventID = "N";
  GameEventStateManager::StartEventRoutine(nothing, *s, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GE_RepeatEvent had no supplied eventPath: N"));
}

TEST_F(EventTest, CameraShakeFallsOffWithDistance) {
  MakeCraft({0, 0, 0});
  struct Case {
    float distance;
    float rangeMin, rangeMax;
    float power;  // < 0: no shake
  };
  // The power falls in a straight line from 1 at rangeMin to 0 at rangeMax: at 100 in the range 50
  // to 150 it is (150 - 100) / 100 = 0.5. At 150 it has reached 0 and no shake is made. An empty
  // range (150, 150) or a reversed one (200, 50) turns the falloff off, so even at 400 the power
  // is full.
  const Case cases[] = {
      {0, 50, 150, 1},   {50, 50, 150, 1},    {100, 50, 150, 0.5f}, {150, 50, 150, -1},
      {400, 50, 150, -1}, {400, 150, 150, 1}, {400, 200, 50, 1},
  };
  for (const Case& c : cases) {
    // Clears the shake of the case before; otherwise newestShake() could return it in a case that
    // expects none.
    engine::CameraShake::CancelShake();
    GE_CameraShake shake;
    shake.positionExtents = {2, 4, 0};
    shake.rotationExtents = {10, 0, 0};
    shake.initialDistance = 6;
    shake.numShakes = 50;
    shake.rangeMin = c.rangeMin;
    shake.rangeMax = c.rangeMax;
    const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(shake, *Source("S", {c.distance, 0, 0}), 0);
    EXPECT_EQ(engine::CameraShake::IsShaking(), false) << "one frame first";
    Step();
    auto* shaker = camera->GetComponent<engine::CameraShake>();
    const engine::CameraShakeParams* p = shaker ? shaker->newestShake() : nullptr;
    if (c.power < 0) {
      EXPECT_EQ(p, nullptr) << c.distance;
    } else {
      ASSERT_NE(p, nullptr) << c.distance;
      // The one power scales position, rotation and distance alike: at 0.5 the 4 becomes 2, the 10
      // becomes 5 and the 6 becomes 3.
      EXPECT_NEAR(p->positionAmount.y, 4 * c.power, 1e-5f) << c.distance;
      EXPECT_NEAR(p->rotationAmount.x, 10 * c.power, 1e-5f) << c.distance;
      EXPECT_NEAR(p->distance, 6 * c.power, 1e-5f) << c.distance;
    }
    EXPECT_FALSE(h.Finished()) << "and one frame after";
    Step();
    EXPECT_TRUE(h.Finished());
  }
  // A shake ends with the camera where it was put.
  engine::CameraShake::CancelShake();
  camera->transform().SetLocalPosition({1, 2, 3});
  GE_CameraShake shake;
  shake.positionExtents = {1, 1, 1};
  GameEventStateManager::StartEventRoutine(shake, *Source("S"), 0);
  // The first step ends the event's wait and starts the shake; after the second the camera must be
  // off its place.
  Step(2);
  EXPECT_NE(camera->transform().localPosition(), (Vector3{1, 2, 3}));
  Step(30);
  // Compared exactly: the starting position itself must come back, not a value near it left over
  // from adding and removing offsets.
  EXPECT_EQ(camera->transform().localPosition(), (Vector3{1, 2, 3}));
}

TEST_F(EventTest, ColorOverridesPushTheEventsOwnRecordEachTime) {
  MakeCraft();
  GE_ColorOverride color;
  const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(color, *Source("S"), 0);
  EXPECT_TRUE(h.Finished()) << "without a sun it does nothing and ends at once";
  SunPivot* sun = engine::SceneObject::Create("Sun")->AddComponent<SunPivot>();
  // The event looks for the sun through the game state when it runs, so setting it here is enough
  // for the next start of the same event.
  game->SetSunPivot(sun);
  color.colorOverride->mDuration = 10;
  GameEventStateManager::StartEventRoutine(color, *Source("S"), 0);
  GameEventStateManager::StartEventRoutine(color, *Source("S"), 0);
  ASSERT_EQ(sun->mLightAndColorOverrides.size(), 2u) << "two live entries";
  // Both entries point to the event's one record, so a later change to that record shows in both.
  EXPECT_EQ(sun->mLightAndColorOverrides[0].mOverride, color.colorOverride) << "of the record itself, not a copy";
  EXPECT_EQ(sun->mLightAndColorOverrides[1].mOverride, color.colorOverride);

  GE_GameOver over;
  const engine::RoutineHandle g = GameEventStateManager::StartEventRoutine(over, *Source("S"), 0);
  EXPECT_FALSE(g.Finished()) << "waits one frame";
  Step();
  EXPECT_TRUE(g.Finished());
}

TEST_F(EventTest, PlayAudioPlaysOnTheLinkedObject) {
  MakeCraft();
  AudioRef beep;
  beep.id = "Beep";
  beep.audioClip = engine::AudioClip::Create("Beep", 44100, 1, 44100);
  // The event finds its clip by id in the shipped library, so the test clip has to be added there
  // before the start.
  game->mAssetLibrary->mAudioClips.push_back(beep);
  GE_PlayAudio audio;
  audio.audioReferenceName = "Beep";
  audio.loop = true;
  audio.volume = 0.5f;
  audio.minDistance = 20;
  const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(audio, *Source("S"), 0);
  EXPECT_TRUE(h.Finished()) << "ends at once";
  // The camera is created bare by the fixture, so an audio source on it can only have come from
  // the event.
  auto* source = camera->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr) << "the default link is the camera, which gets an audio source";
  EXPECT_EQ(source->clip(), beep.audioClip) << "looping: the clip becomes the source's own";
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->volume(), 0.5f);
  EXPECT_EQ(source->minDistance(), 20.0f);
  EXPECT_EQ(source->spatialBlend(), 1.0f);

  LogCapture log;
  audio.audioReferenceName = "NoSuchClip";
  GameEventStateManager::StartEventRoutine(audio, *Source("S"), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't find audio clip: NoSuchClip"));
  // The good clip name goes back in, so that the missing object is the only thing left to fail.
  audio.audioReferenceName = "Beep";
  audio.sourceObject = {GameObjectType::NamedObject, "Nobody"};
  GameEventStateManager::StartEventRoutine(audio, *Source("S"), 0);
  // A missing object is logged as information, while a missing clip above is an error; the text
  // names the link's type, not the object looked for.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "GE_PlayAudio couldn't find source object: NamedObject"));
}

// The wave grows from radius 0 to 100 in 2 s. The craft jumps across it between two frames and is
// outside it at both ends, so a test of its position alone would miss the hit; the path between
// the two positions has to be tested.
TEST_F(EventTest, ShockwaveHitsACraftCrossingItBetweenFramesOnce) {
  Player* p = MakeCraft({-240, 0, 0});
  std::vector<GE_Mark::Run> runs;
  auto root = Group("Game Events:");
  root->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "Hit"));
  UseTree(std::move(root));
  GE_Shockwave wave;
  wave.startRadius = 0;
  wave.endRadius = 100;
  wave.duration = 2;
  wave.hitPlayerEventID = "Hit";
  wave.drawSphere = true;
  SpawnObjectScriptBase* s = Source("S", {0, 0, 0});
  const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(wave, *s, 9);
  Step(60);
  // Half-way through the growth: radius 50.
  engine::SceneObject* sphere = nullptr;
  // The wave doesn't hand out its sphere, so it is looked up among the objects listed for cleanup
  // at the end of the round. Get() gives null for entries already destroyed.
  for (const auto& r : spawner->mRoundCleanupObjects)
    if (engine::SceneObject* o = r.Get(); o && o->name() != "explosionroot") sphere = o;
  ASSERT_NE(sphere, nullptr) << "the sphere is drawn";
  // A Ref turns null when its object is destroyed, which a plain pointer can't show; the check at
  // the end needs this.
  const engine::Ref<engine::SceneObject> sphereRef = sphere;
  const float unit = game->mAssetLibrary->FindGameObject("UnitSphere")->transform().localScale().x;
  // After 60 of 120 frames the radius is 50. It grows by 100 / 120 = 0.83 a frame, so a tolerance
  // of one unit allows for a frame's difference in when the size is set.
  EXPECT_NEAR(sphere->transform().localScale().x, 50 * unit, unit);
  EXPECT_TRUE(runs.empty()) << "far outside the wave";
  // From one side to the other in one frame, straight through the centre (and ending within 200 of the
  // wave's edge, where the test is made).
  p->transform().SetPosition({240, 0, 0});
  Step();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].context, 9) << "in the wave's context";
  EXPECT_EQ(runs[0].source, "S");
  p->transform().SetPosition({-240, 0, 0});
  Step();
  // Crossing back and then stopping in the centre gives the wave fresh chances to hit, and the
  // count must stay at one.
  p->transform().SetPosition({0, 0, 0});
  Step(5);
  EXPECT_EQ(runs.size(), 1u) << "at most once per wave";
  // This brings the total to 127 frames, past the wave's 120.
  Step(60);
  EXPECT_TRUE(h.Finished());
  Step();
  EXPECT_FALSE(sphereRef) << "the sphere goes with its wave";

  // Segment tests.
  EXPECT_TRUE(GE_Shockwave::DoesLineSegmentIntersectSphere({0, 0, 0}, {10, 0, 0}, {5, 3, 0}, 3));
  // The sphere's centre is 3 from the segment, so radius 3 just touches and counts as a hit, while
  // 2.9 falls short.
  EXPECT_FALSE(GE_Shockwave::DoesLineSegmentIntersectSphere({0, 0, 0}, {10, 0, 0}, {5, 3, 0}, 2.9f));
  // A segment of no length never hits, even at the very centre of the sphere.
  EXPECT_FALSE(GE_Shockwave::DoesLineSegmentIntersectSphere({5, 0, 0}, {5, 0, 0}, {5, 0, 0}, 3)) << "no movement";
}

namespace {

// Moves its object along +x at a fixed speed.
class Mover : public engine::Component {
  ENGINE_COMPONENT(Mover)
  float speed = 100;
  // Scaling by the frame's time makes speed a value per second: 100 gives 1.67 units in a frame of
  // 1/60 s. World space keeps the path along the world's x even if the object is turned.
  void Update() override { transform().Translate({speed * engine::Time::deltaTime(), 0, 0}, engine::Space::World); }
};

GE_Spawn MakeSpawn(const std::string& id, int32_t limit, std::string tag) {
  GE_Spawn s;
  s.spawnObjRef.objectID = id;
  s.relativeToObj = {GameObjectType::None, ""};
  s.offset = {10, 20, 30};
  s.lifetime = -1;
  s.spawnedLimit = limit;
  // Live copies are counted under the tag and not the object's id, which lets events that spawn
  // different objects share one limit.
  s.spawnedLimitIDTag = std::move(tag);
  return s;
}

}  // namespace

TEST_F(EventTest, SpawnLimitsByTagHoldAcrossEvents) {
  MakeCraft();
  // Needed before any spawn: it gives the spawner the definitions that the ids refer to and an
  // empty pool for each of them.
  UseWorld(worldtest::WorldXml({worldtest::Def{.id = "Drone"}, worldtest::Def{.id = "Other"}}, {}));
  GE_Spawn a = MakeSpawn("Drone", 2, "T");
  GE_Spawn b = MakeSpawn("Other", 2, "T");
  a.spawnedObjectName = "B";
  SpawnObjectScriptBase* s = Source("S");
  GameEventStateManager::StartEventRoutine(a, *s, 7);
  // The spawned name is the given name followed by the context number, so B in context 7 becomes
  // B7. Runs in different contexts can use one name without getting each other's objects.
  engine::SceneObject* b7 = engine::SceneObject::Find("B7");
  ASSERT_NE(b7, nullptr) << "named by its context";
  EXPECT_EQ(b7->transform().position(), (Vector3{10, 20, 30})) << "without a relative object: the offset, in the world";
  EXPECT_EQ(b7->transform().parent(), nullptr);
  // A link by name adds the context in the same way: B finds B7 in context 7, but in context 8 it
  // looks for B8, which doesn't exist.
  EXPECT_EQ(GameEventBase::FindObjectFromLink({GameObjectType::NamedObject, "B"}, nullptr, 7), b7);
  {
    LogCapture quiet;
    EXPECT_EQ(GameEventBase::FindObjectFromLink({GameObjectType::NamedObject, "B"}, nullptr, 8), nullptr);
  }
  // The count under T goes from 1 to 2 here, though the two copies come from different events and
  // definitions. That is the limit, so both starts in context 9 are refused.
  GameEventStateManager::StartEventRoutine(b, *s, 8);
  EXPECT_EQ(spawner->GetSpawnCountForObjectDef("T"), 2);
  GameEventStateManager::StartEventRoutine(a, *s, 9);
  GameEventStateManager::StartEventRoutine(b, *s, 9);
  EXPECT_EQ(spawner->GetSpawnCountForObjectDef("T"), 2) << "a third live copy under T is refused";
  EXPECT_EQ(engine::SceneObject::Find("B9"), nullptr);
  auto* copy = b7->GetComponent<SpawnObjectScriptBase>();
  // Returning the copy to the pool of its own class is what lowers the count under its tag; the
  // limit follows the copies alive now, not the number ever made.
  spawner->RecycleBuildingIntoBucket(copy, copy->classIdx, true, false);
  EXPECT_EQ(spawner->GetSpawnCountForObjectDef("T"), 1);
  GameEventStateManager::StartEventRoutine(a, *s, 9);
  EXPECT_NE(engine::SceneObject::Find("B9"), nullptr) << "room again once one went back";
}

TEST_F(EventTest, SpawnedCopiesAttachLiveOutTheirLifetimeAndGoWithTheirOwner) {
  MakeCraft();
  UseWorld(worldtest::WorldXml({worldtest::Def{.id = "Drone"}}, {}));
  GE_Spawn spawn = MakeSpawn("Drone", 0, "");
  spawn.relativeToObj = {GameObjectType::EventSource, ""};
  spawn.spawnedObjectName = "D";
  spawn.lifetime = 0.5f;
  SpawnObjectScriptBase* owner = Source("Owner", {100, 0, 0});
  engine::SceneObject* part = engine::SceneObject::Create("Part", &owner->transform());
  (void)part;
  GameEventStateManager::StartEventRoutine(spawn, *owner, 1);
  auto* timed = engine::SceneObject::Find("D1")->GetComponent<SpawnObjectScriptBase>();
  ASSERT_NE(timed, nullptr);
  EXPECT_EQ(timed->transform().parent(), &owner->transform());
  // The offset is added to the owner's position: 100 + 10 = 110, with 20 and 30 unchanged.
  EXPECT_EQ(timed->transform().position(), (Vector3{110, 20, 30}));
  EXPECT_EQ(timed->GE_SpawnID, "Drone") << "counted under its id without a tag";
  // 29 frames are 0.483 s, short of the 0.5 s lifetime; two more make 0.517 s.
  Step(29);
  EXPECT_FALSE(timed->recycled);
  Step(2);
  EXPECT_TRUE(timed->recycled) << "back after its lifetime";
  EXPECT_EQ(spawner->GetSpawnCountForObjectDef("Drone"), 0);

  // Zero means that the copy has no time limit, not that it goes at once; 120 frames later it is
  // still there.
  spawn.lifetime = 0;
  GameEventStateManager::StartEventRoutine(spawn, *owner, 2);
  auto* kept = engine::SceneObject::Find("D2")->GetComponent<SpawnObjectScriptBase>();
  Step(120);
  EXPECT_FALSE(kept->recycled) << "no lifetime";
  // Attached copies are pooled objects themselves, so they have to go back to their pool with the
  // owner instead of staying in use under it.
  spawner->RecycleBuildingIntoBucket(owner, owner->classIdx, true, false);
  EXPECT_TRUE(kept->recycled) << "recycling the owner recycles what was attached to it";
}

// What happens depends on the target: a part below a spawned object is destroyed, a spawned object
// is recycled, and the camera and the craft are left alone.
TEST_F(EventTest, DestroyActsOnlyOnWhatTheRunSpawned) {
  MakeCraft();
  UseWorld(worldtest::WorldXml({worldtest::Def{.id = "Building"}}, {}));
  LogCapture log;
  // Class 0 is the Building definition of the world above, which marks this object as one the run
  // spawned.
  SpawnObjectScriptBase* building = Source("Building", {}, 0);
  // The 5 in the name is the context used below, so the link named Part finds it.
  engine::SceneObject* part = engine::SceneObject::Create("Part5", &building->transform());
  const engine::Ref<engine::SceneObject> partRef = part;
  GE_Destroy destroy;
  destroy.objectToDelete = {GameObjectType::NamedObject, "Part"};
  const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(destroy, *building, 5);
  EXPECT_FALSE(partRef) << "a part of a spawned object is destroyed";
  EXPECT_FALSE(h.Finished()) << "then one frame";
  Step();
  EXPECT_TRUE(h.Finished());

  destroy.objectToDelete = {GameObjectType::MainCamera, ""};
  GameEventStateManager::StartEventRoutine(destroy, *building, 5);
  EXPECT_TRUE(engine::Ref<engine::SceneObject>(camera)) << "never the camera";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "GE_Destroy won't destroy Main Camera"));
  destroy.objectToDelete = {GameObjectType::Player, ""};
  GameEventStateManager::StartEventRoutine(destroy, *building, 5);
  EXPECT_TRUE(game->mPlayer) << "the craft's spawned-object component has no class: nothing happens";
  destroy.objectToDelete = {GameObjectType::EventSource, ""};
  // Kept for last because it recycles the source that the earlier events run on.
  GameEventStateManager::StartEventRoutine(destroy, *building, 5);
  EXPECT_TRUE(building->recycled) << "a spawned object is recycled, its routines with it";
}

TEST_F(EventTest, ADroppedObjectKeepsItsSourcesVelocityAndFalls) {
  MakeCraft();
  SpawnObjectScriptBase* source = Source("Carrier", {0, 500, 0}, 0);
  // The carrier moves only along x, so the loss of height seen later comes from the drop alone.
  source->gameObject().AddComponent<Mover>()->speed = 100;
  engine::SceneObject* part = engine::SceneObject::Create("Cargo3", &source->transform());
  GE_DropObject drop;
  drop.objectToDrop = {GameObjectType::NamedObject, "Cargo"};
  drop.addParentVelocityFactor = 0.5f;
  GameEventStateManager::StartEventRoutine(drop, *source, 3);
  // The carrier's velocity is measured from its movement over three frames, so the part has to
  // stay attached that long before it is let go.
  Step(3);
  EXPECT_EQ(part->transform().parent(), nullptr) << "detached after the three samples";
  const Vector3 a = part->transform().position();
  Step();
  const Vector3 b = part->transform().position();
  // One frame's change times 60 gives units per second: half of 100 is 50, or about 0.83 a frame.
  EXPECT_NEAR((b.x - a.x) * 60, 50.0f, 0.05f) << "half of 100 units a second";
  EXPECT_LT(b.y, a.y);
  // The drop ends at the ground.
  Step(60 * 15);
  EXPECT_LE(part->transform().position().y, 0.0f);
  const float y = part->transform().position().y;
  Step(5);
  // The height is compared exactly, since a drop that was still running would change it every
  // frame.
  EXPECT_EQ(part->transform().position().y, y);

  LogCapture log;
  drop.objectToDrop = {GameObjectType::MainCamera, ""};
  GameEventStateManager::StartEventRoutine(drop, *source, 3);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "GE_DropObject won't drop Main Camera"));
}

TEST_F(EventTest, MaintainOffsetKeepsOnlyTheClampedAxes) {
  MakeCraft();
  SpawnObjectScriptBase* follower = Source("Follower", {5, 5, 5});
  SpawnObjectScriptBase* leader = Source("Leader", {100, 10, -20});
  GE_MaintainOffset keep;
  keep.objectToMove = {GameObjectType::EventSource, ""};
  keep.targetObject = {GameObjectType::NamedObject, "Leader"};
  // Replaces the name set just above; with context 4 the link now looks for Lead4, the leader's
  // new name on the next line.
  keep.targetObject.optionalObjectName = "Lead";
  leader->gameObject().SetName("Lead4");
  keep.offset = {1, 2, 3};
  // Only y is still held to the target, so x and z of the follower stay at 5 whatever the leader
  // does.
  keep.clampX = keep.clampZ = false;
  const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(keep, *follower, 4);
  EXPECT_TRUE(h.Finished()) << "the event ends at once; the follow runs on";
  // The first placement happens inside the start call: y is the leader's 10 plus the offset 2.
  // After the leader moves to 50 it is 52.
  EXPECT_EQ(follower->transform().position(), (Vector3{5, 12, 5}));
  leader->transform().SetPosition({0, 50, 0});
  Step();
  EXPECT_EQ(follower->transform().position(), (Vector3{5, 52, 5}));
  engine::DestroyImmediate(&leader->gameObject());
  Step();
  // The follow is a routine of the follower, separate from the handle h, so only the running count
  // shows that it has ended.
  EXPECT_EQ(follower->RunningRoutineCount(), 0u) << "the follow ends when the target goes";
}

TEST_F(EventTest, MovesAndRotationsEndOnTime) {
  MakeCraft();
  // The moves and rotations below advance through this component's call to UpdateAll, once a
  // frame.
  engine::SceneObject::Create("Movement")->AddComponent<MovementDriver>();
  SpawnObjectScriptBase* mover = Source("M", {0, 0, 0});
  GE_MoveObject move;
  // With no target set, the event moves its own source, which is why the checks look at mover.
  move.targetObject = {GameObjectType::None, ""};
  move.moveParms.Interpolate_Time = 2;
  move.moveParms.offset = {10, 0, 0};
  const float start = engine::Time::time();
  const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(move, *mover, 0);
  float ended = -1;
  // Stops at the first step that finds the event finished. If 200 frames aren't enough, ended
  // stays -1 and the lower bound fails.
  for (int i = 0; i < 200 && ended < 0; ++i) {
    Step();
    if (h.Finished()) ended = engine::Time::time();
  }
  EXPECT_GE(ended - start, 2.0f - 1e-4f);
  // Two frames are allowed on top of the 2 s, as the event only notices the end of the move at its
  // next check.
  EXPECT_LE(ended - start, 2.0f + 2.0f / 60);
  // An exact match: the last step has to set the target position and not stop just before or after
  // it.
  EXPECT_EQ(mover->transform().position(), (Vector3{10, 0, 0}));

  GE_RotateObject rotate;
  rotate.targetObject = {GameObjectType::None, ""};
  rotate.rotateParms.Interpolate_Time = 1;
  rotate.rotateParms.rotationOffset = {0, 90, 0};
  const engine::RoutineHandle r = GameEventStateManager::StartEventRoutine(rotate, *mover, 0);
  Step(59);
  EXPECT_FALSE(r.Finished());
  Step(3);
  EXPECT_TRUE(r.Finished());
  // Compared by angle because two quaternions with opposite signs describe the same rotation.
  EXPECT_NEAR(engine::Quaternion::Angle(mover->transform().localRotation(), engine::Quaternion::Euler(0, 90, 0)), 0, 0.01f);

  // A second move of the same object ends the first event at its next check.
  GE_MoveObject first, second;
  first.targetObject = second.targetObject = {GameObjectType::None, ""};
  first.moveParms = second.moveParms = move.moveParms;
  second.moveParms.Interpolate_Time = 5;
  const engine::RoutineHandle f = GameEventStateManager::StartEventRoutine(first, *mover, 0);
  Step(30);
  GameEventStateManager::StartEventRoutine(second, *mover, 0);
  Step(100);
  EXPECT_TRUE(f.Finished()) << "the move was taken over";
}

TEST_F(EventTest, ABareWaveRootGoesOnceItsWaveIsOver) {
  // The craft is far outside the end radius of 10, so no hit plays a part here.
  MakeCraft({500, 0, 0});
  GE_Shockwave wave;
  wave.endRadius = 10;
  wave.duration = 0.5f;
  // Three waves make three roots, and all of them have to be gone before Find returns null.
  for (int i = 0; i < 3; ++i) GameEventStateManager::StartEventRoutine(wave, *Source("S"), i);
  EXPECT_NE(engine::SceneObject::Find("explosionroot"), nullptr);
  // The wave lasts 0.5 s, or 30 frames; ten more leave time for the roots to be removed.
  Step(40);
  EXPECT_EQ(engine::SceneObject::Find("explosionroot"), nullptr) << "a repeating wave must not pile up roots";
}

TEST_F(EventTest, ARepeatEventsCacheDoesNotOutliveItsWorld) {
  MakeCraft();
  std::vector<GE_Mark::Run> runs;
  // Declared outside the loop on purpose: the same event runs in both worlds and keeps whatever it
  // stored in the first.
  GE_RepeatEvent repeat;
  repeat.eventPath = "Target";
  for (const char* world : {"first", "second"}) {
    auto root = Group("Game Events:");
    root->events.push_back(std::make_unique<GE_Mark>(&runs, 0, "Target"));
    static_cast<GE_Mark*>(root->events.back().get())->eventID = "Target";
    // Replacing the tree frees the one before, including its Target, so an event pointer kept from
    // the first pass would dangle in the second. The path has to be looked up again after the
    // change.
    UseTree(std::move(root));
    GameEventStateManager::StartEventRoutine(repeat, *Source(world), 0);
    Step(3);
  }
  // One run per world; the source's name in the second tells that it belongs to the new tree's
  // pass.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].source, "second") << "the second world's event ran, not a freed one";
}
