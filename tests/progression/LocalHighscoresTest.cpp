// [Progression][Highscores] The local all-time and daily bests of each mode, the day they belong to, the
// start-up sync with the leaderboards, the scores shown along a run and the leaderboard gates.
#include <gtest/gtest.h>

#include <chrono>

#include "PlatformFixture.h"
#include "core/GameSeams.h"
#include "core/StringManager.h"
#include "engine/io/File.h"
#include "engine/scene/Messages.h"
#include "progression/SaveKeys.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"
#include "world/LocalWorldData.h"

using engine::LogCapture;
using engine::LogLevel;

namespace progression_test {
namespace {

// Drives the game controller, the save store and the platform facade against clients whose answers
// each test scripts. Most tests prepare a platform, write save keys, then call the code directly
// or run its coroutine frame by frame and read the keys back. currentMasterWorldInfo selects whose
// bests a run touches, and serverInfo supplies the day that daily bests are measured against, so a
// test that needs a day calls Today() before recording. The Highscores fixture covers recording,
// syncing and the leaderboard view, while InWorld adds loaded strings for the marker texts.
std::shared_ptr<LocalWorldData> BuiltIn(const char* file, bool leaderboards) {
  return std::make_shared<LocalWorldData>(file, "", file, GameState::BUILTIN_WORLD_DIR, true, true, leaderboards,
                                          ItemID{}, false);
}

// A client whose leaderboard answers the test writes: rows for every query, or a failure.
class BoardClient : public ScriptedClient {
public:
  // Handed back for every query whatever it asks for, so a test has to list the player's own row
  // among the friends' if it wants both.
  std::vector<Score> board;
  bool failLoads = false;
  // The request is logged before the answer, so failed loads are counted too. The callback runs
  // inside this call, with no frame in between.
  void LoadScores(const ScoreQuery& q, std::function<void(const ScoreQueryResult&)> done) override {
    requests.push_back("LoadScores " + q.boardId);
    ScoreQueryResult r{!failLoads, failLoads ? std::vector<Score>{} : board, std::nullopt};
    done(r);
  }
};

// A platform whose score downloads hand over rows the test writes, as text.
class TextRowsPlatform : public GooglePlayPlatform {
  ENGINE_COMPONENT(TextRowsPlatform)
  std::vector<ListRow> rows;
  // Type, range and filter are ignored, and the rows arrive inside the call. The failure callback
  // is left unnamed because this platform never fails a download.
  void DownloadScores(WorldInfoPtr, LeaderboardType, int32_t, int32_t, LeaderboardFilter, RowsCallback OnComplete,
                      ReasonCallback) override {
    if (OnComplete) OnComplete(rows);
  }
};
// Runs during static initialisation, so the subclass is linked to GooglePlayPlatform's messages
// before any test starts a platform. The returned true only gives the constant something to hold.
const bool kTextRowsMessages = [] {
  engine::Messages::Inherit<TextRowsPlatform, GooglePlayPlatform>();
  return true;
}();

// Both parameters are taken by value because the coroutine outlives the call that made it. If
// Run() gives up first, the flag is still owned here and the late write lands in live memory.
engine::Routine MarkWhenDone(engine::Routine routine, std::shared_ptr<bool> done) {
  co_await std::move(routine);
  *done = true;
}

class Highscores : public PlatformTest {
protected:
  // The base set-up comes first because it provides mGame. The list holds no Apocalypse or
  // Labyrinth world, so the sync tests have only Basic to ask a board about, and SharedEvents
  // stands for a world that has leaderboards but no local best.
  void SetUp() override {
    PlatformTest::SetUp();
    mBasic = BuiltIn("Basic", true);
    mGame->mAllGameTypes = {mBasic, BuiltIn("SharedEvents", true), BuiltIn("Credits", false)};
    mGame->currentMasterWorldInfo = mBasic;
  }
  // Runs for every test of both fixtures, though only InWorld loads strings itself.
  void TearDown() override {
    StringManager::Unload();
    PlatformTest::TearDown();
  }

  // Publishes the day of mNow to the game. Moving mNow alone changes nothing until this is called
  // again.
  void Today() { mGame->serverInfo = GooglePlayPlatform::MakeServerInfo(mNow); }
  // Computed from mNow afresh, so it works even where the game has not been told the day.
  int64_t TodayCode() const { return GooglePlayPlatform::MakeServerInfo(mNow)->dateCode; }

  // Runs a routine on the game controller until it ends; false if it had not after `frames` frames.
  bool Run(engine::Routine routine, int frames = 600) {
    auto done = std::make_shared<bool>(false);
    mGame->StartRoutine(MarkWhenDone(std::move(routine), done));
    // The flag is checked before each frame, so a routine that finishes inside StartRoutine costs
    // no frames at all.
    for (int i = 0; i < frames && !*done; ++i) Frames(1);
    return *done;
  }

  // The local account with the player's scores on the Basic board: all-time, and today's.
  void BoardWithScores(std::vector<int64_t> scores) {
    // Made without a scripted client, which selects the local account.
    MakePlatform();
    LogCapture quiet;
    StartPlatform();
    // Scores go in one after another, each submission finished before the next. The ASSERT returns
    // from this helper only, so the calling test still carries on after a failure here.
    for (int64_t s : scores) ASSERT_TRUE(Run(Platform::SubmitScore(mBasic, s, nullptr, nullptr, nullptr)));
    Frames(2);
  }

  // The same object is in mAllGameTypes and is the current world, so the sync and the recording
  // code see one Basic world.
  std::shared_ptr<LocalWorldData> mBasic;
};

// --- Recording a run's best

TEST_F(Highscores, ARunRecordsTheAllTimeAndDailyBestsOfItsWorld) {
  auto client = std::make_shared<ScriptedClient>();
  MakePlatform(client);
  StartPlatform();
  Today();
  SaveGame::SetLong(SaveKeys::BasicHighscore, 1000);
  // Dating the stored 700 to today makes it count, so 1200 has to beat both 1000 and 700.
  SaveGame::SetLong(SaveKeys::DailyScoreDateCode, TodayCode());
  SaveGame::SetLong(SaveKeys::BasicDailyHighscore, 700);

  LogCapture quiet;
  EXPECT_TRUE(Player::SetHighscoreIfNecessary(nullptr, 1200));
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, 0), 1200);
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicDailyHighscore, 0), 1200);
  // "POINTS_RUN" carries the score to its achievements: 1200 of the first one's 100000.
  ASSERT_FALSE(client->reports.empty());
  EXPECT_EQ(client->reports[0], (std::pair<std::string, float>{"achievement_bishop", 1.2f}));
  EXPECT_TRUE(SaveGame::GetString(SaveKeys::DailyScoreDateTime, "").value_or("").size() > 0);

  // A lesser run is no new best and lowers nothing.
  client->reports.clear();
  // 900 is below both bests of 1200, so neither key may move.
  EXPECT_FALSE(Player::SetHighscoreIfNecessary(nullptr, 900));
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, 0), 1200);
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicDailyHighscore, 0), 1200);

  // Beyond 32 bits: stored whole, reported as the largest statistic there is (not wrapped round to a
  // negative one, which would report no progress at all).
  for (int64_t big : {int64_t{3000000000}, int64_t{5000000000}}) {
    // Cut to 32 bits, 3000000000 would become -1294967296 and 5000000000 would become 705032704,
    // so the pair covers a wrap to a negative and one to a smaller positive number. They rise
    // because each has to beat the best stored before it.
    client->reports.clear();
    EXPECT_TRUE(Player::SetHighscoreIfNecessary(nullptr, big));
    EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, 0), big);
    for (const auto& [id, percent] : client->reports) EXPECT_EQ(percent, 100.0f) << id;
  }
}

TEST_F(Highscores, RunsInWorldsWithoutBoardsRecordNothing) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  Today();
  auto userWorld = std::make_shared<WorldInfo>();
  // Shares its name and leaderboard flag with the built-in Basic world and differs in its folder,
  // so a check by name alone would let a user's world overwrite the Basic best.
  userWorld->localFile.name = "Basic";
  userWorld->localFile.folder = "/home/pilot/VelkoraWorlds";
  userWorld->hasLeaderboards = true;
  const std::shared_ptr<WorldInfo> worlds[] = {BuiltIn("Credits", false), BuiltIn("SharedEvents", true), userWorld,
                                               nullptr};
  // Four ways to be refused: no leaderboards, leaderboards without a local best, a world outside
  // the built-in folder, and no world at all.
  for (const auto& world : worlds) {
    mGame->currentMasterWorldInfo = world;
    EXPECT_FALSE(Player::SetHighscoreIfNecessary(nullptr, 1200));
    EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, 0), 0);
    EXPECT_FALSE(SaveGame::GetString(SaveKeys::DailyScoreDateTime, "").value_or("").size() > 0);
  }
  std::string allTime, daily;
  EXPECT_FALSE(GameState::GetSaveKeysForLevel(userWorld, allTime, daily));
  // Labyrinth is not in mAllGameTypes, yet it gets its keys: the world passed in decides, and the
  // keys are its name followed by "Highscore" and "DailyHighscore".
  EXPECT_TRUE(GameState::GetSaveKeysForLevel(BuiltIn("Labyrinth", true), allTime, daily));
  EXPECT_EQ(allTime, "LabyrinthHighscore");
  EXPECT_EQ(daily, "LabyrinthDailyHighscore");

  mGame->currentMasterWorldInfo = BuiltIn("Credits", false);
  EXPECT_FALSE(mGame->ShouldSubmitHighscore());
  mGame->currentMasterWorldInfo = mBasic;
  EXPECT_TRUE(mGame->ShouldSubmitHighscore());
  mGame->currentMasterWorldInfo = nullptr;
  EXPECT_FALSE(mGame->ShouldSubmitHighscore());
}

// --- The day of the daily best

TEST_F(Highscores, YesterdaysDailyBestIsNoBestToday) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  Today();
  SaveGame::SetLong(SaveKeys::BasicHighscore, 2000);
  SaveGame::SetLong(SaveKeys::BasicDailyHighscore, 900);
  // One day back is enough to make the stored 900 stale.
  SaveGame::SetLong(SaveKeys::DailyScoreDateCode, TodayCode() - 1);

  int64_t daily = -1, allTime = -1;
  // The outputs start at -1, so the 0 read for the daily best was written by the call and not left
  // over.
  EXPECT_TRUE(SaveGame::GetLocalScoresForLevel(std::string("Basic"), daily, allTime));
  EXPECT_EQ(daily, 0);
  EXPECT_EQ(allTime, 2000);

  LogCapture quiet;
  // The result speaks for the all-time best only: 300 is under 2000, so it is false even though
  // 300 becomes the daily best. The stale 900 must not take part, or 300 would lose to it.
  EXPECT_FALSE(Player::SetHighscoreIfNecessary(nullptr, 300));
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicDailyHighscore, 0), 300) << "the new day starts from this run";
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::DailyScoreDateCode, 0), TodayCode());
  EXPECT_TRUE(SaveGame::GetLocalScoresForLevel(std::string("Basic"), daily, allTime));
  EXPECT_EQ(daily, 300);

  // The day moves on again: the best of the day before no longer counts.
  mNow += std::chrono::hours(24);
  Today();
  // Dirty means that the stored day and the server's day differ. The 300 recorded above now
  // belongs to the day before, so it reads as 0.
  EXPECT_TRUE(SaveGame::DailyHighscoreIsDirty());
  EXPECT_TRUE(SaveGame::GetLocalScoresForLevel(std::string("Basic"), daily, allTime));
  EXPECT_EQ(daily, 0);
}

TEST_F(Highscores, BeforeTheServerDayIsKnownTheDailyBestReadsZeroAndKeepsItsDay) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  // Today() is not called in this test, so the game has no server day to compare 1234 with.
  SaveGame::SetLong(SaveKeys::BasicDailyHighscore, 900);
  SaveGame::SetLong(SaveKeys::DailyScoreDateCode, 1234);
  int64_t daily = -1, allTime = -1;
  EXPECT_TRUE(SaveGame::GetLocalScoresForLevel(std::string("Basic"), daily, allTime));
  EXPECT_EQ(daily, 0);

  LogCapture quiet;
  // 400 replaces the larger 900 because a best of unknown day does not compete. The date code
  // stays at 1234, since there is no day to stamp in its place.
  Player::SetHighscoreIfNecessary(nullptr, 400);
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::DailyScoreDateCode, 0), 1234);
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicDailyHighscore, 0), 400);
}

TEST_F(Highscores, OnlyTheThreeModesHaveLocalBests) {
  // No platform is made here: these reads need only the save store and the server day.
  Today();
  SaveGame::SetLong(SaveKeys::DailyScoreDateCode, TodayCode());
  // Apocalypse gets only an all-time best and Labyrinth only a daily one, so a mode must be
  // recognised by its name and not by having both keys.
  SaveGame::SetLong(SaveKeys::ApocalypseHighscore, 55);
  SaveGame::SetLong(SaveKeys::LabyrinthDailyHighscore, 66);
  int64_t daily = -1, allTime = -1;
  EXPECT_TRUE(SaveGame::GetLocalScoresForLevel(std::string("Apocalypse"), daily, allTime));
  EXPECT_EQ(allTime, 55);
  EXPECT_TRUE(SaveGame::GetLocalScoresForLevel(std::string("Labyrinth"), daily, allTime));
  EXPECT_EQ(daily, 66);
  for (const std::optional<std::string>& name : {std::optional<std::string>("Credits"), std::optional<std::string>()}) {
    LogCapture cap;
    // Reset for each name, so that the zeros below prove a refused call still writes both outputs.
    daily = allTime = -1;
    EXPECT_FALSE(SaveGame::GetLocalScoresForLevel(name, daily, allTime));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "GetLocalScoresForLevel passed invalid level name!"));
    EXPECT_EQ(daily, 0);
    EXPECT_EQ(allTime, 0);
  }
}

// --- The sync with the leaderboards

TEST_F(Highscores, StartUpFillsAMissingBestFromTheBoard) {
  BoardWithScores({4500});
  // Not forced, but no best is stored yet, so the board is asked all the same.
  ASSERT_TRUE(Run(mGame->SyncLocalHighscoresWithLeaderboard(false)));
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, 0), 4500);
  EXPECT_EQ(SaveGame::GetInt(SaveKeys::HasPlayedBasic, 0), 1);
  EXPECT_EQ(SaveGame::GetInt(SaveKeys::HasPlayedApocalypse, 0), 0) << "no world, no board, no best";
}

TEST_F(Highscores, TheSyncAsksTheBoardOnlyWhenItMustAndTakesTheBetterValue) {
  auto client = std::make_shared<BoardClient>();
  client->board = {{17, 4500, "player-1", "Ada"}};
  MakePlatform(client);
  StartPlatform();
  struct Case {
    const char* what;
    int64_t local;
    bool force;
    bool asked;
    int64_t after;
  };
  // With 4500 on the board, an unforced 3000 stays without a request, while an unforced 0 is
  // filled with 4500. Forced, the larger value wins: 3000 gives way to 4500 and 6000 is kept.
  const Case cases[] = {
      {"a best of its own, not forced", 3000, false, false, 3000},
      {"no best yet", 0, false, true, 4500},
      {"forced, the board is better", 3000, true, true, 4500},
      {"forced, the local best is better", 6000, true, true, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveGame::SetLong(SaveKeys::BasicHighscore, c.local);
    // Cleared for each case, so the 1 expected below comes from this sync, also in the case where
    // a local best is enough and the board is not asked.
    SaveGame::SetInt(SaveKeys::HasPlayedBasic, 0);
    // Drops what start-up and the earlier cases logged, leaving only this sync's queries to count.
    client->requests.clear();
    ASSERT_TRUE(Run(mGame->SyncLocalHighscoresWithLeaderboard(c.force)));
    EXPECT_EQ(client->requests.size(), c.asked ? 1u : 0u) << "only Basic has a built-in world to ask about";
    EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, 0), c.after);
    EXPECT_EQ(SaveGame::GetInt(SaveKeys::HasPlayedBasic, 0), 1);
  }
}

TEST_F(Highscores, NoRankChangesNothing) {
  auto client = std::make_shared<ScriptedClient>();
  client->signIn = ScriptedClient::Answer::Fail;
  MakePlatform(client);
  LogCapture quiet;
  StartPlatform();
  // Signed out, the platform answers (-1, -1) after a pause.
  ASSERT_TRUE(Run(mGame->SyncLocalHighscoresWithLeaderboard(true), 1200));
  // The default of -7 tells a missing key from a stored 0 and from a -1 taken over from the
  // platform's answer.
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, -7), -7) << "nothing stored";
  EXPECT_EQ(SaveGame::GetInt(SaveKeys::HasPlayedBasic, 0), 0);
}

TEST_F(Highscores, AProgressResetAndTheForcedSyncBringTheBestBack) {
  BoardWithScores({4500});
  SaveGame::SetLong(SaveKeys::BasicHighscore, 4500);
  mGame->mStats = std::make_shared<PlayerCurrentStats>();
  LogCapture quiet;
  mGame->mStatsLogic->ResetAllStats(*mGame->mStats);
  // Read with a default of -1, so the 0 shows that the reset writes the key and does not delete
  // it.
  ASSERT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, -1), 0);
  ASSERT_TRUE(Run(mGame->SyncLocalHighscoresWithLeaderboard(true)));
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, 0), 4500);
}

// --- Scores along the run

class InWorld : public Highscores {
protected:
  // The markers' display texts come from the string table, and the tests compare them in English.
  void SetUp() override {
    Highscores::SetUp();
    StringManager::LoadStrings(SystemLanguage::English);
  }
  // The optional tells a callback that never came from one that brought an empty list, and it is
  // shared so that a late callback still has somewhere to write. Without a callback the test is
  // marked failed and gets an empty list.
  std::vector<FloatingScoreData> Gather(int frames = 10) {
    auto got = std::make_shared<std::optional<std::vector<FloatingScoreData>>>();
    Run(mGame->GetInWorldPlayerHighscores([got](std::vector<FloatingScoreData> list) { *got = std::move(list); }),
        frames);
    EXPECT_TRUE(got->has_value()) << "the list is handed over";
    return got->value_or(std::vector<FloatingScoreData>{});
  }
};

TEST_F(InWorld, TheLocalAccountGivesThePlayersOwnBests) {
  struct Case {
    const char* what;
    int64_t localAllTime;
    std::vector<int64_t> submitted;
    std::vector<std::pair<std::string, int64_t>> shown;
  };
  // The daily marker appears only when it adds something: 600 today beside an all-time 800 gives
  // two entries, 800 beside 800 gives one. An all-time best of 0 gives no marker.
  const Case cases[] = {
      {"today's best is the all-time best", 800, {800}, {{"Personal Best (All Time): ", 800}}},
      {"today's best below the all-time best",
       800,
       {600},
       {{"Personal Best (All Time): ", 800}, {"Personal Best (Today): ", 600}}},
      {"nothing played today: an empty friends list is an answer", 800, {}, {{"Personal Best (All Time): ", 800}}},
      {"never played", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new account for each case: the last one's board is dropped with it.
    if (mPlatformObject) engine::DestroyImmediate(mPlatformObject);
    Platform::SetPlatform(nullptr);
    mAccount.reset();
    // The scores of the local account would otherwise be read back from this file by the account
    // made for the next case.
    engine::DeleteFile(mTmp / "GameServices.json");
    BoardWithScores(c.submitted);
    Today();
    SaveGame::SetLong(SaveKeys::BasicHighscore, c.localAllTime);
    std::vector<FloatingScoreData> list = Gather();
    std::vector<std::pair<std::string, int64_t>> shown;
    for (const auto& e : list) shown.emplace_back(e.displayText, e.score);
    EXPECT_EQ(shown, c.shown);
    for (const auto& e : list) {
      EXPECT_TRUE(e.isLocalUser);
      EXPECT_TRUE(e.onPass);
    }
    // The all-time entry comes first and the daily one after it.
    if (list.size() == 2) {
      EXPECT_FALSE(list[0].daily);
      EXPECT_TRUE(list[1].daily);
    }
  }
}

TEST_F(InWorld, FriendsRowsBecomeMarkersAndTheirScoresAreReadAsNumbers) {
  auto client = std::make_shared<BoardClient>();
  // Ada's row carries the signed-in player's own id, so it yields no friend marker. Three entries
  // remain: the player's stored 800, then Bob and Cy in board order.
  client->board = {{1, 12500, "f1", "Bob"}, {2, 800, "player-1", "Ada"}, {3, 50, "f2", "Cy"}};
  MakePlatform(client);
  StartPlatform();
  SaveGame::SetLong(SaveKeys::BasicHighscore, 800);
  std::vector<FloatingScoreData> list = Gather();
  ASSERT_EQ(list.size(), 3u) << "no daily marker of the player's own: it equals the all-time best";
  EXPECT_EQ(list[1].displayText, "Bob: ");
  EXPECT_EQ(list[1].score, 12500);
  EXPECT_FALSE(list[1].isLocalUser);
  EXPECT_TRUE(list[1].daily);
  // Friends' markers differ from the player's own, which have onPass set.
  EXPECT_FALSE(list[1].onPass);
  EXPECT_EQ(list[2].displayText, "Cy: ");
}

TEST_F(InWorld, ScoreTextsAreReadAsTheBoardMayWriteThem) {
  struct Case {
    const char* text;
    int64_t score;
  };
  // Outer spaces, a plus sign and thousands commas are accepted, and a fraction only when it is
  // zero: "7.000" gives 7 but "7.5" gives 0. The last text has twenty digits, above the 64-bit
  // maximum of 9223372036854775807, and reads as 0 instead of wrapping.
  const Case cases[] = {{"4500", 4500}, {"  1,234,567 ", 1234567},
                        {"+12", 12},    {"7.000", 7},
                        {"7.5", 0},     {"abc", 0},
                        {"", 0},        {"12 34", 0},
                        {"-40", -40},   {"99999999999999999999", 0}};
  auto client = std::make_shared<ScriptedClient>();
  // The object is built by hand because this test needs the subclass as its platform component. It
  // must be in mPlatformObject with its client set before StartPlatform().
  mPlatformObject = engine::SceneObject::Create("Platform");
  auto* platform = mPlatformObject->AddComponent<TextRowsPlatform>();
  platform->SetClient(client);
  StartPlatform();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform->rows = {{{"username", std::string("Bob")}, {"score", std::string(c.text)}}};
    std::vector<FloatingScoreData> list = Gather();
    // No local best is stored here, so Bob's row is the only entry.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].score, c.score);
  }
}

TEST_F(InWorld, AFailedDownloadLeavesTheLocalEntriesAndAWarning) {
  auto client = std::make_shared<BoardClient>();
  client->failLoads = true;
  MakePlatform(client);
  StartPlatform();
  SaveGame::SetLong(SaveKeys::BasicHighscore, 800);
  LogCapture cap;
  // The callback must still come after a failed download, otherwise Gather() itself reports a
  // failure.
  std::vector<FloatingScoreData> list = Gather();
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Failed to download scores for in world display: "));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].score, 800);
}

TEST_F(InWorld, AWorldWithoutBoardsShowsNothing) {
  MakePlatform(std::make_shared<BoardClient>());
  StartPlatform();
  SaveGame::SetLong(SaveKeys::BasicHighscore, 800);
  // The stored 800 would make a marker in Basic, so an empty list is due to the world alone. A
  // single frame is allowed, as nothing has to be downloaded first.
  for (const auto& world : {std::shared_ptr<WorldInfo>(BuiltIn("Credits", false)), std::shared_ptr<WorldInfo>()}) {
    mGame->currentMasterWorldInfo = world;
    EXPECT_TRUE(Gather(1).empty());
  }
}

// --- The leaderboard view

TEST_F(Highscores, TheLeaderboardViewSignedOutSaysSoAndLeavesTheMenusOn) {
  auto client = std::make_shared<ScriptedClient>();
  client->signIn = ScriptedClient::Answer::Fail;
  MakePlatform(client);
  LogCapture cap;
  StartPlatform();
  engine::SceneObject::Create("VantorCamera")->AddComponent<VantorManager>();
  // Starts from enabled menus, so the checks below show that input was not left disabled after
  // either attempt.
  UIInput::SetDisabled(false);
  mGame->ActivateLeaderboard(mBasic);
  EXPECT_TRUE(cap.Contains("can't show \"Google Play\"")) << "the dialog was asked for";
  EXPECT_FALSE(UIInput::disabled());

  // Signed in, the display is asked for; ours has none, and the menus come back on.
  client->authenticated = true;
  Today();
  // The same call now gets past the sign-in gate and fails one step later, at opening the display.
  // That path has to give the input back as well.
  mGame->ActivateLeaderboard(mBasic);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "The leaderboard display didn't open"));
  EXPECT_FALSE(UIInput::disabled());
}

}  // namespace
}  // namespace progression_test
