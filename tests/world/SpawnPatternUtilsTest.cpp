// The spawn-pattern grid: cell geometry, the sorted object list and the per-class counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/io/Log.h"
#include "engine/scene/World.h"
#include "world/SpawnPatternUtils.h"
#include "world/WorldDefinition.h"

namespace {

ChunkSpawnPattern PatternOf(const std::vector<int32_t>& cells) {
  ChunkSpawnPattern p;
  for (size_t i = 0; i < cells.size(); ++i) p.spawnObjects.emplace_back(cells[i], static_cast<int32_t>(i));
  return p;
}

std::vector<int32_t> Classes(const ChunkSpawnPattern& p) {
  std::vector<int32_t> out;
  for (const WorldObj& o : p.spawnObjects) out.push_back(o.classIdx);
  return out;
}

std::vector<int32_t> Cells(const ChunkSpawnPattern& p) {
  std::vector<int32_t> out;
  for (const WorldObj& o : p.spawnObjects) out.push_back(o.gridIdx);
  return out;
}

}  // namespace

TEST(WorldPatternGrid, InsertOrderTable) {
  // Each object's class index is its insertion number, so the list order tells where each one went.
  struct Case {
    std::vector<int32_t> cellsInInsertOrder;
    std::vector<int32_t> classesInListOrder;
  };
  const Case cases[] = {
      // A at 5, B at 3, C at 9, D at 3: D goes before B in their shared cell.
      {{5, 3, 9, 3}, {3, 1, 0, 2}}, {{0, 0, 0}, {2, 1, 0}},    {{4095, 0, 2048, 4095, 1}, {1, 4, 2, 3, 0}},
      {{10, 20, 30}, {0, 1, 2}},    {{30, 20, 10}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    ChunkSpawnPattern p;
    for (size_t i = 0; i < c.cellsInInsertOrder.size(); ++i)
      SpawnPatternUtils::AddObjectToPattern(p, c.cellsInInsertOrder[i], static_cast<int32_t>(i), "ignored");
    EXPECT_EQ(Classes(p), c.classesInListOrder);
    EXPECT_TRUE(std::is_sorted(p.spawnObjects.begin(), p.spawnObjects.end(),
                               [](const WorldObj& a, const WorldObj& b) { return a.gridIdx < b.gridIdx; }));
  }
}

TEST(WorldPatternGrid, FindInsertIndexTable) {
  struct Case {
    std::vector<int32_t> cells;
    int32_t gridIndex;
    int32_t position;
  };
  const Case cases[] = {
      {{}, 7, 0},        {{3, 5, 9}, 0, 0}, {{3, 5, 9}, 3, 0},  {{3, 5, 9}, 4, 1},
      {{3, 5, 9}, 5, 1}, {{3, 5, 9}, 9, 2}, {{3, 5, 9}, 10, 3}, {{3, 3, 3}, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpawnPatternUtils::FindInsertIndex(PatternOf(c.cells), c.gridIndex), c.position);
}

TEST(WorldPatternGrid, InsertPositionsPastSixteenBitsKeepTheOrder) {
  // A position held in 16 bits would wrap after 65535 objects and put the new one near the front.
  ChunkSpawnPattern p;
  p.spawnObjects.assign(70000, WorldObj(100, 0));
  SpawnPatternUtils::AddObjectToPattern(p, 200, 1, "");
  EXPECT_EQ(SpawnPatternUtils::FindInsertIndex(p, 300), 70001);
  EXPECT_EQ(p.spawnObjects.back().classIdx, 1);
}

TEST(WorldPatternGrid, RowStartTable) {
  struct Case {
    std::vector<int32_t> cells;
    int32_t row;
    int32_t start;
  };
  const Case cases[] = {
      {{10, 70, 130}, 0, 0},
      {{10, 70, 130}, 1, 1},
      {{10, 70, 130}, 2, 2},
      // The walk reaches the end of the list.
      {{10, 70, 130}, 3, -1},
      // The walk passes into the next row at once.
      {{64}, 0, -1},
      {{0, 200}, 1, -1},
      {{}, 0, -1},
      {{63, 64, 64, 127, 128}, 1, 1},
      {{4032, 4095}, 63, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpawnPatternUtils::FindRowStartIdx(PatternOf(c.cells), c.row), c.start) << "row " << c.row;
}

TEST(WorldPatternGrid, CellPositionTable) {
  struct Case {
    int32_t cell;
    engine::Vector3 base;
    engine::Vector3 centre;
  };
  const Case cases[] = {
      {0, {0, 0, 0}, {7.5f, 0, 7.5f}},      {4095, {960, 0, 0}, {1912.5f, 0, 952.5f}},
      {65, {0, 0, 0}, {22.5f, 0, 22.5f}},   {63, {0, 0, 0}, {7.5f, 0, 952.5f}},
      {4032, {0, 0, 0}, {952.5f, 0, 7.5f}}, {130, {-960, 5, 1920}, {-922.5f, 5, 1957.5f}},
  };
  EXPECT_EQ(SpawnPatternUtils::GetSubdivSize(), 15.0f);
  for (const Case& c : cases) EXPECT_EQ(SpawnPatternUtils::GetWorldPosition(c.cell, c.base), c.centre) << c.cell;
}

TEST(WorldPatternGrid, CellIndexAndRowColumnTable) {
  struct Case {
    int32_t row, col, cell;
  };
  const Case cases[] = {{0, 0, 0}, {2, 2, 130}, {1, 0, 64}, {0, 63, 63}, {63, 63, 4095}, {64, 0, 4096}};
  for (const Case& c : cases) {
    EXPECT_EQ(SpawnPatternUtils::GetSpaceIndex(c.row, c.col), c.cell);
    int32_t row = -9, col = -9;
    SpawnPatternUtils::GetSpaceRowCol(c.cell, row, col);
    EXPECT_EQ(row, c.row) << c.cell;
    EXPECT_EQ(col, c.col) << c.cell;
  }
  // No range checks: a negative index truncates toward zero.
  int32_t row = 0, col = 0;
  SpawnPatternUtils::GetSpaceRowCol(-1, row, col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, -1);
}

TEST(WorldPatternGrid, LookupsAndRemovals) {
  ChunkSpawnPattern p = PatternOf({3, 5, 5, 9});
  EXPECT_EQ(SpawnPatternUtils::GetObjectIndexAtGridIndex(p, 5), 1);
  EXPECT_EQ(SpawnPatternUtils::GetObjectIndexAtGridIndex(p, 4), -1);
  EXPECT_TRUE(SpawnPatternUtils::IsSpaceTaken(0, 9, p));
  EXPECT_FALSE(SpawnPatternUtils::IsSpaceTaken(1, 9, p));

  // Of two objects in one cell, the one nearer the start goes.
  SpawnPatternUtils::RemoveObjectFromPatternAtIdx(p, 5);
  EXPECT_EQ(Classes(p), (std::vector<int32_t>{0, 2, 3}));
  SpawnPatternUtils::RemoveObjectFromPatternAtIdx(p, 42);
  EXPECT_EQ(Classes(p), (std::vector<int32_t>{0, 2, 3}));

  // By identity: that very object, not another in the same cell, and nothing for a stranger.
  ChunkSpawnPattern q = PatternOf({7, 7, 7});
  SpawnPatternUtils::RemoveObjectFromPattern(q, &q.spawnObjects[1]);
  EXPECT_EQ(Classes(q), (std::vector<int32_t>{0, 2}));
  WorldObj stranger(7, 2);
  SpawnPatternUtils::RemoveObjectFromPattern(q, &stranger);
  SpawnPatternUtils::RemoveObjectFromPattern(q, &p.spawnObjects[0]);
  SpawnPatternUtils::RemoveObjectFromPattern(q, nullptr);
  EXPECT_EQ(Classes(q), (std::vector<int32_t>{0, 2}));

  // The editor's paint and erase.
  ChunkSpawnPattern e = SpawnPatternUtils::GetNewSpawnPattern();
  SpawnPatternUtils::UpdateBuildingState(4, 130, e, false, nullptr);
  SpawnPatternUtils::UpdateBuildingState(2, 10, e, false, nullptr);
  EXPECT_EQ(Cells(e), (std::vector<int32_t>{10, 130}));
  SpawnPatternUtils::UpdateBuildingState(0, 130, e, true, nullptr);
  EXPECT_EQ(Cells(e), (std::vector<int32_t>{10}));
  EXPECT_EQ(e.mMaxStage, -1);
  EXPECT_EQ(e.mStageFrequency, 1.0f);
}

TEST(WorldPatternGrid, ClassCountTable) {
  engine::World scene;
  WorldDefinition world;
  // Five definitions; the one at class 3 has no template.
  for (int i = 0; i < 5; ++i) {
    SpawnObjectInfo& def = world.ObjectDefinitions.emplace_back();
    def.id = "def" + std::to_string(i);
    if (i != 3) def.templateObject = engine::SceneObject::Create("Template" + std::to_string(i));
  }
  world.patterns.mPatterns.emplace();
  auto& patterns = *world.patterns.mPatterns;
  patterns.push_back(PatternOf({}));
  patterns[0].spawnObjects = {{0, 0}, {1, 0}, {2, 7}, {3, 4}, {4, -1}};
  patterns.push_back(PatternOf({}));
  patterns[1].spawnObjects = {{0, 3}, {1, 2}, {2, 2}, {3, 2}};
  patterns[1].spawnObjects[2].disabled = true;
  patterns.push_back(PatternOf({}));

  engine::LogCapture log;
  SpawnPatternUtils::CalculatePatternMetadata(world.patterns, world);

  struct Case {
    size_t pattern;
    std::vector<int32_t> counts;
  };
  const Case cases[] = {
      {0, {2, 0, 0, 0, 1}},
      // The disabled object is not counted; the object of class 3 has no template.
      {1, {0, 0, 2, 0, 0}},
      {2, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(patterns[c.pattern].mClassCounts, c.counts) << "pattern " << c.pattern;

  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Object in pattern 0 has object index out of range: 7"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Object in pattern 0 has object index out of range: -1"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "class index 3, id \"def3\""));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
  // Nothing else of a pattern changes.
  EXPECT_EQ(patterns[0].spawnObjects.size(), 5u);
}
