// The local game-services account: what a phone's game-services client would be, kept on this machine.
// The player is signed in at once as the local user; statistics, achievements and leaderboards (an
// all-time board and seven daily boards per board id) live in one JSON file in the data folder, replaced
// atomically whenever something changed. There is no friends list and no cloud storage.
//
// Every request answers through its callback on a later Poll (never from inside the call), so code that
// waits for an answer always gets one. Poll once per frame.
//
//   engine::LocalGameServices account;                // the data folder's "GameServices.json"
//   account.SignIn([](const engine::ServiceResult& r) { ... });
//   account.SubmitScore("Basic", 1200, [](const engine::SubmitScoreResult& r) { ... r.dailyRank ... });
//   engine::ScoreQuery q{.boardId = "Basic", .span = engine::LeaderboardSpan::Daily};
//   account.LoadScores(q, [](const engine::LeaderboardScores& page) { for (auto& s : page.scores) ... });
//   account.Poll();                                    // once per frame: answers, then the file
//
// Daily boards follow the UTC day: day code d = whole days since 1970-01-01, board index (d - 3) mod 7
// (0 on Sundays). The seven daily boards are the last seven days, one per index; a board older than that
// is gone. Ranks count from 1, highest score first; equal scores share a rank (the earlier one is listed
// first).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/OrderedMap.h"

namespace engine {

struct ServiceResult {
  bool ok = false;
  std::string error;  // why not, when !ok
};

// --- Achievements -----------------------------------------------------------------------------------------
struct AchievementDefinition {
  std::string id;
  int totalSteps = 0;  // > 0 for an incremental achievement
  bool hidden = false;  // not shown until revealed or unlocked
};

struct AchievementState {
  std::string id;
  double percent = 0;  // 0 to 100; never goes down
  int currentSteps = 0;
  int totalSteps = 0;
  bool unlocked = false;
  bool hidden = false;  // defined hidden and neither revealed nor unlocked yet
  int64_t unlockedTimeMs = 0;
};

struct AchievementResult : ServiceResult {
  AchievementState achievement;
  bool newlyUnlocked = false;
};

struct AchievementList : ServiceResult {
  std::vector<AchievementState> achievements;
};

// --- Leaderboards -----------------------------------------------------------------------------------------
enum class LeaderboardSpan { AllTime, Daily };

struct LeaderboardScore {
  int rank = 0;
  std::string playerId;
  std::string playerName;
  int64_t value = 0;
  int64_t timeMs = 0;  // when it was scored (UTC milliseconds)
};

struct ScoreQuery {
  enum class Window { Top, AroundPlayer, PlayerOnly };
  std::string boardId;
  LeaderboardSpan span = LeaderboardSpan::AllTime;
  int dailyIndex = -1;  // Daily: which of the seven boards, 0 to 6; -1 for today's
  Window window = Window::Top;
  int firstRank = 1;  // Top: the first place listed
  int count = 25;     // Top and AroundPlayer: how many places at most
};

struct LeaderboardScores : ServiceResult {
  std::string boardId;
  LeaderboardSpan span = LeaderboardSpan::AllTime;
  int dailyIndex = -1;   // Daily: the board answered
  int64_t dayCode = -1;  // Daily: the day that board holds
  std::vector<LeaderboardScore> scores;
  std::optional<LeaderboardScore> player;  // the local player's entry, whatever the window
  int totalCount = 0;                      // entries on the board
};

struct SubmitScoreResult : ServiceResult {
  bool newAllTimeBest = false;
  bool newDailyBest = false;
  int allTimeRank = 0;  // the player's places after the submission
  int dailyRank = 0;
  int64_t dayCode = -1;
};

class LocalGameServices {
public:
  static constexpr const char* kFileName = "GameServices.json";
  static constexpr int kDailyBoardCount = 7;
  // Milliseconds since 1970-01-01 00:00 UTC. Tests set their own clock.
  using Clock = std::function<int64_t()>;

  // Reads the account file in folder (the persistent data folder when empty). A file that cannot be read
  // as an account is renamed aside, with a log line, and a fresh account starts.
  explicit LocalGameServices(std::string folder = "", Clock clock = {});
  // Writes what changed; answers still queued are dropped.
  ~LocalGameServices();
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  // Delivers the answers queued before this call (answers queued by those callbacks wait for the next
  // Poll), then writes the file if anything changed.
  void Poll();
  // Writes now if anything changed; false if the file could not be written.
  bool Save();
  const std::string& filePath() const { return mPath; }

  // --- Sign-in and the player ---------------------------------------------------------------------------
  // Signs in as the local player; signed in from the moment the answer is delivered.
  void SignIn(std::function<void(const ServiceResult&)> done);
  void SignOut();
  bool IsSignedIn() const { return mSignedIn; }
  // Stable for this login: "local:" + the login name.
  const std::string& playerId() const { return mPlayerId; }
  // The setting if one is given (SetPlayerNameSetting, else SUNWARD_PLAYER_NAME), else the login name.
  const std::string& playerName() const { return mPlayerName; }
  void SetPlayerNameSetting(std::string name);

  // --- Statistics (refused while signed out) ------------------------------------------------------------
  bool SetStat(std::string_view id, int32_t value);
  bool SetStat(std::string_view id, float value);  // finite values only
  std::optional<int32_t> GetIntStat(std::string_view id) const;
  std::optional<float> GetFloatStat(std::string_view id) const;

  // --- Achievements -------------------------------------------------------------------------------------
  // Configuration, not progress: gives an achievement steps or hides it. An id never defined is created
  // on its first report as a plain, visible achievement.
  void DefineAchievement(AchievementDefinition definition);
  // percent 0 to 100 (clamped); progress never goes back, and 100 unlocks. An incremental achievement
  // takes it as "at least this share of the steps".
  void ReportAchievementProgress(std::string_view id, double percent,
                                 std::function<void(const AchievementResult&)> done = {});
  void UnlockAchievement(std::string_view id, std::function<void(const AchievementResult&)> done = {});
  void IncrementAchievement(std::string_view id, int steps, std::function<void(const AchievementResult&)> done = {});
  void RevealAchievement(std::string_view id, std::function<void(const AchievementResult&)> done = {});
  void LoadAchievements(std::function<void(const AchievementList&)> done);

  // --- Leaderboards -------------------------------------------------------------------------------------
  // Keeps the player's best on the all-time board and on today's daily board.
  void SubmitScore(std::string_view boardId, int64_t score, std::function<void(const SubmitScoreResult&)> done);
  void LoadScores(ScoreQuery query, std::function<void(const LeaderboardScores&)> done);

  // --- The day ------------------------------------------------------------------------------------------
  static int64_t DayCode(int64_t utcMs);
  static int DailyIndexForDay(int64_t dayCode);
  int64_t NowMs() const;
  int64_t Today() const { return DayCode(NowMs()); }

private:
  struct Entry {
    std::string playerId;
    std::string playerName;
    int64_t value = 0;
    int64_t timeMs = 0;
  };
  using Board = std::vector<Entry>;  // kept sorted, best first
  struct BoardSet {
    Board allTime;
    std::map<int64_t, Board> daily;  // by day code; only the last seven days are kept
  };
  struct AchievementRecord {
    AchievementDefinition definition;
    double percent = 0;
    int steps = 0;
    bool unlocked = false;
    bool revealed = false;
    int64_t unlockedTimeMs = 0;
  };

  void Load();
  void KeepAside(const std::string& why);
  void Answer(std::function<void()> answer) { mQueue.push_back(std::move(answer)); }
  void Changed() { mDirty = true; }
  AchievementRecord& Achievement(std::string_view id);
  AchievementState StateOf(const AchievementRecord& r) const;
  void ChangeAchievement(std::string_view id, std::function<void(const AchievementResult&)> done,
                         const std::function<bool(AchievementRecord&, std::string&)>& change);
  void PruneDaily(BoardSet& set) const;
  static bool Place(Board& board, const Entry& entry);
  static std::vector<int> Ranks(const Board& board);
  void RenameOwnEntries();

  std::string mPath;
  Clock mClock;
  std::vector<std::function<void()>> mQueue;
  bool mDirty = false;
  bool mWritable = true;  // false when writing would destroy a file we could not read
  int mRetryPolls = 0;    // after a failed write, polls to skip before trying again
  bool mSignedIn = false;
  std::string mPlayerId;
  std::string mLoginName;
  std::string mPlayerName;
  std::string mNameSetting;

  OrderedMap<int32_t> mIntStats;
  OrderedMap<float> mFloatStats;
  std::vector<AchievementRecord> mAchievements;  // definition order, then first use
  std::map<std::string, BoardSet, std::less<>> mBoards;
};

}  // namespace engine
