// The server day: which day it is (the day number drives the daily world seed), which daily leaderboard
// belongs to it and how long is left until the next one. Without a game server it is worked out from the
// clock in UTC (GooglePlayPlatform::GetServerInfo).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "progression/ParseClass.h"

class ModWorldData;

class CurrentServerInfo : public ParseClass {
public:
  // Milliseconds from the moment of production to the next midnight UTC.
  int64_t dateTimeLeft = 0;
  // Whole days from 1970-01-01 00:00 UTC: the day number.
  int64_t dateCode = 0;
  // The day's daily board, 0 to 6 (0 on Sundays).
  int32_t leaderboardIndex = 0;
  int32_t leaderboardDailyCount = 0;
  // When the record was produced (UTC).
  std::chrono::system_clock::time_point currentLeaderboardDate{};
  // The portal world and two featured worlds of the day; none without a game server.
  std::shared_ptr<ModWorldData> portalWorld;
  std::shared_ptr<ModWorldData> feature_world_1;
  std::shared_ptr<ModWorldData> feature_world_2;
};
