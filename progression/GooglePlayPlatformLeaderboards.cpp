// Leaderboards and the server day.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/World.h"
#include "progression/GooglePlayPlatform.h"
#include "progression/Platform.h"
#include "ui/UIInput.h"
#include "world/WorldInfo.h"

using engine::Log;
using engine::Routine;

namespace {

// One board per game mode on the game-services account, by the world's file name.
struct Board {
  const char* world;
  const char* id;
};
constexpr Board kBoards[] = {
    {"Basic", "leaderboard_basic"},
    {"Apocalypse", "leaderboard_apocalypse"},
    {"Labyrinth", "leaderboard_labyrinth"},
};

std::string WorldFileName(const WorldInfoPtr& info) {
  return info && info->localFile.name ? *info->localFile.name : std::string();
}

// The board of a world, or "" (with a warning naming the world) when it has none.
std::string BoardOrWarn(const WorldInfoPtr& info, const char* operation) {
  std::string board = GooglePlayPlatform::BoardIdFor(WorldFileName(info));
  if (board.empty())
    Log::Warning(std::string(operation) + ": the world \"" + WorldFileName(info) +
                 "\" has no leaderboard (only worlds with leaderboards are ranked)");
  return board;
}

}  // namespace

std::string GooglePlayPlatform::BoardIdFor(const std::string& worldFileName) {
  for (const Board& b : kBoards)
    if (worldFileName == b.world) return b.id;
  return "";
}

std::shared_ptr<CurrentServerInfo> GooglePlayPlatform::MakeServerInfo(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // The clock is read once, by the caller: two readings could straddle midnight and give a day code and a
  // time left that belong to different days.
  // Whole days, counted down before 1970.
  const int64_t day = floor<duration<int64_t, std::ratio<86400>>>(now.time_since_epoch()).count();
  const system_clock::time_point nextMidnight{duration_cast<system_clock::duration>(
      duration<int64_t, std::ratio<86400>>(day + 1))};
  auto info = std::make_shared<CurrentServerInfo>();
  info->dateCode = day;
  // The difference is truncated, not the clock: 0.5 ms before midnight leaves 0 ms, not 1.
  info->dateTimeLeft = duration_cast<milliseconds>(nextMidnight - now).count();
  info->leaderboardIndex = static_cast<int32_t>(((day - 3) % 7 + 7) % 7);
  info->leaderboardDailyCount = kDailyBoardCount;
  info->currentLeaderboardDate = now;
  return info;
}

Routine GooglePlayPlatform::GetServerInfo(OnServerInfoFetched infoFetched, OnServerInfoFailedDelegate) {
  std::shared_ptr<CurrentServerInfo> info = MakeServerInfo(mClock ? mClock() : std::chrono::system_clock::now());
  if (infoFetched) infoFetched(info);
  co_return;
}

Routine GooglePlayPlatform::SubmitScore(WorldInfoPtr forWorld, int64_t theScore, PlainCallback OnCompleteSubmit,
                                        std::function<void(int32_t)> OnCalculatedRank, ReasonCallback) {
  const std::string board = BoardOrWarn(forWorld, "SubmitScore");
  if (board.empty()) {
    if (OnCompleteSubmit) OnCompleteSubmit();
    if (OnCalculatedRank) OnCalculatedRank(-1);
    co_return;
  }
  auto done = std::make_shared<bool>(false);
  client().ReportScore(theScore, board, [done](bool) { *done = true; });
  while (!*done) co_await engine::WaitForNextFrame{};

  if (OnCompleteSubmit) OnCompleteSubmit();
  GameServicesClient::ScoreQuery query;
  query.boardId = board;
  query.timeScope = GameServicesClient::TimeScope::Today;
  query.userFilter = {client().LocalUserId()};
  // The rank arrives after the routine has ended; the callback keeps what it needs.
  client().LoadScores(query, [OnCalculatedRank](const GameServicesClient::ScoreQueryResult& result) {
    if (!OnCalculatedRank) return;
    if (!result.ok) {
      Log::Info("ERROR LOADING USER SCORE");
      OnCalculatedRank(-1);
      return;
    }
    OnCalculatedRank(result.localUserScore ? result.localUserScore->rank : -1);
  });
}

Routine GooglePlayPlatform::GetRank(WorldInfoPtr info, LeaderboardType,
                                    std::function<void(int32_t, int64_t)> OnComplete) {
  if (!IsSignedInAndConnected()) {
    co_await engine::WaitForSeconds{5.0f};
    if (OnComplete) OnComplete(-1, -1);
    co_return;
  }
  const std::string board = BoardOrWarn(info, "GetRank");
  int32_t rank = 0;
  int64_t score = 0;
  if (!board.empty()) {
    // The rank is the all-time one, whatever board type is asked for.
    GameServicesClient::ScoreQuery query;
    query.boardId = board;
    query.userFilter = {client().LocalUserId()};
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<GameServicesClient::ScoreQueryResult>();
    client().LoadScores(query, [done, result](const GameServicesClient::ScoreQueryResult& r) {
      *result = r;
      *done = true;
    });
    while (!*done) co_await engine::WaitForNextFrame{};
    if (!result->ok) {
      Log::Warning("Error calling leaderboard.LoadScores");
    } else if (!result->scores.empty()) {
      rank = result->scores.front().rank;
      score = result->scores.front().value;
    }
  }
  if (OnComplete) OnComplete(rank, score);
}

void GooglePlayPlatform::DownloadScores(WorldInfoPtr info, LeaderboardType type, int32_t startIndex, int32_t endIndex,
                                        LeaderboardFilter filter, RowsCallback OnComplete, ReasonCallback OnFail) {
  // Every download answers, so that nothing waits for rows forever. The account has no friends list: the
  // player's friends are the player.
  const std::string board = BoardOrWarn(info, "DownloadScores");
  if (board.empty()) {
    if (OnFail) OnFail("No leaderboard for world " + WorldFileName(info));
    return;
  }
  GameServicesClient::ScoreQuery query;
  query.boardId = board;
  if (type == LeaderboardType::Daily) {
    query.timeScope = GameServicesClient::TimeScope::Today;
    query.dailyIndex = -1;
  }
  if (filter != LeaderboardFilter::World) query.userFilter = {client().LocalUserId()};
  query.firstRank = std::max(1, startIndex);
  query.count = std::max(0, endIndex - query.firstRank + 1);
  client().LoadScores(query, [OnComplete, OnFail](const GameServicesClient::ScoreQueryResult& result) {
    if (!result.ok) {
      if (OnFail) OnFail("Couldn't load the leaderboard");
      return;
    }
    std::vector<ListRow> rows;
    for (const GameServicesClient::Score& s : result.scores)
      rows.push_back(
          {{"username", s.userName}, {"score", std::to_string(s.value)}, {"ranklabel", std::to_string(s.rank)}});
    if (OnComplete) OnComplete(std::move(rows));
  });
}

bool GooglePlayPlatform::LoggedInToGPlay() {
  GameState* game = GameState::Instance();
  return signedIn == true && game && game->serverInfo;
}

bool GooglePlayPlatform::ShowLeaderboardUI(const WorldInfoPtr& info) {
  auto* platform = dynamic_cast<GooglePlayPlatform*>(Platform::Get());
  bool opened = false;
  if (platform && LoggedInToGPlay()) {
    platform->client().SetDefaultLeaderboardForUI(BoardIdFor(WorldFileName(info)));
    opened = platform->client().ShowLeaderboardUI();
  }
  if (!opened) {
    Log::Info("The leaderboard display didn't open");
    UIInput::SetDisabled(false);
  }
  return opened;
}
