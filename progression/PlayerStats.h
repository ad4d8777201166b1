// The statistics and progression logic: one component set up with the scene, reached as
// GameState::mStatsLogic. Its operations take the progress record (PlayerCurrentStats) as an argument.
//
// So far this holds what the save store and the platform need of it: the progress keys it registers in
// the store, reading and writing the record's stored fields, and the push of statistics to the platform.
// Objectives, levels, unlocks and abilities (the designer tables) are still to come; the places that will
// call them are marked below.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "progression/PlayerCurrentStats.h"
#include "progression/PlayerStatType.h"
#include "progression/SaveKeySignature.h"

class PlayerStats : public engine::Component {
  ENGINE_COMPONENT(PlayerStats)

  static constexpr const char* STATNAME_OBJECTIVE_PROGRESS = "objective_progress_";
  static constexpr const char* STATNAME_OBJECTIVE_SLOT = "objective_slot_";
  static constexpr const char* STATNAME_LEVEL = "Stats.Level";
  static constexpr const char* STATNAME_XP_TO_NEXT_LEVEL = "Stats.XPTowardsNext";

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

  // Appends the progress keys to the store's registry, in their stored order. The per-objective
  // "ObjectiveState_" keys follow once the designer objective list exists.
  void RegisterSaveKeys(std::vector<SaveKeySignature>& keys) const;

  // Writes (save true) or reads the record's stored fields through SaveGame::SerializeItem. False, logged,
  // when the record's totals do not match the statistic kinds.
  bool SerializeStats(PlayerCurrentStats& stats, bool save) const;
  bool Load(PlayerCurrentStats& stats) const { return SerializeStats(stats, false); }
  // Sizes the record, reads it from the store and lets the platform see the loaded progress.
  void InitializeStats(PlayerCurrentStats& stats) const;
  // Every registered key back to its default ("Quality" and "acceptedTerms" kept), the record re-read
  // with load defaults, and a save with the local copy winning.
  void ResetAllStats(PlayerCurrentStats& stats) const;

  // The lifetime total or this run's value of one statistic.
  static int64_t GetStat(const PlayerCurrentStats& stats, PlayerStatType type, bool mLifetimeTotal);
  // Pushes one statistic of the game controller's record to the platform; only the kinds that feed
  // achievements push anything.
  static void SetStat(PlayerStatType type, bool unlockAchievements);
};
