#include "progression/PlayerStats.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "progression/Platform.h"
#include "progression/SaveGame.h"

using engine::Log;

ENGINE_REGISTER_COMPONENT(PlayerStats)

void PlayerStats::RegisterSaveKeys(std::vector<SaveKeySignature>& keys) const {
  auto add = [&keys](std::string key, SaveKeyType type, SaveValue def, SaveUpdateType rule) {
    keys.emplace_back(std::move(key), type, std::move(def), rule);
  };
  add(STATNAME_LEVEL, SaveKeyType::Int, int32_t{1}, SaveUpdateType::Greater);
  add(STATNAME_XP_TO_NEXT_LEVEL, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
  add("datecode", SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
  add("leftDecal", SaveKeyType::Int, int32_t{-1}, SaveUpdateType::Never);
  add("rightDecal", SaveKeyType::Int, int32_t{-1}, SaveUpdateType::Never);
  for (int s = 0; s < kSlotCount; ++s) {
    const std::string n = std::to_string(s);
    add("ability_slot_" + n, SaveKeyType::Int, int32_t{-1}, SaveUpdateType::Never);
    add(STATNAME_OBJECTIVE_SLOT + n, SaveKeyType::Int, int32_t{-1}, SaveUpdateType::Greater);
    add(STATNAME_OBJECTIVE_PROGRESS + n, SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  }
  for (size_t t = 1; t < kPlayerStatTypeCount; ++t)
    add(PlayerStatTypeName(static_cast<PlayerStatType>(t)), SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
}

bool PlayerStats::SerializeStats(PlayerCurrentStats& stats, bool save) const {
  SaveGame::SerializeItem(stats.Level, STATNAME_LEVEL, save, 1);
  SaveGame::SerializeItem(stats.mXpTowardsNextLevel, STATNAME_XP_TO_NEXT_LEVEL, save, 0);
  if (!save && stats.Level > kMaxLevel) {
    Log::Info("Level exceeded the max!");
    stats.Level = kMaxLevel;
  }
  if (stats.mStatsTotals.size() != kPlayerStatTypeCount) {
    Log::Error("Error trying to serialize player stats!");
    return false;
  }
  for (size_t t = 1; t < kPlayerStatTypeCount; ++t)
    SaveGame::SerializeItem(stats.mStatsTotals[t], PlayerStatTypeName(static_cast<PlayerStatType>(t)), save, 0);
  for (int s = 0; s < kSlotCount; ++s)
    SaveGame::SerializeItem(stats.mAssignedAbilities[s], "ability_slot_" + std::to_string(s), save, -1);
  // The objective slots are read as stored; choosing and repairing objectives comes with the objectives.
  for (int s = 0; s < kSlotCount; ++s) {
    const std::string n = std::to_string(s);
    SaveGame::SerializeItem(stats.mCurrentObjectives[s], STATNAME_OBJECTIVE_SLOT + n, save, -1);
    SaveGame::SerializeItem(stats.mCurrentObjectiveTotals[s], STATNAME_OBJECTIVE_PROGRESS + n, save, 0);
  }
  SaveGame::SerializeItem(stats.mSaveDateCode, "datecode", save, -1);
  SaveGame::SerializeItem(stats.leftDecal, "leftDecal", save, -1);
  SaveGame::SerializeItem(stats.rightDecal, "rightDecal", save, -1);
  return true;
}

void PlayerStats::InitializeStats(PlayerCurrentStats& stats) const {
  stats.mStatsTotals.assign(kPlayerStatTypeCount, 0);
  stats.mCurrentRoundStats.assign(kPlayerStatTypeCount, 0);
  stats.mCurrentObjectiveTotals = {};
  stats.mAssignedAbilities = {-1, -1, -1};
  stats.Level = 1;
  SerializeStats(stats, false);
  if (Platform::IsInitialized()) Platform::StatsPostLoad(stats);
}

void PlayerStats::ResetAllStats(PlayerCurrentStats& stats) const {
  const int32_t quality = SaveGame::GetInt("Quality", 0);
  const int32_t acceptedTerms = SaveGame::GetInt("acceptedTerms", 0);
  SaveGame::ResetKeys();
  SaveGame::forceLoadDefaults = true;
  InitializeStats(stats);
  SaveGame::forceLoadDefaults = false;
  SerializeStats(stats, true);
  SaveGame::SetInt("Quality", quality);
  SaveGame::SetInt("acceptedTerms", acceptedTerms);
  SaveGame::Save(true, true, true);
}

int64_t PlayerStats::GetStat(const PlayerCurrentStats& stats, PlayerStatType type, bool mLifetimeTotal) {
  const auto& values = mLifetimeTotal ? stats.mStatsTotals : stats.mCurrentRoundStats;
  size_t i = static_cast<size_t>(type);
  return i < values.size() ? values[i] : 0;
}

void PlayerStats::SetStat(PlayerStatType type, bool unlockAchievements) {
  const char* name = nullptr;
  bool lifetime = false;
  switch (type) {
    case PlayerStatType::Regions_NoCollisions: name = REGIONS_NO_COLLISIONS; break;
    case PlayerStatType::CoinsCollected_InAir: name = TRIS_AIR_RUN; break;
    case PlayerStatType::CloudsTouched: name = CLOUDS_TOUCHED; break;
    case PlayerStatType::RegionsCleared_Apocalypse: name = REGIONS_CLEARED_APOC; break;
    case PlayerStatType::UserPortalsUsed: name = WORLD_PORTALS, lifetime = true; break;
    default: return;
  }
  GameState* gs = GameState::Instance();
  if (!gs || !gs->mStats) return;
  int64_t value = GetStat(*gs->mStats, type, lifetime);
  value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  Platform::SetStat(name, static_cast<int32_t>(value), unlockAchievements);
}
