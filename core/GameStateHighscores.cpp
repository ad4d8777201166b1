// The game controller's share of the local high scores: which save keys hold a world's bests, the
// leaderboard gates of the end-of-run and world screens, filling in the local bests from the leaderboards,
// and the scores shown as markers along a run.
#include <cctype>
#include <limits>

#include "core/GameState.h"
#include "core/StringManager.h"
#include "engine/io/Log.h"
#include "progression/GooglePlayPlatform.h"
#include "progression/Platform.h"
#include "progression/SaveGame.h"
#include "progression/SaveKeys.h"
#include "ui/DialogType.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"

using engine::Log;

namespace {

std::string Text(const char* key) { return StringManager::GetString(key, true).value_or(std::string()); }

// A leaderboard row's score text as a whole number, read as the invariant culture reads a number: blanks
// around it, a leading sign, thousands separators, and a decimal point whose fraction is all zeros. Anything
// else (or a number beyond 64 bits) counts as 0.
int64_t ParseScore(const std::string& text) {
  size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t magnitude = 0;
  bool digits = false;
  for (; i < end && (std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] == ',' && digits)); ++i) {
    if (text[i] == ',') continue;
    digits = true;
    const auto d = static_cast<uint64_t>(text[i] - '0');
    if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) return 0;
    magnitude = magnitude * 10 + d;
  }
  if (i < end && text[i] == '.') {
    for (++i; i < end && text[i] == '0'; ++i) {
    }
  }
  if (!digits || i != end) return 0;
  const auto limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (magnitude > limit + (negative ? 1 : 0)) return 0;
  if (negative) return magnitude == limit + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

// What the friends' download hands back to the routine waiting for it.
struct FriendsDownload {
  bool answered = false;
  int64_t playerDaily = 0;
  std::vector<FloatingScoreData> rows;
};

void ShowPassMessage(const char* text) {
  GameState* game = GameState::Instance();
  Player::SetPlayerMessage(game ? game->mPlayer.Get() : nullptr, text, 3.0f, 10, true);
}

}  // namespace

bool GameState::GetSaveKeysForLevel(const std::shared_ptr<WorldInfo>& world, std::string& allTimeKey,
                                    std::string& dailyKey) {
  allTimeKey.clear();
  dailyKey.clear();
  if (!world || !world->IsBuiltInWorld() || !world->localFile.name || world->localFile.name->empty()) return false;
  const std::string& name = *world->localFile.name;
  if (name == "Basic") {
    allTimeKey = SaveKeys::BasicHighscore;
    dailyKey = SaveKeys::BasicDailyHighscore;
  } else if (name == "Apocalypse") {
    allTimeKey = SaveKeys::ApocalypseHighscore;
    dailyKey = SaveKeys::ApocalypseDailyHighscore;
  } else if (name == "Labyrinth") {
    allTimeKey = SaveKeys::LabyrinthHighscore;
    dailyKey = SaveKeys::LabyrinthDailyHighscore;
  } else {
    return false;
  }
  return true;
}

bool GameState::ShouldSubmitHighscore() const {
  return currentMasterWorldInfo && currentMasterWorldInfo->hasLeaderboards;
}

void GameState::ActivateLeaderboard(std::shared_ptr<WorldInfo> world) {
  auto* platform = dynamic_cast<GooglePlayPlatform*>(Platform::Get());
  if (!platform || !platform->client().IsAuthenticated()) {
    if (VantorManager* screens = VantorManager::InstanceOrNull()) {
      screens->Dialog("Google Play", "Not signed in to Google Play Services", DialogType::OK);
    } else {
      Log::Warning("Not signed in to Google Play Services (and no screens to say so)");
    }
    return;
  }
  // Off before the display is asked to open: when it refuses, it switches the input straight back on, and
  // switching it off afterwards would leave the menus dead.
  UIInput::SetDisabled(true);
  GooglePlayPlatform::ShowLeaderboardUI(world);
}

engine::Routine GameState::SyncLocalHighscoresWithLeaderboard(bool force) {
  for (const char* mode : {"Basic", "Apocalypse", "Labyrinth"}) {
    engine::Routine update = UpdateLocalKeysAndScoresFromLeaderboard(mode, force);
    co_await std::move(update);
  }
}

engine::Routine GameState::UpdateLocalKeysAndScoresFromLeaderboard(std::string worldFileName, bool force) {
  int64_t daily = 0, allTime = 0;
  const bool known = SaveGame::GetLocalScoresForLevel(worldFileName, daily, allTime);
  if (known && (allTime == 0 || force)) {
    // Only modes with a built-in world have a board to ask.
    std::shared_ptr<WorldInfo> world = FindGameModeByFilename(worldFileName);
    std::string allTimeKey, dailyKey;
    if (world && GetSaveKeysForLevel(world, allTimeKey, dailyKey)) {
      auto best = std::make_shared<int64_t>(allTime);
      std::function<void(int32_t, int64_t)> onRank = [best, allTimeKey](int32_t rank, int64_t score) {
        // No rank: not signed in, or never on the board.
        if (rank <= 0) return;
        if (score > *best) {
          *best = score;
          SaveGame::SetLong(allTimeKey, score);
        }
      };
      engine::Routine rank = Platform::GetRank(world, LeaderboardType::AllTime, std::move(onRank));
      co_await std::move(rank);
      allTime = *best;
    }
  }
  if (allTime > 0) SaveGame::SetInt("HasPlayed_" + worldFileName, 1);
}

engine::Routine GameState::GetInWorldPlayerHighscores(std::function<void(std::vector<FloatingScoreData>)> OnComplete) {
  std::shared_ptr<WorldInfo> world = currentMasterWorldInfo;
  auto download = std::make_shared<FriendsDownload>();
  if (!world || !world->hasLeaderboards) {
    if (OnComplete) OnComplete({});
    co_return;
  }
  const std::string allTime = Text("menuLeaderboard_AllTime");
  const std::string today = Text("menuLeaderboard_Today");
  const std::string personalBest = Text("score_PersonalBest");

  std::vector<FloatingScoreData> list;
  int64_t localDaily = 0, localAllTime = 0;
  SaveGame::GetLocalScoresForLevel(world->localFile.name, localDaily, localAllTime);
  if (localAllTime > 0)
    list.push_back({personalBest + "(" + allTime + "): ", localAllTime,
                    [] { ShowPassMessage("New all-time highscore!"); }, true, false});

  if (Platform::HasFriendsList()) {
    const std::string me = Platform::GetUsername();
    RowsCallback onRows = [download, me](std::vector<ListRow> rows) {
      for (const ListRow& row : rows) {
        auto text = [&row](const char* key) {
          auto it = row.find(key);
          const std::string* s = it == row.end() ? nullptr : std::get_if<std::string>(&it->second);
          return s ? *s : std::string();
        };
        const std::string user = text("username");
        const int64_t score = ParseScore(text("score"));
        if (user == me) {
          download->playerDaily = score;
        } else {
          download->rows.push_back({user + ": ", score, nullptr, false, true});
        }
      }
      download->answered = true;
    };
    ReasonCallback onFail = [download](std::string reason) {
      Log::Warning("Failed to download scores for in world display: " + reason);
      download->answered = true;
    };
    Platform::DownloadScores(world, LeaderboardType::Daily, 0, 25, LeaderboardFilter::Friends, std::move(onRows),
                             std::move(onFail));
    // Every download of our platform answers (an empty friends list is an answer too).
    while (!download->answered) co_await engine::WaitForNextFrame{};
    for (FloatingScoreData& row : download->rows) list.push_back(std::move(row));
  }

  if (download->playerDaily > 0 && download->playerDaily != localAllTime)
    list.push_back({personalBest + "(" + today + "): ", download->playerDaily,
                    [] { ShowPassMessage("New Daily highscore!"); }, true, true});
  if (OnComplete) OnComplete(std::move(list));
}
