// The statistics and progression logic: one component set up with the scene, reached as
// GameState::mStatsLogic. It holds the designer tables (levels, objectives, items, abilities; see
// PlayerStatsTables.h) and every operation on the progress record, which it takes as an argument.
//
//   PlayerStats* logic = game->mStatsLogic.Get();
//   logic->UpdateStat(game->mStats.get(), PlayerStatType::CoinsCollected, 1);   // the run counts a tri
//   if (logic->IsItemUnlocked(*game->mStats, ItemID::Feature_Multiplier)) ...
//   logic->SaveToDisk(*game->mStats, true);                                     // the end of a run
//
// How the loop turns: a statistic update advances the objective of that kind in each slot; a completed
// objective adds its reward to the pending experience; the end-of-run payout commits it one point at a
// time (CommitXPAndCheckLevelUp) and carries out each level-up (DoLevelup), which unlocks the items of the
// level's row; the progress keys are then saved. Unlocked items are never stored: every load derives them
// from the level again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "progression/ItemID.h"
#include "progression/PlayerCurrentStats.h"
#include "progression/PlayerStatType.h"
#include "progression/PlayerStatsTables.h"
#include "progression/SaveKeySignature.h"

// The tables (mLevelDefs, mAllObjectives, mItemDefs, mAbilityDefs) are the component's own fields, through
// PlayerStatsTables.
class PlayerStats : public engine::Component, public PlayerStatsTables {
  ENGINE_COMPONENT(PlayerStats)

  static constexpr const char* STATNAME_OBJECTIVE_PROGRESS = "objective_progress_";
  static constexpr const char* STATNAME_OBJECTIVE_SLOT = "objective_slot_";
  static constexpr const char* STATNAME_LEVEL = "Stats.Level";
  static constexpr const char* STATNAME_XP_TO_NEXT_LEVEL = "Stats.XPTowardsNext";
  static constexpr const char* STATNAME_OBJECTIVE_STATE = "ObjectiveState_";
  static constexpr const char* STATNAME_ABILITY_SLOT = "ability_slot_";

  // Platform statistic names.
  static constexpr const char* TRIS_AIR_RUN = "TRIS_AIR_RUN";
  static constexpr const char* REGIONS_NO_COLLISIONS = "PERFECT_RUN";
  static constexpr const char* WORLD_PORTALS = "PORTALS";
  static constexpr const char* CLOUDS_TOUCHED = "CLOUDS_RUN";
  static constexpr const char* REGIONS_CLEARED_APOC = "APOCALYPSE";
  static constexpr const char* POINTS_RUN = "POINTS_RUN";
  static constexpr const char* LEVEL = "FURTHEST";

  static constexpr int32_t kMaxLevel = 24;
  static constexpr int kSlotCount = 3;

  // --- Designer tables --------------------------------------------------------------------------------------
  // The table files (data resources), set in the scene and read when the component wakes.
  std::vector<std::string> mTableFiles;
  // The number of statistic kinds (31), set by InitializeStats.
  int32_t numStats = 0;

  // Reads every file of mTableFiles and checks the tables; bad entries are logged with their file and
  // made harmless. Answers the number of problems. Drops the item lookup, so it is built from the new
  // tables.
  int LoadTables();
  // Tables given in code (tests, tools): checked as if loaded.
  int SetTables(PlayerStatsTables tables);

  // --- Statistics ---------------------------------------------------------------------------------------
  // Adds to one statistic of this run and of the lifetime, advances the objectives on that kind and pushes
  // the kinds that feed achievements. During a run (playing or game over) only runs of a built-in world
  // with leaderboards count; elsewhere every update counts.
  void UpdateStat(PlayerCurrentStats* stats, PlayerStatType type, int32_t deltaAmount);
  // The lifetime total or this run's value of one statistic.
  static int64_t GetStat(const PlayerCurrentStats& stats, PlayerStatType type, bool mLifetimeTotal);
  // A fresh run: this run's values back to 0. Experience still pending from the last run is committed
  // first (with its level-ups), so that a payout that did not run loses nothing.
  void ResetRound(PlayerCurrentStats* stats);
  // Pushes one statistic of the game controller's record to the platform; only the kinds that feed
  // achievements push anything.
  static void SetStat(PlayerStatType type, bool unlockAchievements);
  static float GetScoreMultiplier(const PlayerCurrentStats&) { return 1.0f; }

  // --- Objectives ---------------------------------------------------------------------------------------
  // The designer entry, or null for an index outside the list.
  const PlayerObjective* GetObjective(int32_t index) const;
  const std::array<int32_t, 3>& GetCurrentObjectives(const PlayerCurrentStats& stats) const {
    return stats.mCurrentObjectives;
  }
  int32_t GetNumObjectivesForCurrentLevel(const PlayerCurrentStats& stats) const;
  bool IsAssignedObjective(int32_t objIndex, const PlayerCurrentStats& stats) const;
  bool ObjectiveIsComplete(const PlayerCurrentStats& stats, int32_t objectiveIndex) const;
  // May the objective be offered: not completed, not in a slot (unless ignoreAssigned), its pickup or mode
  // unlocked.
  bool ValidateObjective(const PlayerCurrentStats& stats, int32_t objectiveIndex, bool ignoreAssigned) const;
  // The objective to put into a slot, or -1: each slot favours its own reward and avoids kinds in play.
  int32_t FindValidObjectiveIndex(const PlayerCurrentStats& stats, int32_t slotIdx) const;
  int32_t AssignObjectiveForSlot(int32_t slotIndex, PlayerCurrentStats& stats) const;
  // Records the slot's objective as complete once its progress reaches the target (its reward goes to the
  // pending experience, once). True when the progress has reached the target.
  bool CheckObjectiveState(PlayerCurrentStats& stats, const PlayerObjective& obj, int32_t objectiveIndex,
                           int32_t slotIndex) const;
  void EndRoundFixObjectives(PlayerCurrentStats& stats) const;
  // What the objectives panel shows: -1 for a completed objective, else the progress. False when the
  // slot counts are missing.
  bool GetObjectiveProgress(const PlayerCurrentStats& stats, const PlayerObjective& obj, int32_t objIndex,
                            int32_t slotIndex, int32_t& progress, bool& bCompleted) const;
  // The objective's text: the string "<kind>_total" or "<kind>_round" with its target in place of {0}.
  static std::string GetObjectiveTypeDescr(const PlayerObjective& obj);
  static std::string GetObjectiveDescription(const PlayerObjective& obj) { return GetObjectiveTypeDescr(obj); }
  // 12345 -> "12,345".
  static std::string GetObjectiveComparisonDesc(int64_t val);
  // Debug: completes the open objective of that slot (-1: the first open one) through the normal path.
  void ForceObjectiveFinish(PlayerCurrentStats* stats, int32_t index);

  // --- Levels and experience ------------------------------------------------------------------------
  int32_t XPRequiredForLevel(int32_t level) const;
  // Moves a level's worth of gathered experience into a due level-up. True when one is due.
  bool CheckLevelup(PlayerCurrentStats& stats) const;
  // Moves experience from pending to gathered; true when a level-up is due (the caller then runs DoLevelup).
  bool CommitXPAndCheckLevelUp(PlayerCurrentStats& stats, int32_t xpAmount) const;
  // Carries out a due level-up: the row's unlocks, the level, analytics, upgrades, the platform.
  void DoLevelup(PlayerCurrentStats& stats) const;
  // The row of the step to the next level; null at the maximum level.
  const PlayerLevelDefinition* GetObjectiveInfoForCurrentLevel(const PlayerCurrentStats& stats) const;
  const PlayerLevelDefinition* GetLevelDef(const PlayerCurrentStats& stats, int32_t level) const;
  static bool IsMaxLevel(const PlayerCurrentStats& stats) { return stats.Level >= kMaxLevel; }
  static int32_t GetMaxLevel() { return kMaxLevel; }
  static int32_t TierIndex(const PlayerCurrentStats& stats) { return stats.Level - 1; }
  static void SetPlayerStatLevel(PlayerCurrentStats& stats, int32_t level) { stats.Level = level; }
  // Debug: one level up, unlocks derived again; experience left alone.
  void ForceLevelUp(PlayerCurrentStats* stats) const;
  // Completes objectives until the level (clamped to 1..24) is reached or no objective is left, then
  // writes the progress keys.
  void ForceToLevelWithObjectives(PlayerCurrentStats& stats, int32_t level);
  void CompleteSomeObjectives(PlayerCurrentStats& stats, int32_t slotIdx, int32_t numToComplete, int32_t levelCap);

  // --- Items ------------------------------------------------------------------------------------------
  void InitItemLookup();
  const ItemUnlock* GetItemUnlock(ItemID id) const;
  bool IsItemUnlocked(const PlayerCurrentStats& stats, ItemID itemID) const;
  bool IsDecalUnlocked(const PlayerCurrentStats& stats, ItemID itemID) const { return IsItemUnlocked(stats, itemID); }
  // Exactly the unlocks of the rows up to the record's level.
  void AutoUnlockItemsFromLevel(PlayerCurrentStats& stats) const;
  // The level whose row first lists the item, or -1.
  int32_t GetLevelToUnlockItem(ItemID item) const;
  void ValidateDecalAssignments(PlayerCurrentStats& stats) const;

  // --- Abilities --------------------------------------------------------------------------------------
  // Usable ability slots: 0 to 3.
  int32_t UnlockedAbilities(const PlayerCurrentStats& stats) const;
  static void SetAbilityActive(PlayerCurrentStats& stats, int32_t abilityIdx, int32_t slotIdx, bool active);
  // Into the first empty usable slot, else into the last usable one. Always true.
  bool AutoAssignAbility(PlayerCurrentStats& stats, int32_t abilityIdx) const;
  bool IsAbilityActive(const PlayerCurrentStats& stats, ItemID abilityID) const;
  static bool PlayerHasAttachments(const PlayerCurrentStats& stats);
  int32_t GetReplacementAbilityIdx(const PlayerAbility& a, const PlayerCurrentStats& stats) const;
  // Each slotted ability takes its unlocked upgrade, one step per call.
  void CheckUpgradeAbilities(PlayerCurrentStats& stats) const;

  // --- Progress keys ------------------------------------------------------------------------------------
  // Appends the progress keys to the store's registry, in their stored order (one "ObjectiveState_" key
  // per designer objective, so the tables must be loaded first).
  void RegisterSaveKeys(std::vector<SaveKeySignature>& keys) const;
  // Writes (save true) or reads the record's stored fields. Reading repairs what the keys can no longer
  // mean: a level above 24, objectives that may not be offered, decals on locked wing areas. False, logged,
  // when the record's totals do not match the statistic kinds.
  bool SerializeStats(PlayerCurrentStats& stats, bool save) const;
  bool Load(PlayerCurrentStats& stats) const { return SerializeStats(stats, false); }
  // The record into the keys, then a save (online too where the platform keeps cloud saves).
  void SaveToDisk(PlayerCurrentStats& stats, bool saveOnline) const;
  // Sizes the record, reads it from the store and lets the platform see the loaded progress.
  void InitializeStats(PlayerCurrentStats& stats);
  // Every registered key back to its default ("Quality" and "acceptedTerms" kept), the record re-read
  // with load defaults, and a save with the local copy winning.
  void ResetAllStats(PlayerCurrentStats& stats);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

private:
  bool ObjectiveStateOf(const PlayerCurrentStats& stats, int32_t index) const;
  // Commits what is pending (and carries out the level-ups it brings) without a payout screen.
  void CommitPendingWithoutPayout(PlayerCurrentStats& stats) const;

  // One entry per ItemID: the index of the item's entry in mItemDefs, or -1. Empty until built.
  std::vector<int32_t> mItemLookup;
};
