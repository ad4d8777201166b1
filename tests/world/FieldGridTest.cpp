// The chunk grid, row spawning, regions, pools and the floating origin, on worlds made in the test and on
// the built-in field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FieldFixture.h"
#include "core/GameRandom.h"
#include "engine/physics/Collider.h"
#include "world/DestroyOnRecycle.h"
#include "world/GE_Spawn.h"
#include "world/GameEventGroup.h"

namespace field_test {
namespace {

using engine::Vector3;

// Drives the spawn manager frame by frame and compares its slots, pools, logs and positions with
// figures worked out from a chunk of 960 units, cut into 64 rows of 15. Most tests build a small
// world in code, whose posts are never merged, so placed objects can be counted singly through
// this helper, which skips dead references and recycled objects. A run has to be started before
// the manager can be asked anything. Where flight would disturb the counts, the craft is held and
// placed by hand, and the next stepped frame makes the manager react to its new position.
int ActiveIn(const SpawnedChunk& c) {
  int n = 0;
  for (const auto& ref : c.activeBuildings.mPool) n += (ref && !ref->recycled) ? 1 : 0;
  return n;
}

// The endless region keeps the lead-in of a next region from mixing into the counts, so each
// column crossed should add the same three chunks.
TEST_F(FieldTest, Grid_StraightFlight_ThreeNewChunksPerColumnAndNineSlotsAtMost) {
  auto w = CodeWorld(1);
  AddPattern(*w, {{0, 5, 0}});
  w->stageLengthOverride = -1;
  auto log = std::make_shared<ChunkLog>();
  Start(w, 99, log);
  const int32_t startColumn = manager()->mPlayerGridX;
  // One chunk for the craft plus two columns of three rows makes seven.
  EXPECT_EQ(log->chunks.size(), 7u) << "the run start assigns the craft's chunk and the next two columns";
  for (int step = 0; step < 20; ++step) {
    const size_t before = log->chunks.size();
    const int32_t column = manager()->mPlayerGridX;
    while (manager()->mPlayerGridX == column) FlyFrames(1);
    // A frame at 600 units a second moves about 10 units, far less than the 960 of a column, so
    // the loop above stops on the first frame in the new one.
    EXPECT_EQ(manager()->mPlayerGridX, column + 1) << "at region speed a frame never skips a column";
    EXPECT_EQ(log->chunks.size() - before, 3u) << "one new column of three chunks";
    // The craft has just entered column + 1 and the grid reaches two columns ahead, which makes
    // column + 3 the new one.
    for (size_t i = before; i < log->chunks.size(); ++i) EXPECT_EQ(log->chunks[i].x, column + 3);
    // Three columns, the craft's own and two ahead, times three chunk rows.
    EXPECT_LE(SlotsInUse(), 9);
    for (const SpawnedChunk& c : *manager()->mChunks)
      if (c.spawned) {
        EXPECT_GE(c.gridX, manager()->mPlayerGridX) << "the column left behind is released";
      }
  }
  EXPECT_GT(manager()->mPlayerGridX, startColumn);
  EXPECT_EQ(manager()->currentStage, 0) << "an endless region never ends";
  for (const auto& e : log->chunks) EXPECT_NE(e.outcome, "regionEnd");
}

TEST_F(FieldTest, Grid_SidewaysDriftAndFarBehind) {
  auto w = CodeWorld(1);
  AddPattern(*w, {{0, 5, 0}});
  w->stageLengthOverride = -1;
  auto log = std::make_shared<ChunkLog>();
  Start(w, 99, log);
  Hold();
  FlyFrames(1);
  // Taken before the sideways move, to show that only a change of column uses up the region's
  // length.
  const int32_t remaining = manager()->currentStageGridRemaining;
  const int32_t x = manager()->mPlayerGridX;
  ASSERT_TRUE(Slot(x + 1, -1));
  // x stays inside the same column, while z = 970 lies 10 units past the border at 960, in chunk
  // row 1. The kept rows become 0 to 2, so row -1 goes and row 2 is new.
  PlaceCraft(960.0f * static_cast<float>(x) + 100, 960 + 10);
  const size_t before = log->chunks.size();
  FlyFrames(1);
  EXPECT_EQ(manager()->mPlayerGridY, 1);
  EXPECT_EQ(manager()->currentStageGridRemaining, remaining) << "a row change counts no column";
  EXPECT_FALSE(Slot(x + 1, -1)) << "chunk rows two away are released";
  EXPECT_TRUE(Slot(x + 1, 2));
  // The new outer row has no chunk behind it: its chunks are chosen at random.
  for (size_t i = before; i < log->chunks.size(); ++i)
    if (log->chunks[i].y == 2) {
      EXPECT_NE(log->chunks[i].outcome, "continuation");
    }

  // Plain division would put x = -2000 in column -3; the grid is expected to stop at -1.
  PlaceCraft(-2000, 10);
  FlyFrames(1);
  EXPECT_EQ(manager()->mPlayerGridX, -1) << "anything behind the start counts as column -1";
}

// A pattern density and what one frame makes of it: the rows finished in the chunk and the objects
// these rows hold.
struct RowCase {
  int perRow;
  int rowsFirstFrame;
  int objectsFirstFrame;
};

// A row is placed whole and the count is looked at between rows, so a pass can overshoot seven.
// With 3 a row the count runs 3, 6, 9 and stops after three rows; with 2 it runs 2, 4, 6, 8 and
// stops after four; with 8 one row is enough.
TEST_F(FieldTest, Rows_PassesStopOnceSevenArePlaced_OneRowPerChunkAPass) {
  // One chunk due: the craft at the near edge of its own chunk, the spawn distance short of the next column.
  for (const RowCase c : {RowCase{3, 3, 9}, RowCase{1, 7, 7}, RowCase{8, 1, 8}, RowCase{2, 4, 8}}) {
    SCOPED_TRACE(c.perRow);
    OneChunkDue(c.perRow, 960 * 4);
    FlyFrames(1);
    SpawnedChunk* own = Slot(4, 0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->nextSpawnRow, c.rowsFirstFrame);
    EXPECT_EQ(ActiveIn(*own), c.objectsFirstFrame);
    EXPECT_EQ(manager()->buildingsSpawnedThisFrame, c.objectsFirstFrame);
    FlyFrames(1);
    // The count starts again each frame, so the second frame adds as many rows as the first.
    EXPECT_EQ(own->nextSpawnRow, 2 * c.rowsFirstFrame);
    // Every object stands in its own row: a row places its cells and no cell of the next.
    for (const auto& ref : own->activeBuildings.mPool) {
      const float x = ref->transform().position().x - 960 * 4;
      EXPECT_LT(x, 15.0f * static_cast<float>(own->nextSpawnRow));
      // A cell is 960 / 64 = 15 units wide, which puts its centre 7.5 units in.
      EXPECT_NEAR(std::fmod(x, 15.0f), 7.5f, 1e-3f) << "at the centre of its cell";
    }
    // Enough for the slowest case: 8 a row gives one row a frame, and 62 rows are left after the
    // first two frames.
    FlyFrames(64);
    EXPECT_EQ(own->nextSpawnRow, 64);
    EXPECT_EQ(ActiveIn(*own), 64 * c.perRow) << "each object once";
    for (const SpawnedChunk& slot : *manager()->mChunks)
      if (slot.spawned && slot.gridX > 4) {
        EXPECT_EQ(ActiveIn(slot), 0) << "nothing beyond the spawn distance";
      }
    engine::LogCapture quiet;
    // Ends this run so that the next case starts with its own world and pools instead of the ones
    // filled here.
    game->GotoLaunchScreen(false, false);
    FlyFrames(2);
  }
}

TEST_F(FieldTest, Rows_RowsAlreadyBehindTheCraftAreSkipped) {
  // 300 units into the chunk: rows 0 to 18 lie more than one cell behind the craft.
  OneChunkDue(1, 960 * 4 + 300);
  FlyFrames(80);
  SpawnedChunk* own = Slot(4, 0);
  ASSERT_TRUE(own);
  // Skipped rows count as done, so the row counter reaches 64 although fewer rows were placed.
  EXPECT_EQ(own->nextSpawnRow, 64);
  // The craft is 300 / 15 = 20 rows in. Row 19 starts at 285, just one cell behind, and is still
  // placed; the 19 rows before it are not, which leaves 45.
  EXPECT_EQ(ActiveIn(*own), 64 - 19);
  for (const auto& ref : own->activeBuildings.mPool) EXPECT_GE(ref->transform().position().x, 960 * 4 + 285);
}

// The successor number counts from one, so 2 names the pattern at index 1. A minimum stage of -1
// keeps B out of the random draw, which leaves A's successor as its only way into the field.
TEST_F(FieldTest, Grid_ContinuationPatternsFollowTheirPredecessor) {
  auto w = CodeWorld(1);
  AddPattern(*w, {{0, 5, 0}}, 0, -1, 2);    // A, followed by B
  AddPattern(*w, {{1, 5, 0}}, -1, -1, -1);  // B, only as a continuation
  w->stageLengthOverride = -1;
  auto log = std::make_shared<ChunkLog>();
  Start(w, 31, log);
  // Patterns are chosen once per region, and the endless region is the only one here.
  ASSERT_EQ(log->choices.size(), 1u);
  ASSERT_EQ(log->choices[0].size(), 2u) << "A drawn, B appended as its continuation";
  EXPECT_EQ(log->choices[0][1].patternIdx, 1);
  // The zero weight lets B sit in the region's list for its pool to be filled, without a random
  // draw ever landing on it.
  EXPECT_EQ(log->choices[0][1].patternWeight, 0.0f);
  FlyFrames(60 * 20);
  int continued = 0;
  for (const auto& e : log->chunks) {
    if (e.outcome == "continuation") {
      EXPECT_EQ(e.pattern, 1);
      ++continued;
    }
    if (e.outcome == "random") {
      EXPECT_EQ(e.pattern, 0) << "B is never drawn on its own";
    }
  }
  EXPECT_GT(continued, 10);
  // Along one chunk row the patterns alternate: A is followed by B, and B (no successor) by a fresh draw.
  for (size_t i = 0; i < log->chunks.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      const auto& a = log->chunks[j];
      const auto& b = log->chunks[i];
      // Chunks without a pattern carry a negative index, as in the lead-in, and have nothing to
      // alternate with.
      if (b.y == a.y && b.x == a.x + 1 && a.pattern >= 0 && b.pattern >= 0) {
        EXPECT_NE(a.pattern, b.pattern);
      }
    }
}

// Recycling marks an object at once, but hiding it can wait in a queue. This follows the queue
// from a full chunk of 64 * 2 = 128 objects down to empty.
TEST_F(FieldTest, Rows_DeferredHidesAreCappedAtFourAFrame) {
  OneChunkDue(2, 960 * 4);
  FlyFrames(70);
  SpawnedChunk* own = Slot(4, 0);
  ASSERT_TRUE(own);
  // Nothing more is placed from here on, so the pool hands out no object waiting for its hide.
  manager()->mBuildingSpawnDistance = -1000;
  // The references are kept apart from the chunk's own list, so the objects can still be followed
  // after the chunk is released.
  std::vector<engine::Ref<SpawnObjectScriptBase>> placed(own->activeBuildings.mPool.begin(),
                                                         own->activeBuildings.mPool.end());
  ASSERT_EQ(placed.size(), 128u);
  // Into the next column: chunk 4 is released, and its 128 objects are hidden four a frame.
  PlaceCraft(960 * 5 + 1, 480);
  FlyFrames(1);
  EXPECT_EQ(manager()->numPendingDisables, 128 - 4);
  auto shown = [&] {
    int n = 0;
    for (const auto& r : placed) n += r->gameObject().activeSelf() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shown(), 128 - 4);
  // Objects that still wait to be hidden already count as recycled, and so are free to be handed
  // out again.
  for (const auto& r : placed) EXPECT_TRUE(r->recycled);
  // One taken out of its pool again before its turn stays shown.
  SpawnObjectScriptBase* again = manager()->GetBuildingFromBucket(0, {0, 0, 0}, engine::Quaternion::identity(), true);
  ASSERT_TRUE(again);
  // The pool also holds copies that were never placed, so the one handed out need not come from
  // the released chunk. The last count of shown objects depends on which it was.
  const bool againQueued = std::any_of(placed.begin(), placed.end(), [&](auto& r) { return r.Get() == again; });
  FlyFrames(1);
  // Taking an object back out does not change the pace: the queue still shrinks by four.
  EXPECT_EQ(manager()->numPendingDisables, 128 - 8);
  // The 120 entries left need 30 frames at four a frame; 40 leaves some slack.
  FlyFrames(40);
  EXPECT_EQ(manager()->numPendingDisables, 0);
  EXPECT_EQ(shown(), againQueued ? 1 : 0);
  EXPECT_TRUE(again->gameObject().activeSelf());
}

// An override of 0 means the length comes from the region's time, a positive one is the length in
// columns, and -1 makes the region endless.
TEST_F(FieldTest, Regions_LengthsAndEndlessRegions) {
  struct Case {
    int32_t override_;
    int32_t expectLength;
  };
  for (const Case c : {Case{0, 19}, Case{5, 5}, Case{-1, -1}}) {
    SCOPED_TRACE(c.override_);
    auto w = CodeWorld(1);
    AddPattern(*w, {{0, 5, 0}});
    w->stageLengthOverride = c.override_;
    Start(w, 3);
    // At 600 units a second, a region of 30 s is 18.75 columns: 19.
    EXPECT_EQ(manager()->currentStageNumBlocks, c.expectLength);
    const int32_t lead = 3;
    // Progress counts up from below zero through the lead-in, and the region proper begins at 0.
    EXPECT_EQ(manager()->currentStageGridProgress, -lead);
    // Fifteen seconds at 600 units a second cover 9000 units, about 9.4 columns. That passes 3 + 5
    // = 8 columns, but not 3 + 19 = 22.
    FlyFrames(60 * 15);
    if (c.override_ == 5) {
      EXPECT_GE(manager()->currentStage, 1) << "the lead-in and five columns pass in under fifteen seconds";
    } else {
      EXPECT_EQ(manager()->currentStage, 0);
    }
    engine::LogCapture quiet;
    game->GotoLaunchScreen(false, false);
    FlyFrames(2);
  }
}

// Calls the choice directly with hand-made lists, so each rule can be tried without flying to the
// region that would use it.
TEST_F(FieldTest, Regions_ChoiceOfPatterns) {
  auto w = CodeWorld(1);
  for (int i = 0; i < 9; ++i) AddPattern(*w, {{0, i, 0}}, 0, -1, -1, i == 0 ? 0.0f : 1.0f);
  Start(w, 1);
  WorldSpawnManager* m = manager();
  const std::vector<ChunkSpawnPattern>& all = m->Patterns();
  std::vector<PatternSelection> chosen;

  // A fixed seed makes the draw below the same on each run of the test.
  GameRandom::Init(42);
  m->ChooseSpawnPatterns(0, all, nullptr, chosen);
  EXPECT_EQ(chosen.size(), 8u) << "eight of nine";
  float sum = 0;
  for (const auto& e : chosen) sum += e.patternWeight;
  // The chosen weights are scaled to add up to one, even with the zero-weight pattern among the
  // candidates.
  EXPECT_NEAR(sum, 1, 1e-5f);

  // Nine valid after a region that used eight of them: removing the first old one leaves eight, so all of
  // those are drawn, and only one pattern the last region did not have can come in.
  std::vector<PatternSelection> previous = chosen;
  std::vector<PatternSelection> next;
  m->ChooseSpawnPatterns(0, all, &previous, next);
  ASSERT_EQ(next.size(), 8u);
  EXPECT_TRUE(std::none_of(next.begin(), next.end(), [&](auto& e) { return e.patternIdx == previous[0].patternIdx; }));

  // Weights from the frequencies; pattern 0 has none.
  for (const auto& e : next)
    EXPECT_EQ(e.patternWeight == 0, e.patternIdx == 0) << e.patternIdx;

  // All frequencies 0: equal weights.
  std::vector<ChunkSpawnPattern> zero(3);
  for (auto& p : zero) p.mStageFrequency = 0;
  engine::LogCapture log;
  // With nothing to scale by, the choice falls back to equal shares, here 1/3 each, and logs that
  // it did.
  m->ChooseSpawnPatterns(0, zero, nullptr, chosen);
  EXPECT_TRUE(log.Contains("punting"));
  for (const auto& e : chosen) EXPECT_FLOAT_EQ(e.patternWeight, 1.0f / 3);

  // Sequences: A to B to A appends B then A; a successor past the list ends the chain.
  std::vector<ChunkSpawnPattern> seq(3);
  // Successors count from one: 2 leads from index 0 to index 1, and 1 leads back to index 0. Only
  // index 0 can be drawn, as the other two have a minimum stage of -1.
  seq[0].mNextPatternUserInput = 2;
  seq[1].mNextPatternUserInput = 1;
  seq[1].mMinStage = -1;
  seq[2].mNextPatternUserInput = 9;
  seq[2].mMinStage = -1;
  m->ChooseSpawnPatterns(0, seq, nullptr, chosen);
  // The chain ends once it has come back to its first pattern; following the successors further
  // would never finish.
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(chosen[1].patternIdx, 1);
  EXPECT_EQ(chosen[2].patternIdx, 0);
  EXPECT_EQ(chosen[2].patternWeight, 0.0f);

  // No valid pattern: the failure line and an empty selection.
  m->ChooseSpawnPatterns(0, std::vector<ChunkSpawnPattern>(1, seq[1]), nullptr, chosen);
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Couldn't find at last one valid pattern for stage0"));

  // Stage limits and the editor's one-pattern test run.
  std::vector<ChunkSpawnPattern> limits(2);
  limits[1].mMinStage = 2;
  limits[1].mMaxStage = 3;
  // Both limits are inclusive: with 2 to 3, stage 1 is too early, 3 still fits and 4 is too late.
  EXPECT_FALSE(WorldSpawnManager::IsValidRandomSpawnPattern(1, 1, limits));
  EXPECT_TRUE(WorldSpawnManager::IsValidRandomSpawnPattern(1, 3, limits));
  EXPECT_FALSE(WorldSpawnManager::IsValidRandomSpawnPattern(1, 4, limits));
  auto overrides = std::make_shared<GameEnvironmentOverride>();
  overrides->patternIndex = 1;
  game->SetOverrideParms(overrides);
  EXPECT_FALSE(WorldSpawnManager::IsValidRandomSpawnPattern(0, 0, limits));
  // The test run's pattern is valid even at stage 0, below its own minimum of 2, because the
  // override goes before the stage limits.
  EXPECT_TRUE(WorldSpawnManager::IsValidRandomSpawnPattern(1, 0, limits));
  game->SetOverrideParms(nullptr);
}

TEST_F(FieldTest, Regions_DrawPastTheTotalWeightTakesTheLastDrawableEntry) {
  auto w = CodeWorld(1);
  AddPattern(*w, {{0, 5, 0}});
  AddPattern(*w, {{0, 6, 0}});
  Start(w, 1);
  WorldSpawnManager* m = manager();
  // The weights may add up to a hair under the draw; the continuation entry at the end is never taken.
  *m->CurrentStageCache().mStageSpawnPatterns = {PatternSelection(0, 0.25f), PatternSelection(1, 0.25f),
                                                 PatternSelection(0, 0.0f)};
  int high = 0;
  for (int gx = 0; gx < 40; ++gx) {
    // Repeats the seed the manager uses for this chunk (day seed + 20 * column + row), so the draw
    // it will make is known beforehand. The call below has to seed again itself to get the same
    // number.
    GameRandom::Init(static_cast<int32_t>(game->GetDateSeed() + 20 * gx + 0));
    const float r = GameRandom::Range(0.0f, 1.0f);
    const int32_t k = m->GetRandomPatternIndex(gx, 0);
    // The weights reach only 0.5. A draw of 0.1 takes entry 0 and 0.3 takes entry 1; 0.8 lies past
    // both and still takes entry 1.
    EXPECT_EQ(k, r < 0.25f ? 0 : 1) << r;
    high += r >= 0.5f ? 1 : 0;
  }
  EXPECT_GT(high, 0) << "some draws lay past the total";
  m->CurrentStageCache().mStageSpawnPatterns->clear();
  EXPECT_EQ(m->GetRandomPatternIndex(3, 0), -1);
  engine::LogCapture log;
  // Without this the chunk could fall into the lead-in, stay empty for that reason and never ask
  // for a pattern.
  OpenRegionHere();
  m->SpawnChunk(7, 0, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Random chosen pattern was out of range! -1"));
  ASSERT_TRUE(Slot(7, 0));
  EXPECT_EQ(Slot(7, 0)->mPatternIdx, -1) << "the chunk stays empty";
}

// Pool filling is spread over frames, but a chunk may need its objects sooner. The first patterned
// chunk then has to finish the fill without changing which patterns the region uses.
TEST_F(FieldTest, Regions_UnfinishedPoolFillCompletesBeforeTheFirstPatternedChunk) {
  auto w = CodeWorld(2);
  for (int i = 0; i < 12; ++i) AddPattern(*w, Rows(1, i % 2), 0, -1, -1, 1);
  Start(w, 8);
  Hold();
  WorldSpawnManager* m = manager();
  m->AdvanceStage(false);
  ASSERT_FALSE(m->CurrentStageCache().IsPreSpawned()) << "the region's fill starts on the next frame";
  // A copy, because the call to SpawnChunk works on the same cache entry.
  const std::vector<PatternSelection> chosen = *m->CurrentStageCache().mStageSpawnPatterns;
  OpenRegionHere();
  engine::LogCapture quiet;
  m->SpawnChunk(m->mPlayerGridX + 1, 0, m->currentStage);
  EXPECT_TRUE(m->CurrentStageCache().IsPreSpawned()) << "filled at once";
  const std::vector<PatternSelection>& after = *m->CurrentStageCache().mStageSpawnPatterns;
  ASSERT_EQ(after.size(), chosen.size()) << "the region's patterns are not chosen a second time";
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].patternIdx, chosen[i].patternIdx);
  // Each pattern has 64 objects of one class, so the bound is 64 * 12 = 768 over the two pools
  // together.
  EXPECT_GE(PooledCount(0) + PooledCount(1), 64u * 12u) << "twelve chunks' worth of the busiest pattern per class";
  FlyFrames(3);
  EXPECT_TRUE(m->CurrentStageCache().IsPreSpawned());
}

TEST_F(FieldTest, Pools_FillTargetsAndSpawnCounts) {
  auto w = CodeWorld(3);
  AddPattern(*w, Rows(2, 0));
  AddPattern(*w, Rows(1, 0));
  Start(w, 8);
  // Class 0: the busiest pattern has 128 of it, times twelve chunks; class 1 and 2 appear in no pattern.
  EXPECT_EQ(PooledCount(0), 128u * 12u);
  EXPECT_EQ(PooledCount(1), 0u);
  WorldSpawnManager* m = manager();
  EXPECT_EQ(m->GetSpawnCountForObjectDef("Drone"), 0);
  m->RegisterUnspawnEventForObjectDef("Drone");
  // The count is kept by name, even for a name the world does not define, and may fall below zero.
  // Two spawns after this bring it from -1 to 1.
  EXPECT_EQ(m->GetSpawnCountForObjectDef("Drone"), -1);
  m->RegisterSpawnEventForObjectDef("Drone");
  m->RegisterSpawnEventForObjectDef("Drone");
  EXPECT_EQ(m->GetSpawnCountForObjectDef("Drone"), 1);

  // A copy made on demand for an empty pool, recycled without notice (no hooks), pooled once.
  SpawnObjectScriptBase* s = m->GetBuildingFromBucket(2, {5, 0, 5}, engine::Quaternion::identity(), true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->gameObject().tag(), "buildings");
  EXPECT_FALSE(s->recycled);
  m->RecycleBuildingIntoBucket(s, 2, false, false);
  EXPECT_EQ(PooledCount(2), 1u);
  EXPECT_TRUE(m->ObjectIsInPool(s));
  // Without the deferred hide the object is inactive as soon as the call returns, with no frame in
  // between.
  EXPECT_FALSE(s->gameObject().activeSelf());
  EXPECT_EQ(m->GetSpawnableDefFromObj(&s->gameObject()), &w->ObjectDefinitions[2]);

  engine::LogCapture log;
  // The world has classes 0 to 2, so 7 gives null and an error in the log rather than a read past
  // the pools.
  EXPECT_EQ(m->GetBuildingFromBucket(7, {}, engine::Quaternion::identity(), true), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Erorr, couldn't find building class: 7"));
  m->RecycleBuildingIntoBucket(s, -1, true, false);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "class index was out of range"));
}

TEST_F(FieldTest, Pools_SpawnEventsOfTheWorldAddTwentyCopiesToTheirClass) {
  auto w = CodeWorld(2);
  // Each class appears once in the only pattern, which gives both a base target of 1 * 12 copies.
  AddPattern(*w, {{0, 5, 0}, {0, 9, 1}});
  auto spawn = [](const std::string& id) {
    auto e = std::make_unique<GE_Spawn>();
    e->spawnObjRef.objectID = id;
    return e;
  };
  // One at the top, one inside a group, and one naming no definition of the world.
  w->gameEvents.rootGroup->events.push_back(spawn("Post1"));
  auto group = std::make_unique<GameEventGroup>();
  group->events.push_back(spawn("Post1"));
  group->events.push_back(spawn("Nope"));
  w->gameEvents.rootGroup->events.push_back(std::move(group));
  engine::LogCapture log(false);
  Start(w, 8);
  EXPECT_EQ(manager()->extraSpawnAmounts.size(), 1u);
  // The value counts the events that name the class, one at the top and one in the group, while
  // the pool below grows by a flat twenty.
  EXPECT_EQ(manager()->extraSpawnAmounts[1], 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "GE_Spawn event referenced invalid object class: Nope"));
  EXPECT_EQ(PooledCount(0), 12u);
  EXPECT_EQ(PooledCount(1), 12u + 20u) << "twenty more, however many events name the class";
}

TEST_F(FieldTest, Pools_RecycleHooksRunOnlyWhenNotified) {
  auto w = CodeWorld(1);
  AddPattern(*w, {{0, 5, 0}});
  Start(w, 8);
  engine::LogCapture quiet;
  // Makes an object that no pool has handed out, with a recycle hook that destroys it.
  auto burst = [] {
    engine::SceneObject* o = engine::SceneObject::Create("Burst");
    auto* s = o->AddComponent<DestroyOnRecycle>();
    s->classIdx = 0;
    return s;
  };
  const size_t pooled = PooledCount(0);
  DestroyOnRecycle* quietOne = burst();
  manager()->RecycleBuildingIntoBucket(quietOne, 0, false, false);
  EXPECT_EQ(PooledCount(0), pooled + 1) << "no hook ran: pooled like any other";
  // Held by a reference that turns null when its object is destroyed, so it can still be tested
  // after the hook has run.
  engine::Ref<engine::SceneObject> loud(&burst()->gameObject());
  manager()->RecycleBuildingIntoBucket(loud->GetComponent<DestroyOnRecycle>(), 0, true, false);
  EXPECT_FALSE(loud) << "its hook destroyed it";
  EXPECT_EQ(PooledCount(0), pooled + 1) << "and it never entered the pool";
}

TEST_F(FieldTest, Wedge_ObjectIsRelevantToPlayer) {
  StartBasic(1);
  Hold();
  FlyFrames(1);
  const Vector3 p = craft()->transform().position();
  WorldSpawnManager* m = manager();
  EXPECT_TRUE(m->ObjectIsRelevantToPlayer(p + Vector3{100, 0, 0}, 0));
  EXPECT_FALSE(m->ObjectIsRelevantToPlayer(p + Vector3{0, 0, 20}, 0));
  EXPECT_FALSE(m->ObjectIsRelevantToPlayer(p + Vector3{0, 0, -20}, 0));
  // The same point 20 units to the side that failed with radius 0.
  EXPECT_TRUE(m->ObjectIsRelevantToPlayer(p + Vector3{0, 0, 20}, 15)) << "widened by the radius";
  EXPECT_FALSE(m->ObjectIsRelevantToPlayer(p + Vector3{-50, 0, 0}, 0));
}

// Casts from its Update, just after the spawn manager's, whenever the floating origin has just shifted.
class CastProbe : public engine::Component {
  ENGINE_COMPONENT(CastProbe)
  int UpdateOrder() const override { return 200; }
  engine::Ref<WorldSpawnManager> manager;
  engine::Ref<engine::SceneObject> box;
  // The total shift at the last look; the difference from the manager's present total is the size
  // of the newest shift.
  double seenShift = 0;
  int shifts = 0;
  bool hitAtNewPlace = false, hitAtOldPlace = false;
  void Update() override {
    WorldSpawnManager* m = manager.Get();
    // Most frames end here, since the total changes only when the origin moves.
    if (!m || m->teleportedDistanceTotal == seenShift) return;
    const float shift = static_cast<float>(m->teleportedDistanceTotal - seenShift);
    seenShift = m->teleportedDistanceTotal;
    ++shifts;
    const Vector3 at = box->transform().position();
    hitAtNewPlace = engine::Physics::Raycast(at + Vector3{0, 100, 0}, Vector3::down(), nullptr, 200,
                                             1 << GameState::LAYER_BUILDINGS);
    // The shift moved the box towards lower x, so its former place lies that far ahead of it. A
    // hit there would mean that the collision world still had the old position.
    hitAtOldPlace = engine::Physics::Raycast(at + Vector3{shift, 100, 0}, Vector3::down(), nullptr, 200,
                                             1 << GameState::LAYER_BUILDINGS);
  }
};

TEST_F(FieldTest, FloatingOrigin_ShiftsEverythingByWholeChunksFromTheSecondRegion) {
  StartBasic(1234);
  WorldSpawnManager* m = manager();
  // A run object of its own with a collider, ahead of the craft in the gap.
  engine::SceneObject* marker = engine::SceneObject::Create("Marker");
  marker->SetLayer(GameState::LAYER_BUILDINGS);
  marker->AddComponent<engine::BoxCollider>()->SetSize({10, 10, 10});
  m->AddRoundCleanupObj(marker);
  engine::SceneObject* probeObj = engine::SceneObject::Create("Probe");
  auto* probe = probeObj->AddComponent<CastProbe>();
  probe->manager = m;
  probe->box = marker;
  SunPivot* sun = game->sunPivot();
  ASSERT_TRUE(sun);

  engine::LogCapture quiet;
  int32_t lastStage = 0;
  double before = 0;
  while (m->currentStage < 3) {
    // Positions are read before the frame because the same frame both flies the craft and shifts
    // the world.
    const float craftX = craft()->transform().position().x;
    const float sunX = sun->transform().position().x;
    // Keep the marker just ahead of the craft, in the gap where no pattern stands.
    if (m->currentStageGridProgress < -4) marker->transform().SetPosition({craftX + 500, 5, 480});
    const float markerX = marker->transform().position().x;
    FlyFrames(1);
    if (m->teleportedDistanceTotal != before) {
      const double shift = m->teleportedDistanceTotal - before;
      before = m->teleportedDistanceTotal;
      EXPECT_GE(m->currentStage, 1) << "never in the first region";
      EXPECT_EQ(m->currentStageGridProgress, -3) << "entered four columns before the region";
      // Only whole chunks keep the grid's borders where they were relative to the objects.
      EXPECT_EQ(std::fmod(shift, 960.0), 0.0);
      const float moved = static_cast<float>(shift);
      EXPECT_NEAR(sun->transform().position().x, sunX - moved, 1e-2f);
      EXPECT_NEAR(marker->transform().position().x, markerX - moved, 1e-2f);
      EXPECT_LT(craft()->transform().position().x, 960) << "back in the first chunk column";
      // The craft also flew during that frame: in region 1 at 600 * 1.05 = 630 units a second, or
      // 10.5 units, which has to be added before the shift is taken off.
      EXPECT_NEAR(craft()->transform().position().x, craftX + 600.0f * (1 + 0.05f * m->currentStage) / 60 - moved,
                  1.0f);
    }
    if (m->currentStage != lastStage) lastStage = m->currentStage;
  }
  EXPECT_EQ(probe->shifts, 2) << "regions 1 and 2";
  EXPECT_TRUE(probe->hitAtNewPlace) << "a cast right after the shift sees the collider where it now is";
  EXPECT_FALSE(probe->hitAtOldPlace);
}

TEST_F(FieldTest, FloatingOrigin_NeverWithAGapShorterThanFourColumns) {
  // Set on the template before the run starts, because the run's manager is made from it. 600 * 4
  // / 960 = 2.5 columns, rounded up to three, is one short of the gap a shift needs.
  engine::SceneObject* tmpl = game->mSpawnManagerPrefab.Get();
  // Four seconds at region speed: three columns.
  tmpl->GetComponent<WorldSpawnManager>()->mDefaultTimeBetweenStages = 4;
  StartBasic(1234);
  engine::LogCapture quiet;
  while (manager()->currentStage < 3) FlyFrames(60);
  EXPECT_EQ(manager()->teleportedDistanceTotal, 0);
}

TEST_F(FieldTest, Restart_ReusesTheManagerAndTheCraft_LeavingDestroysBoth) {
  // Counted before any run has built a world, as the mark the object count has to return to at the
  // end.
  const size_t baseline = mWorld->objectCount();
  auto log = std::make_shared<ChunkLog>();
  game->mSpawnManagerPrefab->GetComponent<WorldSpawnManager>()->fieldObserver = log;
  StartBasic(77);
  engine::Ref<WorldSpawnManager> m = manager();
  engine::Ref<Player> p = craft();
  // Plain addresses, kept to show that the restart reuses the same storage and does not build it
  // anew.
  const std::vector<SpawnedChunk>* chunks = m->mChunks.get();
  const std::vector<BuildingPool>* pools = m->mBuildingPoolBuckets.get();
  engine::LogCapture quiet;
  FlyFrames(60 * 8);
  // Copied, because the log is cleared for the second run.
  const std::vector<ChunkLog::Entry> firstRun = log->chunks;
  size_t pooledBefore = 0;
  for (const BuildingPool& pool : *pools) pooledBefore += pool.mPool.size();
  size_t placed = 0;
  for (const SpawnedChunk& c : *chunks) placed += c.activeBuildings.mPool.size();
  ASSERT_GT(placed, 0u);

  log->chunks.clear();
  ASSERT_TRUE(FieldFlight::StartRun(*game, basic, 77, true));
  EXPECT_EQ(manager(), m.Get());
  EXPECT_EQ(craft(), p.Get());
  EXPECT_EQ(m->mChunks.get(), chunks);
  EXPECT_EQ(m->mBuildingPoolBuckets.get(), pools);
  size_t pooledAfter = 0;
  for (const BuildingPool& pool : *pools) pooledAfter += pool.mPool.size();
  // A lower bound, since the restart may also add new copies to the pools.
  EXPECT_GE(pooledAfter, pooledBefore + placed) << "every placed object went back to its pool";
  EXPECT_EQ(m->DisableQueueLength(), 0u) << "and was hidden at once";
  FlyFrames(60 * 8);
  // Compares position, outcome and pattern of each chunk in order, so the same seed must repeat
  // both the choices and their sequence.
  EXPECT_EQ(log->chunks, firstRun) << "the same field again";

  // A ship changed between runs: the craft is built again, once.
  m->playerShipChanged = true;
  ASSERT_TRUE(FieldFlight::StartRun(*game, basic, 77, true));
  EXPECT_FALSE(p) << "the old craft went";
  EXPECT_TRUE(craft());
  // The flag is cleared by the rebuild, or the next restart would replace the craft again.
  EXPECT_FALSE(m->playerShipChanged);

  FlyFrames(60 * 5);
  game->GotoLaunchScreen(false, false);
  EXPECT_FALSE(m);
  EXPECT_FALSE(game->mPlayer);
  // The test holds the world too; while it does, the world's templates stay alive and would upset
  // the count below.
  basic.reset();
  FlyFrames(3);
  // The world's templates, its pools, its chunks' objects, the craft and the manager are all gone; what
  // stays are the template builder's two scratch objects, kept for the next world.
  const size_t helpers = (WorldDefinition::jointHelper ? 1u : 0u) + (WorldDefinition::bakeHelper ? 1u : 0u);
  EXPECT_EQ(mWorld->objectCount(), baseline + helpers);
}

TEST_F(FieldTest, Cleanup_AnObjectRegisteredTwiceIsRecycledOnce) {
  auto w = CodeWorld(1);
  AddPattern(*w, {{0, 5, 0}});
  Start(w, 8);
  WorldSpawnManager* m = manager();
  SpawnObjectScriptBase* s = m->GetBuildingFromBucket(0, {0, 0, 0}, engine::Quaternion::identity(), true);
  ASSERT_TRUE(s);
  // Counted while the object is out of its pool, so one proper return makes it one more, and a
  // double entry would show as two.
  const size_t pooled = PooledCount(0);
  m->AddRoundCleanupObj(&s->gameObject());
  m->AddRoundCleanupObj(&s->gameObject());
  engine::LogCapture quiet;
  ASSERT_TRUE(FieldFlight::StartRun(*game, w, 8, true));
  EXPECT_EQ(PooledCount(0), pooled + 1);
  EXPECT_TRUE(s->recycled);
}

TEST_F(FieldTest, Player_ASavedShipOutOfRangeFliesShipZero) {
  // Saved before the run starts, because the ship index is read when the craft is built.
  SaveGame::SetInt("ShipIndex", 99);
  engine::LogCapture log;
  StartBasic(1);
  ASSERT_TRUE(craft());
  EXPECT_EQ(craft()->shipName, game->mPlayerPrefab[0]->GetComponent<Player>()->shipName);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "The saved ship 99"));
}

}  // namespace
}  // namespace field_test
