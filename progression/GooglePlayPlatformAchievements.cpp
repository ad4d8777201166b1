// Achievements: each pushed statistic reports progress to the achievements that follow it.
#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "progression/GooglePlayPlatform.h"
#include "progression/Platform.h"
#include "progression/PlayerCurrentStats.h"
#include "progression/PlayerStatType.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"
#include "progression/SaveKeys.h"

using engine::Log;

namespace {

// One line of the table. Rows with the same statistic end up in one list of GP_Achievements, so a
// single pushed value is reported to each of them.
struct Row {
  const char* statistic;
  const char* name;
  // The value of the statistic that counts as 100 percent. SetStat divides by it, so it must be
  // above zero.
  int32_t target;
};

// The achievements by the statistic they follow, in table order. The identifiers on the game-services
// account are "achievement_" + the name in lower case.
constexpr Row kTable[] = {
    {"FURTHEST", "SPARROW", 10},       {"FURTHEST", "SWALLOW", 20},       {"FURTHEST", "NIGHTHAWK", 30},
    {"FURTHEST", "FALCON", 40},        {"FURTHEST", "EAGLE", 50},         {"POINTS_RUN", "BISHOP", 100000},
    {"POINTS_RUN", "ROOK", 500000},    {"POINTS_RUN", "KNIGHT", 1000000}, {"POINTS_RUN", "KING", 5000000},
    {"POINTS_RUN", "QUEEN", 10000000}, {"CLOUDS_RUN", "CIRRUS", 1},       {"CLOUDS_RUN", "CUMULUS", 2},
    {"CLOUDS_RUN", "CUMULONIMBUS", 3}, {"APOCALYPSE", "METEOROID", 4},    {"APOCALYPSE", "METEOR", 5},
    {"APOCALYPSE", "METEORITE", 6},    {"PORTALS", "WAYFARER", 1},        {"PORTALS", "VOYAGER", 4},
    {"PORTALS", "PATHFINDER", 8},      {"TRIS_AIR_RUN", "KESTREL", 25},   {"TRIS_AIR_RUN", "HARRIER", 50},
    {"TRIS_AIR_RUN", "OSPREY", 100},   {"PERFECT_RUN", "STEADY", 3},      {"PERFECT_RUN", "UNSCATHED", 6},
    {"PERFECT_RUN", "FLAWLESS", 9},
};

// Builds the account identifier from a table name, so "EAGLE" gives "achievement_eagle". Renaming
// a row therefore changes the identifier that progress is reported under.
std::string IdFor(const char* name) {
  std::string id = "achievement_";
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, and plain char may be signed.
  for (const char* c = name; *c; ++c) id += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return id;
}

// Finds the statistic by a linear search and stops at the first match. Names must stay unique over
// the whole table: a name repeated under a second statistic would be filed under the first one.
const char* StatisticOf(const std::string& name) {
  for (const Row& r : kTable)
    if (name == r.name) return r.statistic;
  return nullptr;
}

}  // namespace

std::vector<GooglePlayPlatform::GooglePlayAchievement> GooglePlayPlatform::AchievementTable() {
  std::vector<GooglePlayAchievement> all;
  for (const Row& r : kTable) all.emplace_back(r.name, r.target, IdFor(r.name));
  return all;
}

// Groups the table by statistic for SetStat, which finds nothing to report until this has run. The
// entries from AchievementTable carry no statistic, so it is looked up again by name.
void GooglePlayPlatform::InitializeAchievementRefs() {
  const std::vector<GooglePlayAchievement> all = AchievementTable();
  // Emptying the map first lets this run again without appending every achievement twice, which
  // would double the reports.
  GP_Achievements.clear();
  for (const GooglePlayAchievement& a : all) {
    const char* statistic = StatisticOf(a.name);
    if (!statistic) {
      Log::Info("NO API NAME FOR ACHIEVEMENT ID: " + a.id);
      continue;
    }
    GP_Achievements[statistic].push_back(a);
  }
}

// Turns one statistic's value into a percentage for each achievement that follows it. Nothing is
// stored here, and with unlockAchievements false the map isn't even consulted.
bool GooglePlayPlatform::SetStat(const std::string& statName, int32_t stat, bool unlockAchievements) {
  if (!IsSignedInAndConnected()) return false;
  if (!unlockAchievements) return true;
  auto it = GP_Achievements.find(statName);
  if (it == GP_Achievements.end()) {
    Log::Info("Achievement Map does NOT contain key for " + statName);
    return false;
  }
  for (const GooglePlayAchievement& a : it->second) {
    // Single precision, as the achievements have always been reported (66.66667 for 2 of 3).
    float progress = static_cast<float>(stat) / static_cast<float>(a.maxValue) * 100.0f;
    // One value serves all tiers, so it often exceeds the lower targets. A FURTHEST of 25 gives
    // SPARROW 250, cut to 100, and EAGLE 50. A negative value reports 0.
    progress = std::clamp(progress, 0.0f, 100.0f);
    if (engine::Application::isDevelopmentBuild()) Log::Info(a.id + " progress: " + std::to_string(progress));
    // The empty callback drops the answer, so the loop goes on to the next achievement whether or
    // not this report succeeds.
    client().ReportProgress(a.id, static_cast<double>(progress), [](bool) {});
  }
  return false;
}

void GooglePlayPlatform::StatsPostLoad(PlayerCurrentStats& stats) {
  if (!initialized) return;
  for (size_t t = 0; t < kPlayerStatTypeCount; ++t) PlayerStats::SetStat(static_cast<PlayerStatType>(t), true);
  SetStat(PlayerStats::LEVEL, stats.Level, true);
  const int64_t best = SaveGame::GetLong(SaveKeys::BasicHighscore, 0);
  // The best score is 64-bit but SetStat takes 32 bits. Capping at 2147483647 keeps a larger score
  // from wrapping, perhaps to a negative number that would be reported as 0 percent.
  SetStat(PlayerStats::POINTS_RUN, static_cast<int32_t>(std::min<int64_t>(best, std::numeric_limits<int32_t>::max())),
          true);
}
