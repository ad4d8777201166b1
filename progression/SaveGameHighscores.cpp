// The local bests of each game mode in the save store, and the day the daily bests belong to.
#include <chrono>
#include <ctime>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "progression/SaveGame.h"
#include "progression/SaveKeys.h"

using engine::Log;

namespace {

struct ModeKeys {
  const char* world;
  const char* allTime;
  const char* daily;
};
// FindMode compares world names exactly, case included, so a mode whose name has no row here
// counts as unknown and its scores read as 0.
constexpr ModeKeys kModes[] = {
    {"Basic", SaveKeys::BasicHighscore, SaveKeys::BasicDailyHighscore},
    {"Apocalypse", SaveKeys::ApocalypseHighscore, SaveKeys::ApocalypseDailyHighscore},
    {"Labyrinth", SaveKeys::LabyrinthHighscore, SaveKeys::LabyrinthDailyHighscore},
};

// Returns a pointer into the constant table, so it stays valid and is not to be freed; an absent
// name and an unmatched one both give null.
const ModeKeys* FindMode(const std::optional<std::string>& worldFileName) {
  if (!worldFileName) return nullptr;
  for (const ModeKeys& m : kModes)
    if (*worldFileName == m.world) return &m;
  return nullptr;
}

// Null covers two cases, no game instance yet and a game without server info. The game keeps
// ownership, so callers use the pointer at once and don't store it.
const CurrentServerInfo* ServerDay() {
  GameState* game = GameState::Instance();
  return game ? game->serverInfo.get() : nullptr;
}

}  // namespace

bool SaveGame::GetLocalScoresForLevel(const std::optional<std::string>& worldFileName, int64_t& daily,
                                      int64_t& allTime) {
  bool known = false;
  if (const ModeKeys* mode = FindMode(worldFileName)) {
    daily = GetLong(mode->daily, 0);
    allTime = GetLong(mode->allTime, 0);
    known = true;
  } else {
    Log::Error("GetLocalScoresForLevel passed invalid level name!");
    daily = 0;
    allTime = 0;
  }
  // A daily best from another day is hidden here, not erased from the store. With a stored date
  // code of 41 and a server code of 42, daily becomes 0 while allTime keeps its value.
  if (DailyHighscoreIsDirty()) daily = 0;
  return known;
}

bool SaveGame::DailyHighscoreIsDirty() {
  const CurrentServerInfo* day = ServerDay();
  if (!day) return true;
  // The default of -1 makes a save with no recorded day differ from a server code such as 42, so
  // it counts as dirty.
  return GetLong(SaveKeys::DailyScoreDateCode, -1) != day->dateCode;
}

void SaveGame::RecordDateInfo() {
  // The invariant culture's default form; nothing reads it back.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &utc);
  SetString(SaveKeys::DailyScoreDateTime, std::string(text));
  // Without a server day the old code stays, so the text above can be newer than the code that
  // DailyHighscoreIsDirty compares.
  if (const CurrentServerInfo* day = ServerDay()) SetLong(SaveKeys::DailyScoreDateCode, day->dateCode);
}
