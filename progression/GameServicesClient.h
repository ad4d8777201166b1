// The game-services client as GooglePlayPlatform uses it: sign-in of the local user, achievement progress,
// score reports and leaderboard queries, the client's own leaderboard display and saved games. Every
// request answers through its callback, once, on a later Poll (never from inside the call); the platform
// polls the client once per frame.
//
// LocalGameServicesClient puts our local account (engine/services) behind it; tests put in clients that
// answer late, fail, or never answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GameServicesClient {
public:
  // The status of a saved-game request, reported in messages by its name.
  static constexpr const char* kSuccess = "Success";

  struct Score {
    int32_t rank = 0;
    int64_t value = 0;
    std::string userId;
    std::string userName;
  };
  enum class TimeScope { AllTime, Today };
  struct ScoreQuery {
    std::string boardId;
    TimeScope timeScope = TimeScope::AllTime;
    // Today's board when -1; otherwise which of the kept daily boards (0 to 6).
    int32_t dailyIndex = -1;
    // Only these users' scores; everyone when empty.
    std::vector<std::string> userFilter;
    int32_t firstRank = 1;
    int32_t count = 25;
  };
  struct ScoreQueryResult {
    bool ok = false;
    std::vector<Score> scores;
    std::optional<Score> localUserScore;
  };
  struct SavedGame {
    std::string name;
  };

  virtual ~GameServicesClient() = default;

  // Delivers the answers that are due.
  virtual void Poll() = 0;

  // Configures the client (saved games on, debug logging on) and makes it the active social platform.
  virtual void Activate() = 0;
  virtual bool IsAuthenticated() const = 0;
  virtual void Authenticate(std::function<void(bool success)> done) = 0;
  virtual void SignOut() = 0;
  virtual std::string LocalUserId() const = 0;
  virtual std::string LocalUserName() const = 0;

  // percent 0 to 100.
  virtual void ReportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done) = 0;

  virtual void ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) = 0;
  virtual void LoadScores(const ScoreQuery& query, std::function<void(const ScoreQueryResult&)> done) = 0;
  // The board the client's own display opens on.
  virtual void SetDefaultLeaderboardForUI(const std::string& boardId) = 0;
  // Opens the client's own leaderboard display; false when it has none or refuses.
  virtual bool ShowLeaderboardUI() = 0;

  // Opens a saved game by name, resolving conflicts itself and keeping the unmerged copy.
  virtual void OpenSavedGame(const std::string& name, std::function<void(std::string status, SavedGame)> done) = 0;
  virtual void ReadSavedGame(const SavedGame& game,
                             std::function<void(std::string status, std::string bytes)> done) = 0;
  // Replaces the saved game's bytes, with a description and, when given, a PNG cover picture.
  virtual void CommitSavedGame(const SavedGame& game, const std::string& bytes, const std::string& description,
                               const std::optional<std::vector<uint8_t>>& coverPng,
                               std::function<void(std::string status, SavedGame)> done) = 0;
};
