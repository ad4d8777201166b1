// Pickups and portals in a run of "Basic": the seeded choice from the pickup table, its validation, the
// pools, the magnet radii and the portal's opening rules.
#include <gtest/gtest.h>

#include "core/CurrentRoundStats.h"
#include "core/GameRandom.h"
#include "core/GameUtilities.h"
#include "core/SunPivot.h"
#include "engine/io/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/PlayerStats.h"
#include "tests/world/FieldFixture.h"
#include "world/Powerup.h"
#include "world/Powerup_RandomSpawner.h"
#include "world/UserWorldPortal.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;

// Runs every test from the same start: a begun run with seed 1234, an empty pickup table, empty
// pools, the sun halfway and stage 0. The spawner keeps its pools and spacing marks in static
// state shared by the whole process, so both SetUp and TearDown reset it; otherwise one test's
// pickups would leak into the next.
class PowerupTest : public field_test::FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    Powerup_RandomSpawner::ResetProcessState();
    StartBasic(1234);
    sm = game->spawnManager();
    ASSERT_NE(sm, nullptr);
    // Each test brings its own table; the scene's, pooled at the run start, is forgotten.
    sm->mPowerupPrefabs.clear();
    // The reset above cleared what an earlier test left; this one drops the pools that StartBasic
    // has filled since, so it has to come after it.
    Powerup_RandomSpawner::ResetProcessState();
    Powerup::ResetAllPowerupsList();
    // Halfway is late enough for a boost row to be valid (from 0.15) and too early for the extra
    // late-day boost draw (above 0.8), so neither rule disturbs a test that doesn't set the sun
    // itself.
    SetSun(0.5f);
    sm->currentStage = 0;
    // With 10 chunks left and 5 crossed a region warp has room on both sides; the rules refuse it
    // at 2 left or at 1 crossed.
    sm->currentStageGridRemaining = 10;
    sm->currentStageGridProgress = 5;
  }
  void TearDown() override {
    Powerup_RandomSpawner::ResetProcessState();
    Powerup::ResetAllPowerupsList();
    // The magnet test leaves this static scale at 4, which would otherwise carry over into later
    // tests.
    WorldSpawnManager::powerupScale = 1;
    FieldTest::TearDown();
  }

  // Builds an inactive pickup that pools can copy. Its radius of 20 is the base figure the magnet
  // test multiplies, so changing it here means changing the expected radii there.
  SceneObject* PickupTemplate(Powerup::PowerupType type) {
    SceneObject* t = SceneObject::Create("Pickup" + std::to_string(type));
    auto* sphere = t->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(20);
    sphere->SetIsTrigger(true);
    t->AddComponent<Powerup>()->mType = type;
    t->SetActive(false);
    mWorld->MarkTemplate(t);
    return t;
  }
  // Rows of (kind, weight, min stage, max stage, unlock, spacing); ResetRound fills the pools.
  struct Row {
    Powerup::PowerupType type;
    float weight = 1;
    // A maxStage of -1 sets no upper limit: rows that keep it are valid at stage 0 and beyond.
    int32_t minStage = 0, maxStage = -1;
    ItemID unlock = ItemID::Undefined;
    float spacing = 0;
  };
  // The order of the rows matters: a row's place here is the index that Choose reports and the
  // index of its pool. ResetRound comes last because it fills the pools from the finished table.
  void SetTable(const std::vector<Row>& rows) {
    sm->mPowerupPrefabs.clear();
    for (const Row& r : rows) {
      PowerupPrefabInfo info;
      info.Template = PickupTemplate(r.type);
      info.mFrequency = r.weight;
      info.mMinStage = r.minStage;
      info.mMaxStage = r.maxStage;
      info.mRequiredItemUnlock = r.unlock;
      info.mMinDistanceBetween = r.spacing;
      sm->mPowerupPrefabs.push_back(info);
    }
    LogCapture quiet;
    Powerup_RandomSpawner::ResetRound(sm);
  }
  // Making a spawner takes nothing from the pools. A pickup is placed once the test calls
  // OnSpawnedInWorld, and GetRandomPowerup can be asked directly instead.
  Powerup_RandomSpawner* Spawner(Vector3 at) {
    SceneObject* o = SceneObject::Create("Spawner");
    o->transform().SetPosition(at);
    return o->AddComponent<Powerup_RandomSpawner>();
  }
  // Sets the time of day as a fraction of the sun's arc: 0 is the minimum angle, 1 the maximum,
  // 0.5 the middle. A failed assertion here leaves this helper but not the test that called it.
  void SetSun(float pct) {
    SunPivot* sun = game->sunPivot();
    ASSERT_NE(sun, nullptr);
    sun->transform().SetLocalEulerAngles({0, 0, game->mMinSunAngle + pct * (game->mMaxSunAngle - game->mMinSunAngle)});
  }
  void Unlock(ItemID id, bool on = true) { game->mStats->mUnlockedItems.at(static_cast<size_t>(id)) = on; }
  // An ability slot holds an index into mAbilityDefs, not an ItemID, so the definition has to be
  // looked up first. If none matches, slot 0 keeps its old value. The item is unlocked as well as
  // assigned.
  void AssignAbility(ItemID id) {
    const auto& defs = game->mStatsLogic->mAbilityDefs;
    for (size_t i = 0; i < defs.size(); ++i)
      if (defs[i].Item == id) game->mStats->mAssignedAbilities[0] = static_cast<int32_t>(i);
    Unlock(id);
  }
  // The row the spawner at `at` takes, and the draws it made.
  std::pair<int32_t, int32_t> Choose(Vector3 at) {
    Powerup_RandomSpawner* s = Spawner(at);
    // No row has index -2, so a call that failed to write the row would show up in the comparison.
    int32_t row = -2;
    LogCapture quiet;
    s->GetRandomPowerup(sm->CurrentStage(), row, at.x, at);
    // The choice reseeds the generator from the spawner's position, and the call index counts from
    // the last seeding, so this is the number of draws made by this one choice.
    return {row, GameRandom::CallIndex()};
  }

  WorldSpawnManager* sm = nullptr;
};

// The seed is the day plus 20 times the rounded x plus the rounded height, wrapped into 0 to 20.
// For the last case that is -300 * 20 = -6000, plus 4 for a height of 4.4. Height 20 at x 1000
// therefore shares its seed with height 0 at x 1001.
TEST_F(PowerupTest, SeedIsTheDayPlusTheRoundedPosition) {
  SetTable({{Powerup::PT_Coin}});
  const int32_t day = game->GetDateSeed();
  struct Case {
    Vector3 at;
    int32_t expected;
  } cases[] = {
      {{1000.5f, 0, 0}, day + 20 * 1000},  // a half goes to the even integer
      {{1001.5f, 0, 0}, day + 20 * 1002},
      {{1000, -1, 0}, day + 20 * 1000 + 20},  // a height of -1 wraps to 20
      {{1000, 21, 0}, day + 20 * 1000 + 0},   // and 21 to 0
      {{-300, 4.4f, 7}, day - 20 * 300 + 4},  // z plays no part
  };
  for (const Case& c : cases) {
    // The chosen row doesn't matter here; the call is made for the seed it leaves in the
    // generator.
    Choose(c.at);
    EXPECT_EQ(GameRandom::Seed(), c.expected) << c.at.x << ", " << c.at.y;
  }
}

TEST_F(PowerupTest, WeightedWalkDrawsOncePerRowButTheLast) {
  // One valid row: no draw at all.
  SetTable({{Powerup::PT_Coin}, {Powerup::PT_Jump, 1, 5}});
  // The jump row starts at stage 5 and the run is at stage 0, so the coin is the single valid row
  // and wins without a draw.
  EXPECT_EQ(Choose({2000, 0, 0}), std::make_pair(0, 0));

  // Three rows of weight 1: each of the first two is taken on its own draw below 1/3, else the third.
  SetTable({{Powerup::PT_Coin}, {Powerup::PT_Jump}, {Powerup::PT_Shield}});
  int seen[3] = {0, 0, 0};
  for (int x = 0; x < 60; ++x) {
    const Vector3 at{static_cast<float>(3000 + x * 15), 0, 0};
    auto [row, draws] = Choose(at);
    // Seeding again with the same value rewinds the generator, so the test can replay the draws
    // the choice has just made. This has to follow Choose, which sets the seed.
    GameRandom::Init(GameRandom::Seed());
    int32_t expected = 2, expectedDraws = 2;
    // The second draw is made only when the first one misses, just as in the walk, so the two
    // sequences stay in step. A miss on both gives row 2 after two draws, since the last row needs
    // none.
    if (GameRandom::Range(0.0f, 1.0f) < 1.0f / 3) {
      expected = 0;
      expectedDraws = 1;
    } else if (GameRandom::Range(0.0f, 1.0f) < 1.0f / 3) {
      expected = 1;
    }
    EXPECT_EQ(row, expected) << at.x;
    EXPECT_EQ(draws, expectedDraws) << at.x;
    ++seen[row];
  }
  // Not an even split: the last row takes the rest, some 4/9 of the spawners.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  // The second row's share is 2/3 * 1/3 = 2/9, about 13 of 60 spawners, against about 27 for the
  // third.
  EXPECT_GT(seen[2], seen[1]);
}

TEST_F(PowerupTest, SameSpawnerSameDaySameChoice) {
  SetTable({{Powerup::PT_Coin, 3}, {Powerup::PT_Jump, 1}, {Powerup::PT_Shield, 1}, {Powerup::PT_Pain, 2}});
  // Each series is a run: the same earlier spawns before every choice.
  auto series = [&] {
    // Zeroes the spacing marks, so that the second series meets the same conditions as the first.
    Powerup_RandomSpawner::ResetRound(sm);
    std::vector<int32_t> rows;
    for (int x = 0; x < 20; ++x) rows.push_back(Choose({static_cast<float>(500 + 37 * x), 12, 0}).first);
    return rows;
  };
  const std::vector<int32_t> first = series();
  EXPECT_EQ(series(), first);
  // Moves the day on by one, which shifts the seed at every position by one.
  game->FixedSeed = game->GetDateSeed() + 1;
  Powerup_RandomSpawner::ResetRound(sm);
  std::vector<int32_t> otherDay;
  for (int x = 0; x < 20; ++x) otherDay.push_back(Choose({static_cast<float>(500 + 37 * x), 12, 0}).first);
  // The lists are compared whole, so a single differing choice among the 20 is enough.
  EXPECT_NE(first, otherDay);
}

// Late in the day, with the boost unlocked, one draw below 0.25 gives the boost row even though
// its stage range would refuse it. Any other draw falls through to the normal choice among valid
// rows.
TEST_F(PowerupTest, LateBoostSkipsValidationOnAQuarterOfTheDraws) {
  // The boost row is out of stage: only the late-day draw can give it.
  SetTable({{Powerup::PT_Coin}, {Powerup::PT_Boost, 1, 99}});
  Unlock(ItemID::Pickup_SpeedBoost);
  SetSun(0.9f);
  int boosts = 0;
  for (int x = 0; x < 40; ++x) {
    const Vector3 at{static_cast<float>(100 * x), 0, 0};
    auto [row, draws] = Choose(at);
    GameRandom::Init(GameRandom::Seed());
    // Replays the boost draw from the same seed to learn which way it went; over 40 spawners about
    // 10 should be lucky.
    const bool lucky = GameRandom::Range(0.0f, 1.0f) < 0.25f;
    EXPECT_EQ(row, lucky ? 1 : 0) << at.x;
    EXPECT_EQ(draws, 1) << at.x;  // the boost draw; the coin is then the only valid row
    boosts += lucky;
  }
  EXPECT_GT(boosts, 0);
  // Without the unlock, or before 0.8, there is no boost draw.
  Unlock(ItemID::Pickup_SpeedBoost, false);
  EXPECT_EQ(Choose({0, 0, 0}), std::make_pair(0, 0));
  Unlock(ItemID::Pickup_SpeedBoost);
  // Exactly 0.8 still counts as early, so the coin is taken with no draw at all.
  SetSun(0.8f);
  EXPECT_EQ(Choose({0, 0, 0}), std::make_pair(0, 0));
}

// Checks one rule at a time by calling the validation directly. Limits are tried on both sides
// where they are numeric, such as 0.14 against 0.15 for the boost's time of day.
TEST_F(PowerupTest, ValidationRules) {
  SetTable({{Powerup::PT_Coin}});
  Powerup_RandomSpawner* s = Spawner({0, 0, 0});
  // The weight is left out because validation decides whether a row may be drawn, not how often.
  auto info = [&](Row r) {
    PowerupPrefabInfo i;
    i.Template = PickupTemplate(r.type);
    i.mMinStage = r.minStage;
    i.mMaxStage = r.maxStage;
    i.mRequiredItemUnlock = r.unlock;
    i.mMinDistanceBetween = r.spacing;
    return i;
  };
  struct Case {
    const char* what;
    Row row;
    float sun;
    int32_t stage, gridRemaining, gridProgress;
    float forDistance;
    bool expected;
  } cases[] = {
      {"boost early", {Powerup::PT_Boost}, 0.14f, 0, 10, 5, 0, false},
      {"boost at 0.15", {Powerup::PT_Boost}, 0.15f, 0, 10, 5, 0, true},
      {"warp, 2 chunks left", {Powerup::PT_RegionWarp}, 0.5f, 0, 2, 5, 0, false},
      {"warp, 1 chunk crossed", {Powerup::PT_RegionWarp}, 0.5f, 0, 10, 1, 0, false},
      {"warp with room", {Powerup::PT_RegionWarp}, 0.5f, 0, 3, 2, 0, true},
      {"locked item", {Powerup::PT_Shield, 1, 0, -1, ItemID::Pickup_Shield}, 0.5f, 0, 10, 5, 0, false},
      {"below min stage", {Powerup::PT_Jump, 1, 2}, 0.5f, 1, 10, 5, 5000, false},
      {"above max stage", {Powerup::PT_Jump, 1, 0, 2}, 0.5f, 3, 10, 5, 5000, false},
      {"at max stage", {Powerup::PT_Jump, 1, 0, 2}, 0.5f, 2, 10, 5, 5000, true},
      {"jump too close", {Powerup::PT_Jump, 1, 0, -1, ItemID::Undefined, 500}, 0.5f, 0, 10, 5, 1499, false},
      {"jump far enough", {Powerup::PT_Jump, 1, 0, -1, ItemID::Undefined, 500}, 0.5f, 0, 10, 5, 1500, true},
      {"coin ignores spacing", {Powerup::PT_Coin, 1, 0, -1, ItemID::Undefined, 500}, 0.5f, 0, 10, 5, 1001, true},
      {"first of its kind", {Powerup::PT_Shield, 1, 0, -1, ItemID::Undefined, 500}, 0.5f, 0, 10, 5, 1, true},
  };
  for (const Case& c : cases) {
    SetSun(c.sun);
    sm->currentStageGridRemaining = c.gridRemaining;
    sm->currentStageGridProgress = c.gridProgress;
    // A mark of 0 means none of that kind has spawned yet, so spacing doesn't apply: the shield
    // passes at distance 1 despite its spacing of 500.
    Powerup_RandomSpawner::mPerPowerupTypeDistanceSpawned.fill(0);
    // With a mark of 1000 and a spacing of 500 the next jump is allowed from 1500 on, that value
    // included; 1499 is refused. The coin has the same mark and spacing yet passes at 1001.
    Powerup_RandomSpawner::mPerPowerupTypeDistanceSpawned[Powerup::PT_Jump] = 1000;
    Powerup_RandomSpawner::mPerPowerupTypeDistanceSpawned[Powerup::PT_Coin] = 1000;
    EXPECT_EQ(s->ValidatePrefabSpawnChoice(info(c.row), c.stage, c.forDistance), c.expected) << c.what;
  }
  PowerupPrefabInfo empty;
  LogCapture cap;
  // An entry without a template is refused and logged, rather than reaching the stage and spacing
  // rules.
  EXPECT_FALSE(s->ValidatePrefabSpawnChoice(empty, 0, 0));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "no template"));
}

TEST_F(PowerupTest, RegionWarpWaitsTwentySecondsAfterOneWasTaken) {
  SetTable({{Powerup::PT_RegionWarp}});
  Powerup_RandomSpawner* s = Spawner({0, 0, 0});
  // This refers into the table itself, so calling SetTable again before the last check would leave
  // it dangling.
  const PowerupPrefabInfo& warp = sm->mPowerupPrefabs[0];
  {
    LogCapture quiet;
    while (engine::Time::time() < 21) FlyFrames(60);
  }
  // The craft has been flying to run the clock past 21 seconds, which can change the chunk counts.
  // Setting them again leaves the wait as the one rule that can refuse the warp.
  sm->currentStageGridRemaining = 10;
  sm->currentStageGridProgress = 5;
  const float now = engine::Time::time();
  Powerup_RandomSpawner::lastTimeUsedRegionWarp = now - 19.9f;
  EXPECT_FALSE(s->ValidatePrefabSpawnChoice(warp, 0, 0));
  Powerup_RandomSpawner::lastTimeUsedRegionWarp = now - 20.1f;
  EXPECT_TRUE(s->ValidatePrefabSpawnChoice(warp, 0, 0));
  // A later run keeps the time.
  Powerup_RandomSpawner::lastTimeUsedRegionWarp = now - 1;
  Powerup_RandomSpawner::ResetRound(sm);
  // ResetRound zeroes the spacing marks but not the time of the last warp, so one taken a second
  // ago still blocks the next in a new run.
  EXPECT_FALSE(s->ValidatePrefabSpawnChoice(warp, 0, 0));
}

TEST_F(PowerupTest, NoValidRowSpawnsNothingAndSaysSo) {
  SetTable({{Powerup::PT_Jump, 1, 5}});
  Powerup_RandomSpawner* s = Spawner({0, 0, 0});
  // An arbitrary mark: a failed choice must leave the spawner's earlier index as it was.
  s->spawnedPrefabIndex = 7;
  int32_t row = 0;
  LogCapture cap;
  EXPECT_EQ(s->GetRandomPowerup(0, row, 0, {0, 0, 0}), nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "no valid powerups found :( "));
  EXPECT_EQ(s->spawnedPrefabIndex, 7);
}

// Follows one pickup through its whole life: pooled, placed by a spawner, taken, returned to its
// pool, and kept there when the spawner itself is recycled.
TEST_F(PowerupTest, PoolsAreToppedUpTakenAndGivenBackOnce) {
  SetTable({{Powerup::PT_Coin}, {Powerup::PT_Jump}});
  auto& pools = Powerup_RandomSpawner::mPowerupPools();
  ASSERT_EQ(pools.size(), 2u);
  EXPECT_EQ(pools[0].size(), 10u);
  EXPECT_FALSE(pools[0].front()->activeSelf());
  EXPECT_EQ(pools[0].front()->transform().position(), Powerup_RandomSpawner::RECYCLE_LOC());

  // Placed by a spawner: active, tagged, its child, owned by it, counted for its kind's spacing.
  SetSun(0.5f);
  game->mCurrentState = GS_Playing;
  Powerup_RandomSpawner* s = Spawner({4000, 0, 0});
  {
    LogCapture quiet;
    s->OnSpawnedInWorld();
  }
  SceneObject* placed = s->spawnedPowerup.Get();
  ASSERT_NE(placed, nullptr);
  // Either row may win the draw, so the test reads back which one did and follows that pool.
  const size_t row = static_cast<size_t>(s->spawnedPrefabIndex);
  EXPECT_EQ(pools[row].size(), 9u);
  EXPECT_TRUE(placed->activeSelf());
  EXPECT_EQ(placed->tag(), "spawned_powerups");
  EXPECT_EQ(placed->transform().parent(), &s->transform());
  auto* p = placed->GetComponent<Powerup>();
  EXPECT_EQ(p->mySpawner.Get(), s);
  EXPECT_EQ(Powerup_RandomSpawner::mPerPowerupTypeDistanceSpawned[p->mType], 4000);

  // Taken: back in its pool; recycling the spawner then pools nothing twice.
  p->DoDeath();
  EXPECT_EQ(pools[row].size(), 10u);
  EXPECT_EQ(placed->tag(), "recycled_powerups");
  EXPECT_EQ(placed->transform().parent(), nullptr);
  EXPECT_EQ(p->mySpawner.Get(), nullptr);
  // Taking the pickup has already cut its link to the spawner. Were it pooled again here, the same
  // object would sit in the pool twice and could be handed out to two spawners.
  s->RecycledIntoPool();
  EXPECT_EQ(pools[row].size(), 10u);

  // Moving the field toward the origin moves the spacing marks with it; a new run zeroes them.
  Powerup_RandomSpawner::PlayerTeleportedToOrigin(-960);
  // 4000 - 960 = 3040: the mark keeps its distance to the shifted field, so the spacing rule still
  // measures correctly.
  EXPECT_EQ(Powerup_RandomSpawner::mPerPowerupTypeDistanceSpawned[p->mType], 3040);
  Powerup_RandomSpawner::ResetRound(sm);
  EXPECT_EQ(Powerup_RandomSpawner::mPerPowerupTypeDistanceSpawned[p->mType], 0);
  // A round reset tops a pool up to 10 and adds nothing to one that is already full.
  EXPECT_EQ(pools[row].size(), 10u);

  // A dry pool makes a new pickup where it is asked for.
  pools[0].clear();
  SceneObject* fresh = s->GetPowerup(0, {10, 20, 30});
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->transform().position(), Vector3(10, 20, 30));
}

TEST_F(PowerupTest, MagnetWidensEveryPickupButTheRegionWarp) {
  SetTable({{Powerup::PT_Coin}, {Powerup::PT_RegionWarp}});
  auto radius = [](size_t row) {
    return Powerup_RandomSpawner::mPowerupPools()[row].front()->GetComponent<engine::SphereCollider>()->radius();
  };
  struct Case {
    ItemID ability;
    float scale;
  } cases[] = {{ItemID::Undefined, 1}, {ItemID::Ability_Magnet, 2}, {ItemID::Ability_Magnet2, 4}};
  // Scales don't build up from case to case: after the magnet's 40 the stronger one gives 20 * 4 =
  // 80, not 160. Each case clears the slots and both unlocks first, so just one ability is in
  // force.
  for (const Case& c : cases) {
    game->mStats->mAssignedAbilities.fill(-1);
    Unlock(ItemID::Ability_Magnet, false);
    Unlock(ItemID::Ability_Magnet2, false);
    if (c.ability != ItemID::Undefined) AssignAbility(c.ability);
    LogCapture cap;
    // Applies the new scale to pickups already waiting in the pools, not just to those made later.
    sm->NotifyAbilitiesChanged();
    EXPECT_EQ(WorldSpawnManager::powerupScale, c.scale);
    EXPECT_EQ(radius(0), 20 * c.scale);
    EXPECT_EQ(radius(1), 20);
    EXPECT_TRUE(sm->playerShipChanged);
  }
}

// Each refused case breaks a single rule while the others hold, so a failure names its rule. A
// chance of 1 lets the draw pass whenever the other rules do.
TEST_F(PowerupTest, PortalOpeningRules) {
  SceneObject* o = SceneObject::Create("Portal");
  auto* portal = o->AddComponent<UserWorldPortal>();
  portal->mMinStage = 1;
  portal->minDistanceBetweenPortals = 5000;
  portal->spawnChance = 1;
  struct Case {
    const char* what;
    bool inPortalWorld, enteredPortal;
    int32_t stage;
    double distance, lastSpawn;
    float chance;
    bool expected;
  } cases[] = {
      {"opens", false, false, 1, 6000, 0, 1, true},
      {"in a portal world", true, false, 1, 6000, 0, 1, false},
      {"a portal entered this run", false, true, 1, 6000, 0, 1, false},
      {"below its stage", false, false, 0, 6000, 0, 1, false},
      {"too soon after the last", false, false, 1, 6000, 1001, 1, false},
      {"just far enough", false, false, 1, 6000, 1000, 1, true},
      {"no chance", false, false, 1, 6000, 0, 0, false},
  };
  for (const Case& c : cases) {
    game->inPortalWorld = c.inPortalWorld;
    game->roundStats->enteredPortal = c.enteredPortal;
    sm->currentStage = c.stage;
    game->roundStats->distance = c.distance;
    UserWorldPortal::lastSpawnDistance = c.lastSpawn;
    portal->spawnChance = c.chance;
    // The distance limit is inclusive: 6000 - 1000 = 5000 opens, while 6000 - 1001 = 4999 does
    // not.
    EXPECT_EQ(portal->ShouldSpawnPortal(game), c.expected) << c.what;
  }
  // The chance draw goes on from the shared generator, one draw per ask.
  game->inPortalWorld = false;
  game->roundStats->enteredPortal = false;
  UserWorldPortal::lastSpawnDistance = 0;
  portal->spawnChance = 0.5f;
  GameRandom::Init(77);
  const bool opened = portal->ShouldSpawnPortal(game);
  // Rewinds to the same seed so that the next line compares the portal's answer with the very
  // number it drew.
  GameRandom::Init(77);
  EXPECT_EQ(opened, GameRandom::Range(0.0f, 1.0f) <= 0.5f);
  EXPECT_EQ(GameRandom::CallIndex(), 1);
  // Without a game it always opens.
  LogCapture cap;
  EXPECT_TRUE(portal->ShouldSpawnPortal(nullptr));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "SPawning portal because of special circumstances."));
}

TEST_F(PowerupTest, PortalShowsItsCoreOnlyToThoseWithTheUnlock) {
  SceneObject* o = SceneObject::Create("Portal");
  auto* portal = o->AddComponent<UserWorldPortal>();
  portal->portalObject = SceneObject::Create("Frame", &o->transform());
  portal->portalCore = SceneObject::Create("Core", &o->transform());
  auto* trigger = o->AddComponent<engine::BoxCollider>();
  trigger->SetIsTrigger(true);
  portal->portalCollider = trigger;
  portal->mMinStage = 0;
  // With no minimum distance the portal can open on both passes of the loop, although the second
  // comes at the same 2500 where the first was recorded.
  portal->minDistanceBetweenPortals = 0;
  portal->spawnChance = 1;
  game->roundStats->distance = 2500;
  for (bool unlocked : {false, true}) {
    Unlock(ItemID::Feature_UserWorldPortals, unlocked);
    portal->OnSpawnedInWorld();
    EXPECT_TRUE(portal->portalObject->activeSelf());
    // The frame appears for everyone; the core and the trigger follow the unlock, so a player
    // without it sees a portal that can't be entered.
    EXPECT_EQ(portal->portalCore->activeSelf(), unlocked);
    EXPECT_EQ(trigger->enabled(), unlocked);
    EXPECT_EQ(UserWorldPortal::lastSpawnDistance, 2500);
  }
  portal->RecycledIntoPool();
  EXPECT_FALSE(portal->portalObject->activeSelf());
}

}  // namespace
