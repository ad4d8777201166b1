// The chunk grid: which chunks follow the craft, which pattern each gets, and the rows placed as they come
// within the spawn distance.
#include <cmath>

#include "core/GameRandom.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/SpawnPatternUtils.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"

using engine::Log;
using engine::Vector3;

namespace {

// Seeds add in 32-bit wrap-around.
int32_t SeedFor(int32_t daySeed, int32_t gridX, int32_t gridY) {
  // Columns lie 20 seeds apart, so lanes 0 to 19 of neighbouring columns never collide: column 3,
  // lane 2 adds 62 and column 4, lane 2 adds 82.
  return static_cast<int32_t>(static_cast<uint32_t>(daySeed) + 20u * static_cast<uint32_t>(gridX) +
                              static_cast<uint32_t>(gridY));
}

int32_t DaySeed() {
  GameState* game = GameState::Instance();
  return game ? game->GetDateSeed() : 0;
}

}  // namespace

// Follows the craft from square to square. Chunks left behind are freed before new ones are
// requested, because SpawnChunk can only use a free slot. Due rows are looked for on each call,
// even when the square is unchanged. A forward move counts as one block however many columns it
// spans, which WarpPlayerThroughRegion relies on.
void WorldSpawnManager::UpdatePlayerSquare() {
  Player* p = mPlayer.Get();
  if (!p) return;
  const Vector3 at = p->transform().position();
  // Floor rather than a plain cast: a quarter square behind the origin is column -1, not 0.
  // Anything further back stays at -1.
  const int32_t newX = std::max(static_cast<int32_t>(std::floor(at.x / GridSize())), -1);
  const auto newY = static_cast<int32_t>(std::floor(at.z / GridSize()));
  const int32_t oldX = mPlayerGridX;
  const int32_t oldY = mPlayerGridY;
  mPlayerGridX = newX;
  mPlayerGridY = newY;
  if (newX != oldX || newY != oldY) {
    GameState* game = GameState::Instance();
    const bool playing = game && game->CurrentState() == GS_Playing;
    if (newX > oldX && playing) {
      // Tested before the progress goes up, so the teleport falls on the crossing from -4 to -3,
      // inside the gap. A region whose gap is under 4 blocks starts above -4 and does not meet it.
      if (currentStageGridProgress == -4 && currentStage >= 1) TeleportEverythingToOrigin();
      CleanupChunks();
      currentStageGridRemaining -= 1;
      currentStageGridProgress += 1;
      // When AdvanceStage goes ahead it resets both counters, so the SpawnChunks call below
      // already sees the new region's gap.
      if (currentStageGridRemaining == 0 && worldDef && worldDef->stageLengthOverride != -1) AdvanceStage(false);
    } else {
      CleanupChunks();
    }
    SpawnChunks();
  }
  UpdateChunkSpawning();
}

// Three columns by three lanes. With the craft at (5, 2), square (7, 3) is kept while (4, 2) is
// let go. SpawnChunks requests only seven of the nine; the two beside the craft are kept if
// already there.
bool WorldSpawnManager::GridChunkIsInRange(int32_t gridPosX, int32_t gridPosY) const {
  return std::abs(gridPosY - mPlayerGridY) <= 1 && gridPosX >= mPlayerGridX && gridPosX <= mPlayerGridX + 2;
}

void WorldSpawnManager::CleanupChunks() {
  if (!mChunks) {
    Log::Error("Chunks was NULL in cleanupChunks");
    return;
  }
  for (size_t i = 0; i < mChunks->size(); ++i) {
    SpawnedChunk& chunk = (*mChunks)[i];
    if (!chunk.spawned || GridChunkIsInRange(chunk.gridX, chunk.gridY)) continue;
    std::vector<engine::Ref<SpawnObjectScriptBase>>& active = chunk.activeBuildings.mPool;
    while (!active.empty()) {
      SpawnObjectScriptBase* s = active.back().Get();
      active.pop_back();
      // Recycled or placed elsewhere since (a collected pickup, an object an event took over).
      if (!s || s->spawnedChunkIdx != static_cast<int32_t>(i)) continue;
      if (s->classIdx == -1) {
        if (engine::Application::isDevelopmentBuild()) Log::Warning("Couldn't recycle building from active chunk pool");
        continue;
      }
      // Hiding is deferred because a chunk can return many objects at once; ProcessDisableStack
      // spreads that work.
      RecycleBuildingIntoBucket(s, s->classIdx, true, true);
    }
    chunk.spawned = false;
  }
}

// Near columns come before far ones: SpawnChunk continues a sequence from the square one column
// back, so x + 1 must have its pattern before x + 2 asks for it.
void WorldSpawnManager::SpawnChunks() {
  if (!mChunks) {
    Log::Error("SpawnChunks encounter null mChunks");
    return;
  }
  spawningChunks = true;
  const int32_t x = mPlayerGridX, y = mPlayerGridY;
  SpawnChunk(x, y, currentStage);
  SpawnChunk(x + 1, y, currentStage);
  SpawnChunk(x + 1, y - 1, currentStage);
  SpawnChunk(x + 1, y + 1, currentStage);
  SpawnChunk(x + 2, y, currentStage);
  SpawnChunk(x + 2, y - 1, currentStage);
  SpawnChunk(x + 2, y + 1, currentStage);
  spawningChunks = false;
}

// Gives a square its slot and pattern; the objects come later, row by row, from
// UpdateChunkSpawning. A pattern that names a follower is continued from the square behind,
// otherwise one is drawn. The caller must have checked mChunks.
void WorldSpawnManager::SpawnChunk(int32_t gridX, int32_t gridY, int32_t stageNum) {
  int32_t free = -1;
  // The scan goes on after finding a free slot, since a later slot may already hold this square.
  for (size_t i = 0; i < mChunks->size(); ++i) {
    const SpawnedChunk& c = (*mChunks)[i];
    if (c.spawned) {
      if (c.gridX == gridX && c.gridY == gridY) return;
    } else {
      free = static_cast<int32_t>(i);
    }
  }
  const auto column = static_cast<int32_t>(gridX + static_cast<int64_t>(teleportedDistanceTotal / GridSize()));
  FieldObserver* observer = fieldObserver.get();
  if (free < 0) {
    if (observer) observer->ChunkAssigned(gridX, gridY, column, "noSlot", -1);
    return;
  }
  SpawnedChunk& chunk = (*mChunks)[static_cast<size_t>(free)];
  // Taken before the outcome is known. A gap, region end or bad index leaves the slot held with
  // pattern -1, so the square is not retried while in range and UpdateChunkSpawning passes over
  // it.
  chunk.spawned = true;
  chunk.gridX = gridX;
  chunk.gridY = gridY;
  chunk.mSourceStage = stageNum;
  chunk.mPatternIdx = -1;

  const bool finite = worldDef && worldDef->stageLengthOverride != -1;
  // The gap before the region, or the end of the region: empty.
  if (currentStageGridProgress + gridX - mPlayerGridX < 0) {
    // The sum is the progress expected when the craft reaches this column. At progress -3 a square
    // two ahead gives -1 and stays empty; at -2 it gives 0 and may have a pattern.
    if (observer) observer->ChunkAssigned(gridX, gridY, column, "gap", -1);
    return;
  }
  // Measured by the craft's remaining blocks, not the square's column: new squares stay empty once
  // two or fewer are left.
  if (currentStageGridRemaining <= 2 && finite) {
    if (observer) observer->ChunkAssigned(gridX, gridY, column, "regionEnd", -1);
    return;
  }

  const std::vector<ChunkSpawnPattern>& patterns = Patterns();
  int32_t patternIdx = -1;
  bool random = false;
  const PatternSelection* entry = nullptr;
  const int32_t behind = GetSpawnedChunkForSpace(gridX - 1, gridY);
  const SpawnedChunk* previous = behind >= 0 ? &(*mChunks)[static_cast<size_t>(behind)] : nullptr;
  if (previous && previous->mPatternIdx >= 0 && static_cast<size_t>(previous->mPatternIdx) < patterns.size() &&
      patterns[static_cast<size_t>(previous->mPatternIdx)].nextPatternIdx() >= 0) {
    patternIdx = patterns[static_cast<size_t>(previous->mPatternIdx)].nextPatternIdx();
  } else {
    random = true;
    GameRandom::Init(SeedFor(DaySeed(), gridX, gridY));
    // The result is a position in the region's selection, not a pattern index; -1 means there was
    // nothing to draw from.
    const int32_t k = GetRandomPatternIndex(gridX, gridY);
    const std::vector<PatternSelection>* selection = CurrentStageCache().mStageSpawnPatterns.get();
    if (selection && k >= 0 && static_cast<size_t>(k) < selection->size()) {
      entry = &(*selection)[static_cast<size_t>(k)];
      patternIdx = entry->patternIdx;
    }
  }
  if (patternIdx < 0 || static_cast<size_t>(patternIdx) >= patterns.size()) {
    Log::Error("Random chosen pattern was out of range! " + std::to_string(patternIdx));
    if (observer) observer->ChunkAssigned(gridX, gridY, column, "outOfRange", patternIdx);
    return;
  }
  chunk.mPatternIdx = patternIdx;
  chunk.spawnChunkID = globalSpawnChunkID;
  chunk.nextSpawnRow = 0;
  if (random && patterns[static_cast<size_t>(patternIdx)].mMinStage == -1)
    Log::Error("Error: Spawning pattern designed for sequence on its own. Pattern index: " +
               std::to_string(patternIdx) + " weight: " + std::to_string(entry ? entry->patternWeight : 0.0f));

  // The region's pools are filled over a few frames after it begins. Whatever the machine's speed, the
  // first patterned chunk finds them complete: the fill is finished here, for the patterns already chosen,
  // so the day's field never depends on frame timing.
  WorldStage& cache = CurrentStageCache();
  if (!cache.IsPreSpawned()) {
    if (engine::Application::isDevelopmentBuild()) Log::Info("SpawnChunk called before spawning finished");
    if (mPoolFill.Valid() && !mPoolFill.Finished()) StopRoutine(mPoolFill);
    std::vector<PatternSelection> selection;
    if (cache.mStageSpawnPatterns) selection = *cache.mStageSpawnPatterns;
    // With delayed false the routine reaches no wait until the pools are full and bPreSpawned is
    // set.
    mPoolFill = StartRoutine(PreSpawnBuildingBuckets(false, currentStage, std::move(selection)));
  }
  globalSpawnChunkID += 1;
  if (observer) observer->ChunkAssigned(gridX, gridY, column, random ? "random" : "continuation", patternIdx);
}

// Places due rows slot by slot, resuming at nextSpawnChunkIdx so the same slots do not go first on
// every call. The limit of 7 objects is tested only between rounds, so one round may place a row
// for each slot and exceed it.
void WorldSpawnManager::UpdateChunkSpawning() {
  Player* p = mPlayer.Get();
  if (!p || !mChunks) return;
  const float x = p->transform().position().x;
  buildingsSpawnedThisFrame = 0;
  const int32_t slots = static_cast<int32_t>(mChunks->size());
  bool placedRow = true;
  while (placedRow && buildingsSpawnedThisFrame < 7) {
    placedRow = false;
    for (int32_t visit = 0; visit < slots; ++visit) {
      const int32_t i = nextSpawnChunkIdx;
      nextSpawnChunkIdx = (nextSpawnChunkIdx + 1) % slots;
      SpawnedChunk& chunk = (*mChunks)[static_cast<size_t>(i)];
      if (chunk.mPatternIdx == -1 || chunk.nextSpawnRow >= mChunkSubgridSubdivisions) continue;
      const float d = GridSize() * static_cast<float>(chunk.gridX) + 15.0f * static_cast<float>(chunk.nextSpawnRow) - x;
      if (d > mBuildingSpawnDistance) continue;
      // Rows more than 15 behind the craft are passed over unplaced. That leaves placedRow alone,
      // so it does not by itself start another round.
      if (d < -15.0f) {
        chunk.nextSpawnRow += 1;
        continue;
      }
      SpawnRowFromPattern(chunk.gridX, chunk.gridY, chunk.nextSpawnRow, &CurrentStageCache(), i);
      chunk.nextSpawnRow += 1;
      placedRow = true;
      // A row's spawn events may have ended the run's field (a clean-up from inside an event).
      if (!mChunks) return;
    }
  }
}

// Places one row's objects. It relies on spawnObjects being ordered by gridIdx, because the loop
// stops at the first entry past the row. A negative start index ends the call without an error.
void WorldSpawnManager::SpawnRowFromPattern(int32_t gridX, int32_t gridY, int32_t row, WorldStage*,
                                            int32_t chunkIndex) {
  const std::vector<ChunkSpawnPattern>& patterns = Patterns();
  const int32_t patternIdx = (*mChunks)[static_cast<size_t>(chunkIndex)].mPatternIdx;
  if (patternIdx < 0 || static_cast<size_t>(patternIdx) >= patterns.size()) {
    Log::Error("Chosen pattern index was out of range. index: " + std::to_string(patternIdx));
    return;
  }
  const ChunkSpawnPattern& pattern = patterns[static_cast<size_t>(patternIdx)];
  const int32_t k = SpawnPatternUtils::FindRowStartIdx(pattern, row);
  if (k < 0) return;
  const Vector3 base{GridSize() * static_cast<float>(gridX), 0, GridSize() * static_cast<float>(gridY)};
  // Cells are numbered row by row: with 10 subdivisions, row 2 covers cells 20 to 29.
  const int32_t lastCell = row * mChunkSubgridSubdivisions + mChunkSubgridSubdivisions - 1;
  std::vector<SpawnObjectInfo>& defs = worldDef->ObjectDefinitions;
  for (size_t i = static_cast<size_t>(k); i < pattern.spawnObjects.size(); ++i) {
    const WorldObj& obj = pattern.spawnObjects[i];
    if (obj.gridIdx > lastCell) break;
    if (obj.classIdx < 0 || obj.disabled || static_cast<size_t>(obj.classIdx) >= defs.size()) continue;
    const SpawnObjectInfo& def = defs[static_cast<size_t>(obj.classIdx)];
    const Vector3 position = SpawnPatternUtils::GetWorldPosition(obj.gridIdx, base) + def.offset.ToVector();
    const engine::Quaternion rotation = engine::Quaternion::Euler(def.rotation.x, def.rotation.y, def.rotation.z);
    SpawnObjectScriptBase* s = GetBuildingFromBucket(obj.classIdx, position, rotation, true);
    // Null also comes back when the object's own spawn events destroyed it. The rest of this row
    // is then given up.
    if (!s) {
      Log::Error("Error: couldn't get building from bucket. Object ID: " + def.id);
      return;
    }
    buildingsSpawnedThisFrame += 1;
    // CleanupChunks compares this mark with the slot to tell whether the object still belongs to
    // it.
    s->spawnedChunkIdx = chunkIndex;
    // Spawn events may have cleared the field meanwhile.
    if (!mChunks) return;
    (*mChunks)[static_cast<size_t>(chunkIndex)].activeBuildings.mPool.emplace_back(s);
  }
}

// Slots are in no order of position, hence the scan.
int32_t WorldSpawnManager::GetSpawnedChunkForSpace(int32_t gridX, int32_t gridY) const {
  if (!mChunks) return -1;
  for (size_t i = 0; i < mChunks->size(); ++i) {
    const SpawnedChunk& c = (*mChunks)[i];
    if (c.spawned && c.gridX == gridX && c.gridY == gridY) return static_cast<int32_t>(i);
  }
  return -1;
}

// The grid coordinates are filled in even when no slot matches and the result is false.
bool WorldSpawnManager::GetPositionGridPointAndChunk(Vector3 position, int32_t& gridX, int32_t& gridY,
                                                     int32_t& chunkIndex) const {
  gridX = static_cast<int32_t>(std::floor(position.x / GridSize()));
  gridY = static_cast<int32_t>(std::floor(position.z / GridSize()));
  chunkIndex = -1;
  if (!mChunks) return false;
  for (size_t i = 0; i < mChunks->size(); ++i) {
    const SpawnedChunk& c = (*mChunks)[i];
    if (c.gridX == gridX && c.gridY == gridY) {
      chunkIndex = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

// Offsets are cut toward zero, not rounded: 44 units into the chunk is row 2, not 3. Without a
// grid, or with an index out of range, both are 0. The result is true on every path.
bool WorldSpawnManager::GetNearestSubgridIndexWithinChunk(int32_t chunkIndex, Vector3 position, int32_t& row,
                                                          int32_t& column) const {
  row = column = 0;
  if (!mChunks || chunkIndex < 0 || static_cast<size_t>(chunkIndex) >= mChunks->size()) return true;
  const SpawnedChunk& c = (*mChunks)[static_cast<size_t>(chunkIndex)];
  row = static_cast<int32_t>((position.x - GridSize() * static_cast<float>(c.gridX)) / 15.0f);
  column = static_cast<int32_t>((position.z - GridSize() * static_cast<float>(c.gridY)) / 15.0f);
  return true;
}
