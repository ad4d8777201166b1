// Regions: their length and gap from flight times, and the day's choice of each region's patterns.
#include <algorithm>
#include <cmath>

#include "core/GameRandom.h"
#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/GameUtilities.h"
#include "core/Player.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/Transform.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"

using engine::Log;

namespace {

int32_t DaySeed() {
  GameState* game = GameState::Instance();
  return game ? game->GetDateSeed() : 0;
}

// Added as unsigned because signed overflow is undefined: 2147483647 plus 1 wraps to -2147483648.
int32_t AddSeed(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Static, so that Patterns can return a reference that stays valid.
const std::vector<ChunkSpawnPattern>& NoPatterns() {
  static const std::vector<ChunkSpawnPattern> none;
  return none;
}

}  // namespace

const std::vector<ChunkSpawnPattern>& WorldSpawnManager::Patterns() const {
  if (!worldDef || !worldDef->patterns.mPatterns) return NoPatterns();
  return *worldDef->patterns.mPatterns;
}

// Rounds up so the time is at least reached: speed 1000 and minTime 20 give 20.83, hence 21
// blocks. Without a player the result is 0.
int32_t WorldSpawnManager::CalcBlocksForMinTime(float minTime) const {
  const Player* p = mPlayer.Get();
  const float speed = p ? p->CurrentStageSpeed() : 0.0f;
  const float blocks = speed * (1.0f / 960.0f) * minTime;
  return static_cast<int32_t>(std::ceil(blocks));
}

// Starts the next region: seeds the day's draws, settles the clouds, chooses patterns, moves the
// player on and sets the length. The cloud draw and the pattern draws share one random sequence,
// so their order is part of the result. The first region keeps a selection already prepared.
void WorldSpawnManager::AdvanceStage(bool firstStage) {
  if (stageCaches.empty()) stageCaches.emplace_back();
  if (firstStage) {
    currentStage += 1;
  } else {
    GameState* game = GameState::Instance();
    // A refusal leaves the region number, counters and patterns as they were.
    if (game && !game->RegionClearedShouldContinue()) return;
    currentStage += 1;
    CurrentStageCache().bPreSpawned = false;
  }
  GameRandom::Init(AddSeed(DaySeed(), currentStage));

  if (worldDef && (worldDef->spawnClouds || worldDef->alwaysSpawnClouds)) {
    mSpawnCloudsThisRound = true;
    mCloudDensity = std::clamp(worldDef->cloudDensity, 0.0f, 1.0f);
    if (!worldDef->alwaysSpawnClouds) {
      // The draw is made only from region 2 on: its place in the day's sequence is part of the field.
      if (currentStage < 2 || GameRandom::Range(0.0f, 1.0f) <= 0.5f) mCloudDensity *= 0.1f;
    }
  } else {
    mSpawnCloudsThisRound = false;
  }

  if (!CurrentStageCache().IsPreSpawned()) PreSpawnBuildingsForStage(currentStage, true);
  // Comes before the lengths are worked out, because CalcBlocksForMinTime uses the player's
  // current stage speed.
  if (Player* p = mPlayer.Get()) p->AdvanceToStage(currentStage);

  currentStageNumBlocks = CalcBlocksForMinTime(mDefaultStageTime);
  // Zero keeps the length computed from time; a positive override is the length in blocks.
  if (worldDef && worldDef->stageLengthOverride != 0)
    currentStageNumBlocks = worldDef->stageLengthOverride < 0 ? -1 : worldDef->stageLengthOverride;
  const int32_t gap = CalcBlocksForMinTime(mDefaultTimeBetweenStages);
  // Remaining covers the gap as well. A gap of 5 and 20 blocks give 25 remaining and progress -5,
  // which reaches 0 at the region's first column.
  currentStageGridRemaining = gap + currentStageNumBlocks;
  currentStageGridProgress = -gap;
  // The run's first region gets the run start's lead-in in place of this gap; the run start reports it.
  if (fieldObserver && !firstStage) fieldObserver->RegionStarted(currentStage, currentStageNumBlocks, gap);
}

// Chooses the region's patterns and starts filling pools for them; does nothing if the region is
// already filled. The new choice is built in its own list because the old one is still read to
// avoid repeats.
void WorldSpawnManager::PreSpawnBuildingsForStage(int32_t stageIdx, bool delayed) {
  if (stageCaches.empty()) stageCaches.emplace_back();
  WorldStage& cache = CurrentStageCache();
  if (cache.IsPreSpawned()) return;
  auto chosen = std::make_unique<std::vector<PatternSelection>>();
  ChooseSpawnPatterns(stageIdx, Patterns(), cache.mStageSpawnPatterns.get(), *chosen);
  cache.mStageSpawnPatterns = std::move(chosen);
  if (fieldObserver)
    fieldObserver->PatternsChosen(stageIdx, GameRandom::Seed(), GameRandom::CallIndex(), *cache.mStageSpawnPatterns);
  // A fill still running for the previous selection gives way to this one.
  if (mPoolFill.Valid() && !mPoolFill.Finished()) StopRoutine(mPoolFill);
  mPoolFill = StartRoutine(PreSpawnBuildingBuckets(delayed, stageIdx, *cache.mStageSpawnPatterns));
}

// An override replaces every other test, so exactly one index passes, whatever its stage limits.
bool WorldSpawnManager::IsValidRandomSpawnPattern(int32_t patternIndex, int32_t forStage,
                                                  const std::vector<ChunkSpawnPattern>& allPatterns) {
  GameState* game = GameState::Instance();
  const std::shared_ptr<GameEnvironmentOverride> overrides = game ? game->overrideParms() : nullptr;
  if (overrides && overrides->patternIndex >= 0) return patternIndex == overrides->patternIndex;
  if (patternIndex < 0 || static_cast<size_t>(patternIndex) >= allPatterns.size()) return false;
  const ChunkSpawnPattern& p = allPatterns[static_cast<size_t>(patternIndex)];
  // Limits are inclusive: 2 to 4 accepts stages 2, 3 and 4. A negative minimum keeps a pattern out
  // of random draws, and a maximum of -1 means no upper limit.
  return p.mMinStage >= 0 && forStage >= p.mMinStage && (p.mMaxStage == -1 || p.mMaxStage >= forStage);
}

// Draws distinct patterns for the region, gives them weights, then appends their followers with
// weight 0.
void WorldSpawnManager::ChooseSpawnPatterns(int32_t stageIdx, const std::vector<ChunkSpawnPattern>& allPatterns,
                                            const std::vector<PatternSelection>* previousStagePatterns,
                                            std::vector<PatternSelection>& chosenPatterns) {
  std::vector<int32_t> candidates;
  for (size_t i = 0; i < allPatterns.size(); ++i)
    if (IsValidRandomSpawnPattern(static_cast<int32_t>(i), stageIdx, allPatterns))
      candidates.push_back(static_cast<int32_t>(i));
  if (previousStagePatterns) {
    for (const PatternSelection& entry : *previousStagePatterns) {
      // Repeats are dropped only while there are more candidates than draws. With 6 candidates and
      // 4 draws, at most two are removed.
      if (candidates.size() <= static_cast<size_t>(WorldStage::NUM_PATTERNS_PER_STAGE)) break;
      std::erase(candidates, entry.patternIdx);
    }
  }

  chosenPatterns.clear();
  chosenPatterns.reserve(16);
  int32_t drawn = 0;
  while (!candidates.empty() && drawn < WorldStage::NUM_PATTERNS_PER_STAGE) {
    const int32_t k = GameRandom::Range(0, static_cast<int32_t>(candidates.size()));
    chosenPatterns.emplace_back(candidates[static_cast<size_t>(k)], 1.0f);
    candidates.erase(candidates.begin() + k);
    ++drawn;
  }
  if (drawn == 0) {
    Log::Error("Couldn't find at last one valid pattern for stage" + std::to_string(stageIdx));
    return;
  }

  float sum = 0;
  for (const PatternSelection& e : chosenPatterns)
    if (e.patternWeight > 0) sum += allPatterns[static_cast<size_t>(e.patternIdx)].mStageFrequency;
  // Turns frequencies into shares: 1 and 3 become 0.25 and 0.75.
  if (sum > 0) {
    for (PatternSelection& e : chosenPatterns)
      if (e.patternWeight > 0) {
        const float f = allPatterns[static_cast<size_t>(e.patternIdx)].mStageFrequency;
        e.patternWeight = f > 0 ? f / sum : 0.0f;
      }
  } else {
    Log::Info("all chosen patterns for stage had zero weight, punting...");
    // The weights are still the 1.0 set at the draw, so each drawn pattern gets an equal share.
    AssignWeightsToPatternSet(chosenPatterns, 1.0f / static_cast<float>(drawn));
  }

  // Authored sequences: what follows each drawn pattern is in the selection too, so its pools are filled.
  const auto count = static_cast<int32_t>(allPatterns.size());
  // Only the drawn entries are walked, by index, because appending may move the list. A chain A,
  // B, C, B adds B and C, then stops. The same follower may be added for two patterns; the pool
  // fill takes maximums, so this costs no extra copies.
  for (int32_t i = drawn - 1; i >= 0; --i) {
    patternSequenceLoopDetector.clear();
    int32_t at = chosenPatterns[static_cast<size_t>(i)].patternIdx;
    while (true) {
      const int32_t next = allPatterns[static_cast<size_t>(at)].nextPatternIdx();
      if (next < 0 || next >= count ||
          std::find(patternSequenceLoopDetector.begin(), patternSequenceLoopDetector.end(), next) !=
              patternSequenceLoopDetector.end())
        break;
      chosenPatterns.emplace_back(next, 0.0f);
      patternSequenceLoopDetector.push_back(next);
      at = next;
    }
  }
}

// Entries at 0 stay at 0, which keeps them out of the draw.
void WorldSpawnManager::AssignWeightsToPatternSet(std::vector<PatternSelection>& theSet, float weight) {
  for (PatternSelection& e : theSet)
    if (e.patternWeight > 0) e.patternWeight = weight;
}

// Seeds anew for each square, so the draw does not depend on the order in which squares are
// visited. The lane is wrapped with bounds 0 and 20 to fit the 20 seeds between columns.
int32_t WorldSpawnManager::GetRandomPatternIndex(int32_t forGridX, int32_t forGridY) {
  const int32_t w = GameUtilities::Wrap(forGridY, 0, 20);
  GameRandom::Init(static_cast<int32_t>(static_cast<uint32_t>(DaySeed()) + 20u * static_cast<uint32_t>(forGridX) +
                                        static_cast<uint32_t>(w)));
  const float r = GameRandom::Range(0.0f, 1.0f);
  const std::vector<PatternSelection>* selection =
      stageCaches.empty() ? nullptr : CurrentStageCache().mStageSpawnPatterns.get();
  if (!selection || selection->empty()) return -1;
  float total = 0;
  int32_t lastPositive = -1;
  // Running total against the draw: with weights 0.25 and 0.75, a draw of 0.4 passes the first
  // entry and picks the second.
  for (size_t i = 0; i < selection->size(); ++i) {
    const float weight = (*selection)[i].patternWeight;
    total += weight;
    if (weight > 0) lastPositive = static_cast<int32_t>(i);
    if (total > r) {
      if (weight == 0 && engine::Application::isDevelopmentBuild()) Log::Error("Error: chose pattern with 0 weight.");
      return static_cast<int32_t>(i);
    }
  }
  // The weights add up to 1 in single precision and the draw may reach 1: the last drawable entry.
  return lastPositive;
}

// Jumps past the rest of this square and all remaining blocks: with GridSize 100, x 250 and 3
// remaining, 50 + 300 leads to x 600. Remaining becomes 1 because UpdatePlayerSquare subtracts one
// for the whole jump, which brings it to 0 and ends the region.
void WorldSpawnManager::WarpPlayerThroughRegion() {
  Player* p = mPlayer.Get();
  if (!p) return;
  engine::Transform& t = p->transform();
  const engine::Vector3 at = t.position();
  const float X = std::floor(at.x / GridSize());
  const float forward =
      (GridSize() - (at.x - GridSize() * X)) + GridSize() * static_cast<float>(currentStageGridRemaining);
  t.SetPosition(at + engine::Vector3{forward, 0, 0});
  currentStageGridRemaining = 1;
  PostPlayerUpdate();
}
