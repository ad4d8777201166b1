// One spawn pattern: what stands on one 960-unit chunk, as (cell index, class index) pairs kept in ascending
// cell order so the spawner can lay the chunk down row by row. SpawnPatternUtils keeps that order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "world/WorldObj.h"

class ChunkSpawnPattern {
public:
  static constexpr const char* kReflectName = "ChunkSpawnPattern";
  static constexpr int32_t SPAWNPATTERN_WIDTH = 64;
  static constexpr int32_t SPAWNPATTERN_COUNT = SPAWNPATTERN_WIDTH * SPAWNPATTERN_WIDTH;

  std::vector<WorldObj> spawnObjects;
  // First region (0-based) in which the pattern may be chosen.
  int32_t mMinStage = 0;
  // Last region in which it may be chosen; -1 means no limit.
  int32_t mMaxStage = -1;
  // 1-based number of the pattern that must follow in the next chunk; 0 or less means none.
  int32_t mNextPatternUserInput = -1;
  // Relative weight in the weighted choice.
  float mStageFrequency = 1;
  // Runtime, from the pattern metadata: per class index, how many of the pattern's objects are of it.
  std::vector<int32_t> mClassCounts;

  // 0-based index of the pattern that must follow; negative means none.
  int32_t nextPatternIdx() const { return mNextPatternUserInput - 1; }

  void Reflect(engine::FieldVisitor& v);
};
