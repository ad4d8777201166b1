/*
 * Converts between cell indexes, rows, columns and world positions, and edits and counts the
 * objects of a pattern. Additions go through FindInsertIndex, which keeps the list in ascending
 * cell order, and erasing keeps the order of what remains. FindInsertIndex and FindRowStartIdx
 * both depend on that order, so code that writes gridIdx directly must keep the list sorted.
 * CalculatePatternMetadata stands apart: it reads the finished lists against a world's definitions
 * and must be run again after an edit for the counts to match.
 */
#include "world/SpawnPatternUtils.h"

#include "engine/io/Log.h"
#include "world/WorldDefinition.h"

namespace {
constexpr int32_t kWidth = ChunkSpawnPattern::SPAWNPATTERN_WIDTH;
}

float SpawnPatternUtils::GetSubdivSize() { return mGridSize / mGridSubdivisions; }

int32_t SpawnPatternUtils::GetSpaceIndex(int32_t row, int32_t col) {
  // Out-of-range rows give indexes outside the chunk, with 32-bit wrap-around rather than overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(col) + static_cast<uint32_t>(row) * static_cast<uint32_t>(kWidth));
}

void SpawnPatternUtils::GetSpaceRowCol(int32_t spaceIndex, int32_t& row, int32_t& col) {
  row = spaceIndex / kWidth;
  col = spaceIndex % kWidth;
}

engine::Vector3 SpawnPatternUtils::GetWorldPosition(int32_t gridIdx, engine::Vector3 basePosition) {
  const float s = GetSubdivSize();
  int32_t row = 0, col = 0;
  GetSpaceRowCol(gridIdx, row, col);
  // Half a cell is added on both axes to reach the centre. Cell 131 is row 2, column 3, so its
  // offset from the corner is 37.5 along x and 52.5 along z.
  return basePosition + engine::Vector3(s * static_cast<float>(row) + s / 2, 0, s * static_cast<float>(col) + s / 2);
}

int32_t SpawnPatternUtils::FindInsertIndex(const ChunkSpawnPattern& p, int32_t gridIndex) {
  // Walks back from the end to the last object of a lower cell. With cells 5, 9, 9, 12, a new
  // object for cell 9 gets position 1, ahead of both nines; with no lower cell, or an empty list,
  // the result is 0.
  for (size_t i = p.spawnObjects.size(); i-- > 0;)
    if (p.spawnObjects[i].gridIdx < gridIndex) return static_cast<int32_t>(i + 1);
  return 0;
}

void SpawnPatternUtils::AddObjectToPattern(ChunkSpawnPattern& p, int32_t gridIdx, int32_t objectValue,
                                           const std::string&) {
  int32_t at = FindInsertIndex(p, gridIdx);
  p.spawnObjects.insert(p.spawnObjects.begin() + at, WorldObj(gridIdx, objectValue));
}

void SpawnPatternUtils::RemoveObjectFromPattern(ChunkSpawnPattern& p, const WorldObj* objToRemove) {
  auto& list = p.spawnObjects;
  // The pointer must lie inside the list's current storage, since its offset from the start
  // becomes the position to erase. Adding or erasing can move objects, so a pointer taken before
  // such an edit may name another object.
  if (!objToRemove || list.empty() || objToRemove < list.data() || objToRemove >= list.data() + list.size()) return;
  list.erase(list.begin() + (objToRemove - list.data()));
}

void SpawnPatternUtils::RemoveObjectFromPatternAtIdx(ChunkSpawnPattern& p, int32_t gridIdx) {
  int32_t at = GetObjectIndexAtGridIndex(p, gridIdx);
  if (at >= 0) p.spawnObjects.erase(p.spawnObjects.begin() + at);
}

int32_t SpawnPatternUtils::GetObjectIndexAtGridIndex(const ChunkSpawnPattern& p, int32_t gridIndex) {
  for (size_t i = 0; i < p.spawnObjects.size(); ++i)
    if (p.spawnObjects[i].gridIdx == gridIndex) return static_cast<int32_t>(i);
  return -1;
}

bool SpawnPatternUtils::IsSpaceTaken(int32_t rootRow, int32_t rootCol, const ChunkSpawnPattern& pattern) {
  return GetObjectIndexAtGridIndex(pattern, GetSpaceIndex(rootRow, rootCol)) >= 0;
}

int32_t SpawnPatternUtils::FindRowStartIdx(const ChunkSpawnPattern& p, int32_t row) {
  const int32_t first = row * kWidth;
  const int32_t last = row * kWidth + kWidth - 1;
  for (size_t i = 0; i < p.spawnObjects.size(); ++i) {
    int32_t cell = p.spawnObjects[i].gridIdx;
    // Sorted order makes the early exit valid. Row 2 covers cells 128 to 191, so meeting cell 192
    // before any of those proves the row empty.
    if (cell > last) return -1;
    if (cell >= first) return static_cast<int32_t>(i);
  }
  return -1;
}

void SpawnPatternUtils::UpdateBuildingState(int32_t classIdx, int32_t gridIdx, ChunkSpawnPattern& pattern, bool remove,
                                            const WorldDefinition*) {
  if (remove) RemoveObjectFromPatternAtIdx(pattern, gridIdx);
  else AddObjectToPattern(pattern, gridIdx, classIdx, std::string());
}

ChunkSpawnPattern SpawnPatternUtils::GetNewSpawnPattern() { return ChunkSpawnPattern(); }

void SpawnPatternUtils::CalculatePatternMetadata(SpawnPatternCollection& patterns, const WorldDefinition& world) {
  if (!patterns.mPatterns) return;
  const auto& defs = world.ObjectDefinitions;
  const int32_t count = static_cast<int32_t>(defs.size());
  int32_t n = 0;
  for (ChunkSpawnPattern& pattern : *patterns.mPatterns) {
    // Starts again from zeros at the current definition count, so repeated calls don't add up.
    pattern.mClassCounts.assign(defs.size(), 0);
    for (const WorldObj& obj : pattern.spawnObjects) {
      const int32_t c = obj.classIdx;
      if (c < 0 || c >= count) {
        engine::Log::Warning("Object in pattern " + std::to_string(n) +
                             " has object index out of range: " + std::to_string(c));
        continue;
      }
      const SpawnObjectInfo& def = defs[static_cast<size_t>(c)];
      if (!def.templateObject) {
        engine::Log::Warning("Patterns reference an object without a template: class index " + std::to_string(c) +
                             ", id \"" + def.id + "\"");
        continue;
      }
      // Disabled objects are left out only here, after both checks, so a disabled object with a
      // bad index or no template still logs a warning.
      if (!obj.disabled) ++pattern.mClassCounts[static_cast<size_t>(c)];
    }
    ++n;
  }
}
