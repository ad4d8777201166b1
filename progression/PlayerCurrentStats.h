// The progress record of the one player profile, kept by the game controller for the whole run of the
// program. The statistics logic (PlayerStats) works on it and reads it from and writes it to the save keys;
// only the lifetime values are stored (not the per-run values, the pending experience or the unlocks).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class PlayerCurrentStats {
public:
  int32_t Level = 1;
  int32_t mXpTowardsNextLevel = 0;
  // One per PlayerStatType value; made by PlayerStats::InitializeStats.
  std::vector<int64_t> mStatsTotals;
  std::array<int64_t, 3> mCurrentObjectiveTotals{};
  bool mPendingLevelup = false;
  std::vector<bool> mObjectiveStates;
  std::vector<bool> mUnlockedItems;
  std::array<int32_t, 3> mAssignedAbilities{-1, -1, -1};
  // Objective index per slot, -1 for none.
  std::array<int32_t, 3> mCurrentObjectives{};
  int32_t mSaveDateCode = 0;
  int32_t mCurrentRoundPendingXP = 0;
  std::vector<int64_t> mCurrentRoundStats;
  bool bCollidedThisRegion = false;
  int32_t leftDecal = -1;
  int32_t rightDecal = -1;
};
