/*
 * Exercises LocalGameServices, which keeps stats, achievements and leaderboards in one JSON file
 * in a given folder. Requests only queue their answers; Poll delivers them and saves what changed,
 * so a small wrapper signs in and turns request plus Poll into a plain return value. Time comes
 * from an integer each test owns and moves, which makes day boards and timestamps exact.
 * Persistence is checked by starting from a prepared file, by reading the saved one, or by opening
 * a second account on the same folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "engine/io/Json.h"
#include "engine/io/Log.h"
#include "engine/services/LocalGameServices.h"
#include "tests/engine/io/TempFolder.h"

namespace {

using engine::LeaderboardScores;
using engine::LeaderboardSpan;
using engine::LocalGameServices;
using engine::ScoreQuery;
using engine::testing::GetFile;
using engine::testing::PutFile;
using engine::testing::TempFolder;

// In milliseconds, the unit of the service's clock.
constexpr int64_t kDay = 86400000;
// 2025-06-01 12:00 UTC, a Sunday: day code 20240, daily board 0.
constexpr int64_t kSunday = 20240 * kDay + 12 * 3600000;

// An account in a test folder on a clock the test moves.
struct Account {
  // The clock is kept by pointer, so a test moves time for a live account by changing its
  // variable, which must outlive the account. SignIn takes effect only in Poll; without that call
  // each test would begin signed out.
  explicit Account(const std::string& folder, int64_t* clock)
      : services(folder, [clock] { return *clock; }) {
    services.SignIn({});
    services.Poll();
  }
  // Turns a callback request into a return value: the request stores its answer in a local and one
  // Poll delivers it. The callback refers to that local, so it must not fire after the return. A
  // missing answer fails the test and gives a default R instead of reading an empty optional. R
  // can't be deduced from a lambda, so callers name it.
  template <class R>
  R Ask(const std::function<void(std::function<void(const R&)>)>& request) {
    std::optional<R> answer;
    request([&answer](const R& r) { answer = r; });
    services.Poll();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(R{});
  }
  engine::SubmitScoreResult Submit(const std::string& board, int64_t score) {
    return Ask<engine::SubmitScoreResult>([&](auto done) { services.SubmitScore(board, score, done); });
  }
  LeaderboardScores Load(ScoreQuery q) {
    return Ask<LeaderboardScores>([&](auto done) { services.LoadScores(q, done); });
  }
  engine::AchievementResult Report(const std::string& id, double percent) {
    return Ask<engine::AchievementResult>([&](auto done) { services.ReportAchievementProgress(id, percent, done); });
  }
  LocalGameServices services;
};

// An index of -1 asks for the board of the clock's current day; 0 to 6 name a board directly.
ScoreQuery Daily(const std::string& board, int index = -1) {
  ScoreQuery q;
  q.boardId = board;
  q.span = LeaderboardSpan::Daily;
  q.dailyIndex = index;
  return q;
}

// Span, window, first rank and count stay at their defaults; tests that need a certain page set
// them afterwards.
ScoreQuery AllTime(const std::string& board) {
  ScoreQuery q;
  q.boardId = board;
  return q;
}

// --- Answers -----------------------------------------------------------------------------------------------

TEST(GameServicesAnswers, EveryAnswerComesOnALaterPollNeverInsideTheCall) {
  TempFolder dir;
  int64_t now = kSunday;
  // Built without the Account wrapper, whose constructor already polls and would hide the state
  // between the request and its answer.
  LocalGameServices account(dir.path(), [&now] { return now; });
  EXPECT_FALSE(account.IsSignedIn());

  int signIns = 0;
  account.SignIn([&](const engine::ServiceResult& r) {
    ++signIns;
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(account.IsSignedIn());
  });
  EXPECT_EQ(signIns, 0);
  EXPECT_FALSE(account.IsSignedIn());
  account.Poll();
  EXPECT_EQ(signIns, 1);

  // A request made from inside an answer waits for the next Poll.
  int submitted = 0, loaded = 0;
  // The first Poll delivers the submit answer, which queues the load; the second delivers the
  // load; the third finds nothing. That gives 1 + 1 + 1 = 3 answers with the sign-in.
  account.SubmitScore("Basic", 10, [&](const engine::SubmitScoreResult&) {
    ++submitted;
    account.LoadScores(AllTime("Basic"), [&](const LeaderboardScores&) { ++loaded; });
    EXPECT_EQ(loaded, 0);
  });
  EXPECT_EQ(submitted, 0);
  account.Poll();
  EXPECT_EQ(submitted, 1);
  EXPECT_EQ(loaded, 0);
  account.Poll();
  EXPECT_EQ(loaded, 1);
  account.Poll();
  EXPECT_EQ(signIns + submitted + loaded, 3);  // each exactly once
}

TEST(GameServicesAnswers, SignedOutRequestsAnswerWithAFailure) {
  TempFolder dir;
  int64_t now = kSunday;
  Account a(dir.path(), &now);
  // Unlike signing in, signing out takes effect at once, with no Poll.
  a.services.SignOut();
  EXPECT_FALSE(a.services.IsSignedIn());

  const auto submit = a.Submit("Basic", 100);
  EXPECT_FALSE(submit.ok);
  EXPECT_FALSE(submit.error.empty());
  EXPECT_FALSE(a.Load(AllTime("Basic")).ok);
  EXPECT_FALSE(a.Report("SPARROW", 50).ok);
  auto list = a.Ask<engine::AchievementList>([&](auto done) { a.services.LoadAchievements(done); });
  EXPECT_FALSE(list.ok);
  // SetStat has no callback, so the refusal is its return value.
  EXPECT_FALSE(a.services.SetStat("CLOUDS_RUN", 2));

  a.services.SignIn({});
  a.services.Poll();
  EXPECT_TRUE(a.Load(AllTime("Basic")).ok);
  EXPECT_EQ(a.Load(AllTime("Basic")).totalCount, 0);  // nothing was recorded while signed out
}

// --- The file ----------------------------------------------------------------------------------------------

TEST(GameServicesFile, AccountSurvivesARestart) {
  TempFolder dir;
  int64_t now = kSunday;
  {
    Account a(dir.path(), &now);
    EXPECT_TRUE(a.services.SetStat("POINTS_RUN", int32_t{48000}));
    // 12.25 is exact in binary, so the reloaded value can be compared with plain equality. It is
    // stored as a float stat, and GetIntStat on the same name must find nothing.
    EXPECT_TRUE(a.services.SetStat("speed", 12.25f));
    a.services.DefineAchievement({"PORTALS_3", 8, false});
    a.services.DefineAchievement({"SECRET", 0, true});
    EXPECT_TRUE(a.Report("CIRRUS", 100).achievement.unlocked);
    a.Report("CUMULUS", 50);
    a.Ask<engine::AchievementResult>([&](auto done) { a.services.IncrementAchievement("PORTALS_3", 3, done); });
    a.Ask<engine::AchievementResult>([&](auto done) { a.services.RevealAchievement("SECRET", done); });
    a.Submit("Basic", 1200);
    // On the next day 900 is a daily best although the all-time best stays 1200, so the two boards
    // must be stored separately.
    now += kDay;
    a.Submit("Basic", 900);
    a.Submit("Apocalypse", -40);
  }  // written by the last Poll at the latest, and by the destructor

  // One second later is still Monday, so index -1 reads the 900 and index 0 the 1200 of Sunday.
  now += 1000;
  Account b(dir.path(), &now);
  EXPECT_EQ(b.services.GetIntStat("POINTS_RUN"), 48000);
  EXPECT_EQ(b.services.GetFloatStat("speed"), 12.25f);
  EXPECT_FALSE(b.services.GetIntStat("speed").has_value());

  // SECRET is again defined as hidden, so the false expected below can only come from the stored
  // reveal. CIRRUS and CUMULUS are never defined and must come back from the file alone.
  b.services.DefineAchievement({"PORTALS_3", 8, false});
  b.services.DefineAchievement({"SECRET", 0, true});
  auto list = b.Ask<engine::AchievementList>([&](auto done) { b.services.LoadAchievements(done); });
  ASSERT_TRUE(list.ok);
  std::map<std::string, engine::AchievementState> byId;
  for (const auto& s : list.achievements) byId[s.id] = s;
  ASSERT_EQ(byId.size(), 4u);
  EXPECT_TRUE(byId["CIRRUS"].unlocked);
  // The clock reads Monday by now; Sunday's time shows that the moment of unlocking was stored.
  EXPECT_EQ(byId["CIRRUS"].unlockedTimeMs, kSunday);
  EXPECT_DOUBLE_EQ(byId["CUMULUS"].percent, 50.0);
  EXPECT_FALSE(byId["CUMULUS"].unlocked);
  EXPECT_EQ(byId["PORTALS_3"].currentSteps, 3);
  EXPECT_FALSE(byId["SECRET"].hidden);

  const auto allTime = b.Load(AllTime("Basic"));
  ASSERT_TRUE(allTime.player);
  EXPECT_EQ(allTime.player->value, 1200);
  EXPECT_EQ(allTime.player->rank, 1);
  EXPECT_EQ(b.Load(Daily("Basic")).player->value, 900);          // today's board
  EXPECT_EQ(b.Load(Daily("Basic", 0)).player->value, 1200);      // yesterday, Sunday's board
  EXPECT_EQ(b.Load(AllTime("Apocalypse")).player->value, -40);
}

TEST(GameServicesFile, WrittenOnlyWhenSomethingChangedAndAsValidJson) {
  TempFolder dir;
  int64_t now = kSunday;
  Account a(dir.path(), &now);
  EXPECT_TRUE(dir.List().empty());  // signing in changes nothing
  a.Submit("Basic", 5);
  // No further Poll is needed: the one inside Submit has already written the file.
  const std::string text = GetFile(a.services.filePath());
  std::string why;
  auto doc = engine::ParseJson(text, &why);
  ASSERT_TRUE(doc) << why;
  EXPECT_EQ((*doc)["leaderboards"]["Basic"]["allTime"][0]["score"], 5);
  // Daily scores are filed under the day code, not the board index, which repeats every seven
  // days.
  EXPECT_EQ((*doc)["leaderboards"]["Basic"]["daily"]["20240"][0]["score"], 5);
  a.Submit("Basic", 4);  // not a best: nothing to write
  EXPECT_EQ(GetFile(a.services.filePath()), text);
  EXPECT_EQ(dir.List(), std::vector<std::string>{LocalGameServices::kFileName});  // no temporary left over
}

TEST(GameServicesFile, CorruptFileIsKeptAsideAndAFreshAccountStarts) {
  // The last two are valid JSON but not objects, and count as damaged just like text that breaks
  // off in the middle.
  const std::string broken[] = {"{\"version\":1,\"stats\":{\"int\":{\"a\":", "\x00\x01garbage", "[1,2,3]", "null"};
  for (const std::string& bytes : broken) {
    TempFolder dir;
    const std::string path = dir / LocalGameServices::kFileName;
    PutFile(path, bytes);
    int64_t now = kSunday;
    engine::LogCapture capture;
    Account a(dir.path(), &now);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "is damaged")) << bytes;
    EXPECT_TRUE(capture.Contains("started a fresh account")) << bytes;

    const std::vector<std::string> names = dir.List();
    // One name only: the damaged file was renamed, and the fresh account isn't written until
    // something changes.
    ASSERT_EQ(names.size(), 1u) << bytes;
    // The stamp comes from the test's clock, 12:00:00 UTC on day 20240. Matching only the start of
    // the name leaves room for an ending.
    EXPECT_EQ(names[0].rfind(std::string(LocalGameServices::kFileName) + ".corrupt-20250601-120000", 0), 0u);
    EXPECT_EQ(GetFile(dir / names[0]), bytes);  // kept byte for byte
    EXPECT_TRUE(capture.Contains(names[0])) << "the log line says where it went";

    EXPECT_EQ(a.Load(AllTime("Basic")).totalCount, 0);
    a.Submit("Basic", 77);
    EXPECT_EQ(dir.List().size(), 2u);  // the fresh account beside the kept one
    EXPECT_EQ(GetFile(dir / names[0]), bytes);
  }
}

TEST(GameServicesFile, DamagedEntriesAreSkippedTheRestKeptAndTheOriginalKeptAside) {
  TempFolder dir;
  const std::string path = dir / LocalGameServices::kFileName;
  // Mixes readable entries with a string in place of an integer, a percent above 100, an empty
  // player id and a day key that isn't a number. Of the two all-time rows one is usable, hence the
  // total of 1 below.
  const std::string text = R"({
    "version": 1,
    "stats": {"int": {"good": 3, "bad": "three"}, "float": {"f": 1.5}},
    "achievements": {"OK": {"percent": 40.0}, "WRONG": {"percent": 400}},
    "leaderboards": {"Basic": {"allTime": [
        {"playerId": "local:someone", "name": "Someone", "score": 50, "timeMs": 1},
        {"playerId": "", "name": "x", "score": 1, "timeMs": 1}
      ], "daily": {"notaday": []}}}
  })";
  PutFile(path, text);
  int64_t now = kSunday;
  engine::LogCapture capture;
  Account a(dir.path(), &now);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "stats.int.bad"));
  EXPECT_TRUE(capture.Contains("kept what could be read"));
  EXPECT_EQ(a.services.GetIntStat("good"), 3);
  EXPECT_FALSE(a.services.GetIntStat("bad"));
  EXPECT_EQ(a.services.GetFloatStat("f"), 1.5f);
  EXPECT_EQ(a.Load(AllTime("Basic")).totalCount, 1);
  // The readable part is written back at once; the original stays beside it, untouched.
  a.services.Poll();
  const auto names = dir.List();
  ASSERT_EQ(names.size(), 2u);
  // Relies on List giving sorted names: the live file's name is the beginning of the kept one's,
  // so it comes first and the original second.
  EXPECT_EQ(GetFile(dir / names[1]), text);
  auto doc = engine::ParseJson(GetFile(path));
  ASSERT_TRUE(doc);
  EXPECT_EQ((*doc)["stats"]["int"]["good"], 3);
}

TEST(GameServicesFile, AnUnreadableFileIsLeftInPlaceAndNeverSavedOver) {
  TempFolder dir;
  const std::string path = dir / LocalGameServices::kFileName;
  const std::string text = R"({"version": 1, "stats": {"int": {"Level": 7}}})";
  PutFile(path, text);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // With the folder open to everyone, the other user could rename or replace the file. That it
  // stays put is then the service's choice and not a lack of rights.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  {
    // Root reads files whatever their mode, so the read fails only under another user. The scope
    // ends before the mode is restored and the content compared.
    engine::testing::AsUnprivilegedUser nobody;
    if (!nobody.active()) GTEST_SKIP() << "can't drop root to make a file unreadable";
    int64_t now = kSunday;
    engine::LogCapture capture;
    Account a(dir.path(), &now);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Couldn't read the game-services account"));
    // Gives the service a change it would normally save, plus one more Poll, to show that neither
    // writes over the file.
    a.Submit("Basic", 10);
    a.services.Poll();
  }
  EXPECT_EQ(dir.List(), std::vector<std::string>{LocalGameServices::kFileName});
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(GetFile(path), text);
}

TEST(GameServicesFile, AFolderWhereTheFileShouldBeIsMovedAsideAndAFreshAccountSaved) {
  TempFolder dir;
  const std::string path = dir / LocalGameServices::kFileName;
  // Writing to a path below the account file's name creates a folder of that name.
  PutFile(path + "/inside", "x");
  int64_t now = kSunday;
  engine::LogCapture capture;
  Account a(dir.path(), &now);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "a folder, not a file"));
  a.Submit("Basic", 10);
  a.services.Poll();
  const std::vector<std::string> names = dir.List();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], LocalGameServices::kFileName);
  EXPECT_EQ(GetFile(dir / names[1] + "/inside"), "x");  // the folder kept whole under its new name
  auto doc = engine::ParseJson(GetFile(path));
  ASSERT_TRUE(doc);
  // Moving the folder away is worth a warning only, and the save that follows must succeed.
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

TEST(GameServicesFile, UnwritableFolderIsReportedAndProgressStaysInMemory) {
  TempFolder dir;
  int64_t now = kSunday;
  const std::string blocked = dir / "blocked";
  PutFile(blocked, "a file where the folder should be");
  engine::LogCapture capture;
  Account a(blocked, &now);
  // The answer is ok although the save failed: the score counts in memory, and the failure shows
  // up only in the log.
  const auto r = a.Submit("Basic", 10);
  EXPECT_TRUE(r.ok);
  EXPECT_GE(capture.Count(engine::LogLevel::Error), 1u);
  EXPECT_EQ(a.Load(AllTime("Basic")).player->value, 10);
  // Counted after the first failures. The clock stands still during the 50 polls, so none of them
  // may add a line.
  const size_t errors = capture.Count(engine::LogLevel::Error);
  for (int i = 0; i < 50; ++i) a.services.Poll();
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), errors);  // no line per frame while it keeps failing
}

// --- Leaderboards ------------------------------------------------------------------------------------------

TEST(GameServicesLeaderboards, DailyBoardIndexFollowsTheUtcDay) {
  struct Case {
    int64_t day;
    int index;
  };
  // The index is (day + 4) modulo 7, with Sunday as 0. Day 0 was a Thursday and gives 4; day 20240
  // gives 20244 = 7 * 2892, so 0; day -1 gives 3.
  const Case cases[] = {{0, 4}, {1, 5}, {2, 6}, {3, 0}, {4, 1}, {9, 6}, {10, 0}, {20240, 0}, {-1, 3}, {-4, 0}};
  for (const Case& c : cases) EXPECT_EQ(LocalGameServices::DailyIndexForDay(c.day), c.index) << c.day;
  EXPECT_EQ(LocalGameServices::DayCode(3 * kDay), 3);
  // The last millisecond of day 3 still belongs to it.
  EXPECT_EQ(LocalGameServices::DayCode(4 * kDay - 1), 3);
  // Days are rounded down, not toward zero: one millisecond before 1970 is day -1, where plain
  // integer division would give 0.
  EXPECT_EQ(LocalGameServices::DayCode(-1), -1);
}

TEST(GameServicesLeaderboards, SevenDailyBoardsAreTheLastSevenDays) {
  TempFolder dir;
  int64_t now = 3 * kDay;  // 1970-01-04 00:00, board 0
  Account a(dir.path(), &now);
  // Covers days 3 to 9, each with a score of its own, so a value read back tells which day it came
  // from. The loop leaves the clock on day 10, hence the step back after it.
  for (int d = 0; d < 7; ++d) {
    const auto r = a.Submit("Basic", 100 + d);
    EXPECT_EQ(r.dayCode, 3 + d);
    EXPECT_TRUE(r.newDailyBest);
    now += kDay;
  }
  now -= kDay;  // the seventh day, 1970-01-10, board 6
  // Day 9 is board 6, so boards 0 to 5 are the six days before it and index maps to day 3 + index.
  for (int index = 0; index < 7; ++index) {
    const auto page = a.Load(Daily("Basic", index));
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(page.dailyIndex, index);
    EXPECT_EQ(page.dayCode, 3 + index);
    ASSERT_EQ(page.scores.size(), 1u) << index;
    EXPECT_EQ(page.scores[0].value, 100 + index);
  }
  EXPECT_EQ(a.Load(Daily("Basic")).dayCode, 9);  // today's board

  // A week on, board 0 is the new day's and last week's scores are gone from it.
  now += kDay;
  const auto fresh = a.Load(Daily("Basic", 0));
  EXPECT_EQ(fresh.dayCode, 10);
  EXPECT_TRUE(fresh.scores.empty());
  EXPECT_FALSE(fresh.player.has_value());
  const auto r = a.Submit("Basic", 5);
  EXPECT_TRUE(r.newDailyBest);   // a low score is still the day's first
  EXPECT_FALSE(r.newAllTimeBest);
  EXPECT_EQ(a.Load(Daily("Basic", 0)).player->value, 5);
  EXPECT_EQ(a.Load(AllTime("Basic")).player->value, 106);

  // Indices outside -1 to 6 are refused, not wrapped around: 7 doesn't become 0.
  EXPECT_FALSE(a.Load(Daily("Basic", 7)).ok);
  EXPECT_FALSE(a.Load(Daily("Basic", -2)).ok);
}

TEST(GameServicesLeaderboards, OnlyABetterScoreReplacesTheBest) {
  TempFolder dir;
  int64_t now = kSunday;
  Account a(dir.path(), &now);
  auto r = a.Submit("Basic", 1000);
  EXPECT_TRUE(r.newAllTimeBest && r.newDailyBest);
  EXPECT_EQ(r.allTimeRank, 1);
  // An equal score is no improvement, so neither board reports a new best.
  r = a.Submit("Basic", 1000);
  EXPECT_FALSE(r.newAllTimeBest || r.newDailyBest);
  // Moving the clock tells the two scores apart: the time stored below has to be that of the 1200,
  // not of the first 1000.
  now += 1000;
  r = a.Submit("Basic", 1200);
  EXPECT_TRUE(r.newAllTimeBest);
  const auto page = a.Load(AllTime("Basic"));
  EXPECT_EQ(page.totalCount, 1);  // one entry per player
  EXPECT_EQ(page.player->value, 1200);
  EXPECT_EQ(page.player->timeMs, kSunday + 1000);
  EXPECT_EQ(page.player->playerId, a.services.playerId());
  EXPECT_EQ(page.player->playerName, a.services.playerName());
}

TEST(GameServicesLeaderboards, RanksAndWindowsOverABoardOfManyPlayers) {
  TempFolder dir;
  // Scores 100, 90, ..., 10 by ten other players on this machine's board, one tie at 50.
  std::string entries;
  for (int i = 0; i < 10; ++i) {
    // The player at index 6 gets 50 instead of 40 and ties with index 5. The board reads 100, 90,
    // 80, 70, 60, 50, 50, 30, 20, 10, and timeMs, equal to the index, tells the tied two apart.
    const int score = i == 6 ? 50 : 100 - 10 * i;
    entries += std::string(i ? "," : "") + R"({"playerId":"local:p)" + std::to_string(i) + R"(","name":"P)" +
               std::to_string(i) + R"(","score":)" + std::to_string(score) + R"(,"timeMs":)" + std::to_string(i) + "}";
  }
  // Only an all-time board is given; the file loads without its other sections.
  PutFile(dir / LocalGameServices::kFileName, R"({"leaderboards":{"Basic":{"allTime":[)" + entries + "]}}}");
  int64_t now = kSunday;
  Account a(dir.path(), &now);
  const auto r = a.Submit("Basic", 55);
  EXPECT_EQ(r.allTimeRank, 6);  // after 100, 90, 80, 70, 60
  // The prepared file has no daily scores, so the player is alone on today's board.
  EXPECT_EQ(r.dailyRank, 1);

  auto ranksOf = [](const LeaderboardScores& page) {
    std::vector<int> ranks;
    for (const auto& s : page.scores) ranks.push_back(s.rank);
    return ranks;
  };
  ScoreQuery q = AllTime("Basic");
  // Ranks count from 1, so this is the top of the board.
  q.firstRank = 1;
  q.count = 3;
  auto page = a.Load(q);
  EXPECT_EQ(page.totalCount, 11);
  EXPECT_EQ(ranksOf(page), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(page.scores[0].playerName, "P0");
  EXPECT_EQ(page.player->rank, 6);

  // Tied players share a rank and the next one skips ahead: places 6 to 9 hold 55, 50, 50 and 30,
  // with ranks 6, 7, 7 and 9.
  q.firstRank = 6;
  q.count = 4;
  page = a.Load(q);
  // 55 (us), then 50 and 50 sharing rank 7 (the earlier one first), then 40.
  EXPECT_EQ(ranksOf(page), (std::vector<int>{6, 7, 7, 9}));
  EXPECT_EQ(page.scores[0].playerId, a.services.playerId());
  EXPECT_EQ(page.scores[1].playerName, "P5");

  q.firstRank = 50;  // past the end
  EXPECT_TRUE(a.Load(q).scores.empty());

  // The player holds place 6, so five rows centred there are places 4 to 8: 70, 60, 55, 50, 50.
  // The firstRank of 50 left from the last query has no effect in this window.
  q.window = ScoreQuery::Window::AroundPlayer;
  q.count = 5;
  EXPECT_EQ(ranksOf(a.Load(q)), (std::vector<int>{4, 5, 6, 7, 7}));
  // The count is still 5, yet this window gives a single row.
  q.window = ScoreQuery::Window::PlayerOnly;
  page = a.Load(q);
  ASSERT_EQ(page.scores.size(), 1u);
  EXPECT_EQ(page.scores[0].value, 55);

  // A board without the player: around-the-player shows the top, player-only nothing.
  ScoreQuery other = AllTime("Labyrinth");
  other.window = ScoreQuery::Window::PlayerOnly;
  page = a.Load(other);
  // A board nobody has submitted to is empty, not an error.
  EXPECT_TRUE(page.ok);
  EXPECT_TRUE(page.scores.empty());
  EXPECT_FALSE(page.player);
}

// --- Achievements ------------------------------------------------------------------------------------------

TEST(GameServicesAchievements, ProgressClampsNeverGoesBackAndUnlocksAtFull) {
  TempFolder dir;
  int64_t now = kSunday;
  Account a(dir.path(), &now);
  struct Step {
    double report;
    double percent;
    bool unlocked;
  };
  // The rows run on one achievement, each starting from the state the last one left. 10 and -5 are
  // below 66.66667 and change nothing, 150 is cut to 100 and unlocks, and 0 can't undo that.
  const Step steps[] = {{66.66667, 66.66667, false}, {10, 66.66667, false}, {-5, 66.66667, false},
                        {150, 100, true},            {0, 100, true}};
  // newlyUnlocked marks the change, not the state: true for the 150 row, false again for the row
  // after it.
  bool first = true;
  for (const Step& s : steps) {
    const auto r = a.Report("CUMULONIMBUS", s.report);
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.achievement.percent, s.percent) << s.report;
    EXPECT_EQ(r.achievement.unlocked, s.unlocked) << s.report;
    EXPECT_EQ(r.newlyUnlocked, s.unlocked && first) << s.report;
    if (s.unlocked) first = false;
  }
  // NaN compares false with everything, so clamping can't be relied on to catch it. It is refused,
  // while an out-of-range number such as -5 was accepted.
  EXPECT_FALSE(a.Report("X", std::nan("")).ok);
  EXPECT_FALSE(a.Report("", 10).ok);
}

TEST(GameServicesAchievements, StepsHiddenAndRevealed) {
  TempFolder dir;
  int64_t now = kSunday;
  Account a(dir.path(), &now);
  a.services.DefineAchievement({"TRIS_25", 3, false});
  a.services.DefineAchievement({"HIDDEN", 0, true});
  auto inc = [&](const std::string& id, int n) {
    return a.Ask<engine::AchievementResult>([&](auto done) { a.services.IncrementAchievement(id, n, done); });
  };
  auto r = a.Report("TRIS_25", 66.66667);  // two of three steps
  EXPECT_EQ(r.achievement.currentSteps, 2);
  // 2 + 5 would be 7; the count stops at the 3 defined steps, and reaching them unlocks the
  // achievement.
  r = inc("TRIS_25", 5);
  EXPECT_EQ(r.achievement.currentSteps, 3);
  EXPECT_TRUE(r.newlyUnlocked);
  EXPECT_FALSE(inc("PLAIN", 1).ok);  // no steps defined
  // A negative step count is an error here, unlike a negative percentage, which is accepted and
  // ignored.
  EXPECT_FALSE(inc("TRIS_25", -1).ok);

  auto list = a.Ask<engine::AchievementList>([&](auto done) { a.services.LoadAchievements(done); });
  // Captures the list by reference, so the second call below looks at the reloaded list.
  auto hidden = [&list] {
    for (const auto& s : list.achievements)
      if (s.id == "HIDDEN") return s.hidden;
    return false;
  };
  EXPECT_TRUE(hidden());
  a.Ask<engine::AchievementResult>([&](auto done) { a.services.UnlockAchievement("HIDDEN", done); });
  list = a.Ask<engine::AchievementList>([&](auto done) { a.services.LoadAchievements(done); });
  EXPECT_FALSE(hidden());  // unlocking shows it
  EXPECT_EQ(list.achievements.front().id, "TRIS_25");  // definition order
}

// --- The player --------------------------------------------------------------------------------------------

TEST(GameServicesPlayer, NameFromSettingElseLoginName) {
  TempFolder dir;
  int64_t now = kSunday;
  // A value inherited from the environment would replace the login name this first account is
  // meant to fall back on.
  unsetenv("SUNWARD_PLAYER_NAME");
  {
    Account a(dir.path(), &now);
    EXPECT_FALSE(a.services.playerName().empty());
    EXPECT_EQ(a.services.playerId().rfind("local:", 0), 0u);
    a.Submit("Basic", 10);
    // Outer spaces are trimmed and the tab is dropped without a space in its place. An ordinary
    // inner space stays, as "Sky Runner" shows below.
    a.services.SetPlayerNameSetting("  Ace\tPilot  ");
    EXPECT_EQ(a.services.playerName(), "AcePilot");
    // The player's own rows carry the new name.
    EXPECT_EQ(a.Load(AllTime("Basic")).player->playerName, "AcePilot");
  }
  setenv("SUNWARD_PLAYER_NAME", "Sky Runner", 1);
  // Same folder, so the row saved while the name was AcePilot is still found as the player's own
  // and shown under the new name: rows belong to a player id, not to a name.
  Account b(dir.path(), &now);
  EXPECT_EQ(b.services.playerName(), "Sky Runner");
  EXPECT_EQ(b.Load(AllTime("Basic")).player->playerName, "Sky Runner");
  // Long names are cut to 64 characters.
  b.services.SetPlayerNameSetting(std::string(200, 'n'));
  EXPECT_EQ(b.services.playerName().size(), 64u);
  // The environment belongs to the whole process, so the setting would carry over into tests that
  // run later.
  unsetenv("SUNWARD_PLAYER_NAME");
}

}  // namespace
