/*
 * Drives GooglePlayPlatform mostly through the static Platform facade and checks sign-in, the
 * server day, achievements, leaderboards, world lists and previews. A test makes the platform
 * either on the local account or on a scripted client, starts it so that it signs in and becomes
 * the facade's target, and then steps frames to let answers arrive. Work that spans frames is
 * started as a routine on a small component. Game state, UI input, the data path and loaded
 * strings are static and shared between tests, so several tests put them back at the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "PlatformFixture.h"
#include "core/GameState.h"
#include "core/StringManager.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "progression/Platform.h"
#include "progression/SaveKeys.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"
#include "world/LocalWorldData.h"

using engine::LogCapture;
using engine::LogLevel;
using progression_test::PlatformTest;
using progression_test::ScriptedClient;

namespace {

using Clock = std::chrono::system_clock;

// Counts days from 1970-01-01 and adds the time of day in milliseconds. The 64-bit day count keeps
// the large product from overflowing: Utc(2, 23, 59, 59) is 172800000 + 86399000 = 259199000 ms.
Clock::time_point Utc(int64_t days, int h = 0, int m = 0, int s = 0, int ms = 0) {
  using namespace std::chrono;
  return Clock::time_point(milliseconds(days * 86400000 + h * 3600000 + m * 60000 + s * 1000 + ms));
}

// The directory is what makes the world built in; the preview test makes one with another
// directory to get a world that is not. The two flags decide whether the main menu lists it and
// whether it offers leaderboards.
std::shared_ptr<LocalWorldData> BuiltIn(const char* file, bool inMenu, bool leaderboards) {
  return std::make_shared<LocalWorldData>(file, "", file, GameState::BUILTIN_WORLD_DIR, inMenu, true, leaderboards,
                                          ItemID{}, false);
}

// Gives the tests a component to start facade routines on; it adds nothing else.
class Runner : public engine::Component {
  ENGINE_COMPONENT(Runner)
};

class GooglePlay : public PlatformTest {};

}  // namespace

// --- Start-up and sign-in -----------------------------------------------------------------------------------------

TEST_F(GooglePlay, SignsInThroughTheLocalAccount) {
  MakePlatform();
  // The sign-in state has three values: nullopt while no attempt has been answered, then true or
  // false. Signing out gives false, not nullopt.
  EXPECT_EQ(mPlatform->IsSignedIn(), std::nullopt) << "a new platform object has no answer yet";
  EXPECT_FALSE(mPlatform->IsInitialized());

  // Set to something other than 60 first, so that the 60 read below must come from Init.
  engine::Application::SetTargetFrameRate(30);
  LogCapture quiet;
  mPlatformObject->SendMessage("Init", true);
  EXPECT_EQ(Platform::Get(), mPlatform) << "Init installs the platform in the facade";
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(Platform::IsSignedIn(), std::nullopt) << "the account answers on a later frame";
  EXPECT_FALSE(Platform::IsInitialized());

  Frames(1);
  EXPECT_EQ(Platform::IsSignedIn(), std::optional<bool>(true));
  EXPECT_TRUE(Platform::IsInitialized());
  EXPECT_TRUE(Platform::IsSignedInAndConnected());
  EXPECT_EQ(GooglePlayPlatform::LoggedOn(), std::optional<bool>(true));
  EXPECT_EQ(Platform::GetUsername(), mAccount->playerName());
  EXPECT_EQ(mPlatform->GP_Achievements.size(), 7u);
  EXPECT_EQ(mPlatform->GP_Achievements["FURTHEST"].size(), 5u);
  EXPECT_EQ(mPlatform->GP_Achievements["PERFECT_RUN"].size(), 3u);

  // Already signed in: the next attempt ends at once and leaves the achievement table alone.
  mPlatform->GP_Achievements.clear();
  auto* runner = mPlatformObject->AddComponent<Runner>();
  // No frame is stepped before the check, so the routine has to end inside StartRoutine.
  engine::RoutineHandle again = runner->StartRoutine(Platform::SignIn());
  EXPECT_TRUE(again.Finished());
  EXPECT_EQ(Platform::IsSignedIn(), std::optional<bool>(true));
  EXPECT_TRUE(mPlatform->GP_Achievements.empty());

  Platform::SignOut();
  EXPECT_EQ(Platform::IsSignedIn(), std::optional<bool>(false));
  EXPECT_FALSE(Platform::IsSignedInAndConnected());
  runner->StartRoutine(Platform::SignIn());
  Frames(1);
  EXPECT_EQ(Platform::IsSignedIn(), std::optional<bool>(true)) << "signing in again after signing out";
}

TEST_F(GooglePlay, AFailedSignInStillInitialises) {
  auto client = std::make_shared<ScriptedClient>();
  client->signIn = ScriptedClient::Answer::Fail;
  MakePlatform(client);
  LogCapture cap;
  StartPlatform();
  EXPECT_EQ(Platform::IsSignedIn(), std::optional<bool>(false));
  EXPECT_TRUE(Platform::IsInitialized());
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Authentication Failed: player-1"));
  // The achievement table is filled after a refused sign-in as well, with the same seven entries
  // as after a successful one.
  EXPECT_EQ(mPlatform->GP_Achievements.size(), 7u);
}

TEST_F(GooglePlay, ASignInThatNeverAnswersTimesOut) {
  auto client = std::make_shared<ScriptedClient>();
  client->signIn = ScriptedClient::Answer::Never;
  MakePlatform(client);
  mPlatformObject->SendMessage("Init", true);
  // Headless frames are 1/60 s of real time each.
  const int timeoutFrames = static_cast<int>(GooglePlayPlatform::kSignInTimeoutSeconds * 60);
  // The limit of 20 seconds makes 20 x 60 = 1200 frames. The state is checked at frame 1198 and
  // again at 1202, which leaves two frames of slack on either side.
  Frames(timeoutFrames - 2);
  EXPECT_EQ(Platform::IsSignedIn(), std::nullopt) << "still waiting";
  EXPECT_FALSE(Platform::IsInitialized());

  LogCapture cap;
  Frames(4);
  EXPECT_EQ(Platform::IsSignedIn(), std::optional<bool>(false));
  EXPECT_TRUE(Platform::IsInitialized()) << "start-up goes on, signed out";
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Sign-in got no answer within 20 seconds; carrying on signed out"));

  ASSERT_TRUE(client->pendingSignIn);
  // Calls the callback the client has kept since the start. An answer this late may be logged but
  // must not turn the settled false into true.
  client->pendingSignIn(true);  // the client wakes up at last
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Sign-in answered after it had timed out"));
  EXPECT_EQ(Platform::IsSignedIn(), std::optional<bool>(false)) << "the attempt was over";
}

TEST_F(GooglePlay, FocusReturnsUIInputOnlyOnceTheGameHasStarted) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  LogCapture quiet;
  // Input comes back when two conditions meet: the load sequence is done and focus is gained. The
  // steps below try focus without the first, then the loss of focus, then both together.
  GameState::loadSequenceDone = false;
  UIInput::SetDisabled(true);
  mWorld->SendApplicationFocus(true);
  EXPECT_TRUE(UIInput::disabled()) << "before the load sequence is done, focus changes nothing";
  GameState::loadSequenceDone = true;
  mWorld->SendApplicationFocus(false);
  EXPECT_TRUE(UIInput::disabled());
  mWorld->SendApplicationFocus(true);
  EXPECT_FALSE(UIInput::disabled());
  // The flag is static, so it is put back for the tests that follow.
  GameState::loadSequenceDone = false;
}

TEST_F(GooglePlay, FixedAnswersOfThisPlatform) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  EXPECT_FALSE(Platform::SupportsSaveToCloud());
  EXPECT_FALSE(Platform::SupportsWorkshop());
  EXPECT_TRUE(Platform::TestedLocalImport());
  EXPECT_FALSE(Platform::SupportsLatestNews());
  EXPECT_FALSE(Platform::SupportsRichPresence());
  EXPECT_TRUE(Platform::HasFriendsList());
  EXPECT_EQ(Platform::GetDailyLeaderboardHistoryCount(), 7);
  EXPECT_EQ(Platform::GetActiveControllerIndex(), 1);
  EXPECT_EQ(Platform::GetCloudDirectory(), "");
  EXPECT_EQ(Platform::GetStatusMessage(), "");
  EXPECT_FALSE(Platform::StoreStats());
  // Seven days of history are announced above, yet the suffix stays at day 0 whatever index is
  // set.
  EXPECT_EQ(mPlatform->GetDailySuffix(), "_daily0");
  EXPECT_EQ(mPlatform->GetAllTimeSuffix(), "_alltime");
  Platform::SetLeaderboardDailyIndex(5);
  EXPECT_EQ(mPlatform->GetDailySuffix(), "_daily0") << "the index is ignored";
}

// --- The server day -----------------------------------------------------------------------------------------------

TEST_F(GooglePlay, ServerDayFromTheClockInUtc) {
  // The date code is the number of whole UTC days since 1970-01-01, the index is the weekday with
  // Sunday as 0, and the time left is the milliseconds to the next UTC midnight.
  struct Case {
    const char* when;
    Clock::time_point now;
    int64_t dateCode;
    int32_t index;
    int64_t left;
  };
  // Day 0 was a Thursday, so the expected index equals (day + 4) % 7: day 3 gives 0, and day 20240
  // gives 20244 % 7 = 0. The two rows with half milliseconds fix the rounding: at 23:59:59.9985
  // there are 1.5 ms left, which truncates to 1, whereas cutting the clock to .998 first would
  // give 2.
  const Case cases[] = {
      {"1970-01-01 00:00:00.000 (Thursday)", Utc(0), 0, 4, 86400000},
      {"1970-01-03 23:59:59.000", Utc(2, 23, 59, 59), 2, 6, 1000},
      {"1970-01-04 00:00:00.000 (Sunday)", Utc(3), 3, 0, 86400000},
      {"1970-01-05 00:00:00.000", Utc(4), 4, 1, 86400000},
      {"1970-01-04 12:00:00.500", Utc(3, 12, 0, 0, 500), 3, 0, 43199500},
      {"2024-02-29 06:30:00.000", Utc(19782, 6, 30), 19782, 4, 63000000},
      {"2025-06-01 00:00:00.000 (Sunday)", Utc(20240), 20240, 0, 86400000},
      {"2025-06-07 23:59:59.999 (Saturday)", Utc(20246, 23, 59, 59, 999), 20246, 6, 1},
      // A clock finer than a millisecond: the time left is the difference truncated, not the clock.
      {"2025-06-07 23:59:59.9995", Utc(20246, 23, 59, 59, 999) + std::chrono::microseconds(500), 20246, 6, 0},
      {"2025-06-07 23:59:59.9985", Utc(20246, 23, 59, 59, 998) + std::chrono::microseconds(500), 20246, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    std::shared_ptr<CurrentServerInfo> info = GooglePlayPlatform::MakeServerInfo(c.now);
    EXPECT_EQ(info->dateCode, c.dateCode);
    EXPECT_EQ(info->leaderboardIndex, c.index);
    EXPECT_EQ(info->dateTimeLeft, c.left);
    EXPECT_EQ(info->leaderboardDailyCount, 7);
    // The date keeps the clock's full precision; the truncation applies to the time left alone.
    EXPECT_EQ(info->currentLeaderboardDate, c.now);
    EXPECT_EQ(info->portalWorld, nullptr);
    EXPECT_EQ(info->objectId, "");
  }
}

TEST_F(GooglePlay, GetServerInfoAnswersInItsFirstStepAndReadsTheClockOnce) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  int clockReads = 0;
  // The clock stands one second before midnight, where two readings could fall on different days
  // and pair one day's code with the other's time left. Counting the reads pins it to one.
  mPlatform->SetClock([&clockReads] {
    ++clockReads;
    return Utc(20240, 23, 59, 59);
  });
  std::shared_ptr<CurrentServerInfo> got;
  int failures = 0;
  auto* runner = mPlatformObject->AddComponent<Runner>();
  engine::RoutineHandle h = runner->StartRoutine(Platform::GetServerInfo(
      [&got](std::shared_ptr<CurrentServerInfo> info) { got = info; }, [&failures](std::string) { ++failures; }));
  // Checked before a frame is stepped, so the answer must have come during StartRoutine itself.
  EXPECT_TRUE(h.Finished());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->dateCode, 20240);
  EXPECT_EQ(got->dateTimeLeft, 1000);
  EXPECT_EQ(clockReads, 1);
  EXPECT_EQ(failures, 0);
}

// --- Achievements ----------------------------------------------------------------------------------------------------

TEST_F(GooglePlay, PushedStatisticsAdvanceAchievements) {
  auto client = std::make_shared<ScriptedClient>();
  MakePlatform(client);
  StartPlatform();
  using Reports = std::vector<std::pair<std::string, float>>;
  // The unlock flag selects what a call does: with it, progress is reported and SetStat returns
  // false; without it, nothing is reported and SetStat returns true.
  struct Case {
    const char* statistic;
    int32_t value;
    bool unlock;
    bool answer;
    Reports reports;
  };
  // A report is the value's share of the achievement's target in percent, held between 0 and 100.
  // 500000 points are 50% of 1000000 and 5% of 10000000, a value of -3 gives 0 rather than a
  // negative share, and LEVEL has no entry in the table, so it is logged and reports nothing.
  const Case cases[] = {
      {"CLOUDS_RUN",
       2,
       true,
       false,
       {{"achievement_cirrus", 100.0f},
        {"achievement_cumulus", 100.0f},
        {"achievement_cumulonimbus", 2.0f / 3.0f * 100.0f}}},
      {"POINTS_RUN",
       500000,
       true,
       false,
       {{"achievement_bishop", 100.0f},
        {"achievement_rook", 100.0f},
        {"achievement_knight", 50.0f},
        {"achievement_king", 10.0f},
        {"achievement_queen", 5.0f}}},
      {"FURTHEST",
       60,
       true,
       false,
       {{"achievement_sparrow", 100.0f},
        {"achievement_swallow", 100.0f},
        {"achievement_nighthawk", 100.0f},
        {"achievement_falcon", 100.0f},
        {"achievement_eagle", 100.0f}}},
      {"APOCALYPSE",
       -3,
       true,
       false,
       {{"achievement_meteoroid", 0.0f}, {"achievement_meteor", 0.0f}, {"achievement_meteorite", 0.0f}}},
      {"PORTALS",
       2,
       true,
       false,
       {{"achievement_wayfarer", 100.0f}, {"achievement_voyager", 50.0f}, {"achievement_pathfinder", 25.0f}}},
      {"CLOUDS_RUN", 2, false, true, {}},
      {"LEVEL", 5, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statistic) + " " + std::to_string(c.value));
    client->reports.clear();
    LogCapture cap;
    EXPECT_EQ(Platform::SetStat(c.statistic, c.value, c.unlock), c.answer);
    // Compares names, order and exact float values, so the order of the arithmetic counts as well.
    EXPECT_EQ(client->reports, c.reports);
    EXPECT_EQ(cap.Contains(LogLevel::Info, std::string("Achievement Map does NOT contain key for ") + c.statistic),
              std::string(c.statistic) == "LEVEL");
  }
  // Dividing before multiplying matters in single precision: 2/3 x 100 comes to 66.666672, while
  // 200/3 would round to 66.666664 and fail the exact comparison above.
  EXPECT_EQ(std::to_string(2.0f / 3.0f * 100.0f), "66.666672") << "single precision, as reported";

  client->reports.clear();
  Platform::SignOut();
  EXPECT_FALSE(Platform::SetStat("CLOUDS_RUN", 3, true));
  EXPECT_TRUE(client->reports.empty()) << "signed out, nothing is reported";
}

TEST_F(GooglePlay, AchievementProgressReachesTheLocalAccount) {
  MakePlatform();
  LogCapture quiet;
  StartPlatform();
  Platform::SetStat("CLOUDS_RUN", 2, true);
  std::vector<engine::AchievementState> states;
  // The account answers through a callback on a later frame, hence the two frames before the list
  // is read.
  mAccount->LoadAchievements([&states](const engine::AchievementList& list) { states = list.achievements; });
  Frames(2);
  // Three entries, because just the CLOUDS_RUN group was pushed; the third stays locked at two
  // thirds.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].id, "achievement_cirrus");
  EXPECT_TRUE(states[0].unlocked);
  EXPECT_TRUE(states[1].unlocked);
  EXPECT_FALSE(states[2].unlocked);
  EXPECT_NEAR(states[2].percent, 66.66667, 1e-4);
}

TEST_F(GooglePlay, StatsPostLoadPushesTheLoadedProgress) {
  auto client = std::make_shared<ScriptedClient>();
  MakePlatform(client);
  StartPlatform();
  auto stats = std::make_shared<PlayerCurrentStats>();
  stats->Level = 7;
  stats->mStatsTotals.assign(kPlayerStatTypeCount, 0);
  stats->mCurrentRoundStats.assign(kPlayerStatTypeCount, 0);
  // The numbers show which source is read. Clouds are 1 in the round and 0 in the totals, so 100%
  // must come from the round. Portals are 4 in total and 1 in the round, so voyager, which needs
  // 4, reaches 100% from the totals and would stop at 25% with the round's value.
  stats->mCurrentRoundStats[static_cast<size_t>(PlayerStatType::CloudsTouched)] = 1;
  stats->mStatsTotals[static_cast<size_t>(PlayerStatType::UserPortalsUsed)] = 4;
  stats->mCurrentRoundStats[static_cast<size_t>(PlayerStatType::UserPortalsUsed)] = 1;
  mGame->mStats = stats;
  // Larger than the 2147483647 that fits the int32_t value SetStat takes, so the score has to be
  // narrowed on its way there.
  SaveGame::SetLong(SaveKeys::BasicHighscore, 5000000000);
  LogCapture quiet;
  Platform::StatsPostLoad(*stats);
  auto reported = [&](const std::string& id) {
    for (const auto& [r, p] : client->reports)
      if (r == id) return p;
    // No real report is negative, so -1 marks an achievement that was never reported and cannot be
    // mistaken for 0%.
    return -1.0f;
  };
  EXPECT_EQ(reported("achievement_cirrus"), 100.0f) << "this run's clouds";
  EXPECT_EQ(reported("achievement_voyager"), 100.0f) << "the lifetime portals";
  EXPECT_EQ(reported("achievement_pathfinder"), 50.0f);
  EXPECT_EQ(reported("achievement_sparrow"), 70.0f) << "FURTHEST carries the level";
  EXPECT_EQ(reported("achievement_queen"), 100.0f) << "the best score, capped at the largest 32-bit value";
  EXPECT_EQ(client->reports.size(), 3u + 3u + 3u + 3u + 3u + 5u + 5u) << "five statistics, then level and score";
}

// --- Leaderboards
// ------------------------------------------------------------------------------------------------------

TEST_F(GooglePlay, ScoresRanksAndDownloadsOnTheLocalAccount) {
  MakePlatform();
  LogCapture quiet;
  StartPlatform();
  auto* runner = mPlatformObject->AddComponent<Runner>();
  auto basic = BuiltIn("Basic", true, true);

  std::vector<std::pair<int32_t, int64_t>> ranks;
  auto onRank = [&ranks](int32_t rank, int64_t score) { ranks.emplace_back(rank, score); };
  // A signed-in player without a score gets rank 0 and score 0. The pair -1, -1 is kept for a rank
  // that could not be read.
  runner->StartRoutine(Platform::GetRank(basic, LeaderboardType::AllTime, onRank));
  Frames(2);
  EXPECT_EQ(ranks, (std::vector<std::pair<int32_t, int64_t>>{{0, 0}})) << "no score on the board yet";

  std::vector<std::string> order;
  // The two callbacks share one list, which shows their order as well as their arrival: the submit
  // is confirmed before the rank is looked up.
  runner->StartRoutine(Platform::SubmitScore(
      basic, 4200, [&] { order.push_back("submitted"); },
      [&](int32_t rank) { order.push_back("rank " + std::to_string(rank)); },
      [&](std::string) { order.push_back("failed"); }));
  Frames(3);
  EXPECT_EQ(order, (std::vector<std::string>{"submitted", "rank 1"})) << "the day's rank, after the submit";

  ranks.clear();
  // Reads the daily board back, which shows that the submit above posted there and that its score
  // of 4200 ranks first.
  runner->StartRoutine(Platform::GetRank(basic, LeaderboardType::Daily, onRank));
  Frames(2);
  EXPECT_EQ(ranks, (std::vector<std::pair<int32_t, int64_t>>{{1, 4200}}));

  std::vector<ListRow> rows;
  Platform::DownloadScores(
      basic, LeaderboardType::Daily, 0, 25, LeaderboardFilter::Friends,
      [&rows](std::vector<ListRow> r) { rows = std::move(r); }, [](std::string) {});
  Frames(1);
  ASSERT_EQ(rows.size(), 1u) << "the account has no friends list: the player's circle is the player";
  // Cells are variants, and the score and rank arrive as text. std::get throws when a cell holds
  // another type, so these lines check the type along with the value.
  EXPECT_EQ(std::get<std::string>(rows[0]["username"]), mAccount->playerName());
  EXPECT_EQ(std::get<std::string>(rows[0]["score"]), "4200");
  EXPECT_EQ(std::get<std::string>(rows[0]["ranklabel"]), "1");
}

TEST_F(GooglePlay, SignedOutRankQueriesWaitFiveSecondsAndAnswerOnce) {
  MakePlatform();
  LogCapture quiet;
  StartPlatform();
  Platform::SignOut();
  auto* runner = mPlatformObject->AddComponent<Runner>();
  std::vector<std::pair<int32_t, int64_t>> ranks;
  runner->StartRoutine(Platform::GetRank(BuiltIn("Basic", true, true), LeaderboardType::AllTime,
                                         [&ranks](int32_t r, int64_t s) { ranks.emplace_back(r, s); }));
  // Five seconds are 300 frames: nothing has come by frame 298, and the answer is there by 302.
  // The further 60 frames make sure it is not given twice.
  Frames(5 * 60 - 2);
  EXPECT_TRUE(ranks.empty());
  Frames(4);
  EXPECT_EQ(ranks, (std::vector<std::pair<int32_t, int64_t>>{{-1, -1}}));
  Frames(60);
  EXPECT_EQ(ranks.size(), 1u);

  // A submit still goes through; its rank cannot be read.
  std::vector<std::string> order;
  runner->StartRoutine(Platform::SubmitScore(
      BuiltIn("Basic", true, true), 10, [&] { order.push_back("submitted"); },
      [&](int32_t rank) { order.push_back("rank " + std::to_string(rank)); },
      [&](std::string) { order.push_back("failed"); }));
  // Three frames are enough here: after a submit, the unreadable rank is reported as -1 without
  // the five-second wait of a plain rank query.
  Frames(3);
  EXPECT_EQ(order, (std::vector<std::string>{"submitted", "rank -1"}));
}

TEST_F(GooglePlay, TheLeaderboardDisplayThatDoesNotOpenGivesUIInputBack) {
  MakePlatform();
  LogCapture quiet;
  StartPlatform();
  mGame->serverInfo = GooglePlayPlatform::MakeServerInfo(mNow);
  // Input is turned off first so that the change can be seen. A display that never opened brings
  // no return of focus to switch input on again, so the failing call has to do it itself.
  UIInput::SetDisabled(true);
  EXPECT_FALSE(GooglePlayPlatform::ShowLeaderboardUI(BuiltIn("Basic", true, true)))
      << "the local account has no display of its own";
  EXPECT_FALSE(UIInput::disabled());
}

// --- Worlds and buttons
// ------------------------------------------------------------------------------------------------

TEST_F(GooglePlay, WorldListShowsTheBuiltInWorldsOfTheMainMenu) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  // The first flag is the one that counts: SharedEvents, SunrisePortal and Credits are not meant
  // for the menu and drop out, while the other five keep their order.
  mGame->mAllGameTypes = {BuiltIn("Basic", true, true),           BuiltIn("SharedEvents", false, false),
                          BuiltIn("Void", true, false),           BuiltIn("skycity", true, false),
                          BuiltIn("fish", true, false),           BuiltIn("trees", true, false),
                          BuiltIn("SunrisePortal", false, false), BuiltIn("Credits", false, false)};
  struct Case {
    WorldBrowseMode mode;
    std::vector<std::string> shown;
    bool refused;
  };
  // Just the built-in mode lists worlds. The other three call back for no world and log the
  // refusal, so an empty list can be told from a failed one.
  const Case cases[] = {
      {WorldBrowseMode::BuiltIn, {"Basic", "Void", "skycity", "fish", "trees"}, false},
      {WorldBrowseMode::LevelEditor, {}, true},
      {WorldBrowseMode::UserWorlds, {}, true},
      {WorldBrowseMode::Default, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    std::vector<std::string> shown;
    LogCapture cap;
    Platform::DownloadUGCWorldInfos(c.mode, [&shown](WorldInfoPtr w) { shown.push_back(*w->localFile.name); });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(cap.Contains(LogLevel::Error, "Android Platform does not support Custom Worlds!"), c.refused);
  }
  EXPECT_EQ(Platform::GetWorldPlayedSaveKey(mGame->mAllGameTypes[0]), "Basic");
}

TEST_F(GooglePlay, WorldButtons) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  auto* screens = engine::SceneObject::Create("VantorCamera")->AddComponent<VantorManager>();
  auto* worldsScreen = engine::SceneObject::Create("Screen_Worlds")->AddComponent<VantorScreen_Worlds>();
  // The button handlers find the worlds screen through the manager, and this screen records the
  // clicks it is sent.
  screens->screen_Worlds = worldsScreen;
  StringManager::LoadStringsFromText(
      R"(<resources><string name="menuPlay_play">Play</string><string name="menuPlay_leaderboard">Leaderboard</string></resources>)",
      SystemLanguage::English);

  struct Case {
    const char* what;
    std::shared_ptr<LocalWorldData> world;
    WorldBrowseMode mode;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"with leaderboards", BuiltIn("Basic", true, true), WorldBrowseMode::BuiltIn, {"Play", "Leaderboard"}},
      {"without leaderboards", BuiltIn("Void", true, false), WorldBrowseMode::BuiltIn, {"Play"}},
      {"user worlds", BuiltIn("Basic", true, true), WorldBrowseMode::UserWorlds, {}},
      {"the editor's list", BuiltIn("Basic", true, true), WorldBrowseMode::LevelEditor, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture cap;
    std::vector<ListRow> rows = Platform::GetButtonDataForWorldInfo(c.world, c.mode);
    ASSERT_EQ(rows.size(), c.labels.size());
    // An empty row list has to come with the logged refusal, and a filled one without it.
    EXPECT_EQ(cap.Contains(LogLevel::Error, "Android Platform does not support Custom Worlds!"), c.labels.empty());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(std::get<std::string>(rows[i]["label"]), c.labels[i]);
      // Uses count because looking the key up with [] would add it to the row and hide its
      // absence.
      EXPECT_EQ(rows[i].count("Size"), i == 0 ? 1u : 0u) << "only the first button carries a size";
      ASSERT_TRUE(std::holds_alternative<ListRowClick>(rows[i]["OnClick"]));
    }
    if (rows.size() == 2) {
      EXPECT_EQ(std::get<int32_t>(rows[0]["Size"]), 45);
      worldsScreen->clicks.clear();
      // Calls the stored handlers directly with a null sender, so they must not depend on the
      // object that was clicked.
      std::get<ListRowClick>(rows[0]["OnClick"])(nullptr);
      std::get<ListRowClick>(rows[1]["OnClick"])(nullptr);
      EXPECT_EQ(worldsScreen->clicks, (std::vector<std::string>{"OnClick_Play", "OnClick_Leaderboard"}));
    }
  }

  // A missing string is warned about and leaves the label empty.
  StringManager::LoadStringsFromText("<resources/>", SystemLanguage::English);
  LogCapture cap;
  std::vector<ListRow> rows =
      Platform::GetButtonDataForWorldInfo(BuiltIn("Void", true, false), WorldBrowseMode::BuiltIn);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[0]["label"]));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Couldn't find string with key: menuPlay_play"));
  // The strings are static and would otherwise still be loaded in later tests.
  StringManager::Unload();
}

TEST_F(GooglePlay, PreviewsLoadOnceAndAWorldStillCountsAsPrecachedWithout) {
  // A data folder of our own with one preview picture.
  const std::string data = mTmp / "data";
  // The size of 4 x 2 is what identifies the picture after loading: the test reads back a width of
  // 4.
  engine::Texture2D picture(4, 2);
  picture.Fill({10, 20, 30, 255});
  std::vector<uint8_t> png = picture.EncodeToPNG();
  engine::testing::PutFile(data + "/Worlds/Basic_preview.png", std::string(png.begin(), png.end()));
  engine::Application::SetDataPath(data);
  // Drops assets loaded earlier, so that the preview comes from the folder just set.
  engine::RenderAssets::Clear();

  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  auto basic = BuiltIn("Basic", true, true);
  std::vector<std::string> calledBack;
  auto done = [&calledBack](WorldInfoPtr w) { calledBack.push_back(*w->localFile.name); };

  Platform::PrecacheWorldInfoDetails(basic, done);
  // The picture is there at once, but the state stays at Loading and the callback waits for the
  // next frame. Code that needs the world ready must go by the state or the callback, not by the
  // texture.
  EXPECT_EQ(basic->precacheMetadataState, WorldInfo::PrecacheState::Loading);
  ASSERT_TRUE(basic->previewTexture);
  EXPECT_EQ(basic->previewTexture->width(), 4);
  Frames(1);
  EXPECT_EQ(basic->precacheMetadataState, WorldInfo::PrecacheState::Precached);
  EXPECT_EQ(calledBack, std::vector<std::string>{"Basic"});
  EXPECT_EQ(Platform::GetPreviewImageForWorld(basic), basic->previewTexture);

  // Twice: the preview is kept; the state passes through Loading again and the callback comes a frame later.
  const std::shared_ptr<engine::Texture> first = basic->previewTexture;
  Platform::PrecacheWorldInfoDetails(basic, done);
  EXPECT_EQ(basic->precacheMetadataState, WorldInfo::PrecacheState::Loading);
  EXPECT_EQ(calledBack.size(), 1u);
  Frames(1);
  EXPECT_EQ(basic->previewTexture, first);
  EXPECT_EQ(calledBack.size(), 2u);

  // A built-in world without a picture, and a world that is not built in.
  LogCapture quiet;
  auto voidWorld = BuiltIn("Void", true, false);
  auto userWorld =
      std::make_shared<LocalWorldData>("Mine", "", "Mine", mTmp / "UserWorlds", false, true, false, ItemID{}, false);
  // Two requests are started in the same frame. Both finish on the next one, in the order they
  // were made, and having no picture neither stops them nor holds back the callback.
  Platform::PrecacheWorldInfoDetails(voidWorld, done);
  Platform::PrecacheWorldInfoDetails(userWorld, done);
  Frames(1);
  EXPECT_EQ(voidWorld->previewTexture, nullptr);
  EXPECT_EQ(userWorld->previewTexture, nullptr);
  EXPECT_EQ(voidWorld->precacheMetadataState, WorldInfo::PrecacheState::Precached);
  EXPECT_EQ(userWorld->precacheMetadataState, WorldInfo::PrecacheState::Precached);
  EXPECT_EQ(calledBack, (std::vector<std::string>{"Basic", "Basic", "Void", "Mine"}));

  Platform::UnloadWorldInfoDetails(basic);
  EXPECT_EQ(basic->previewTexture, nullptr);
  LogCapture cap;
  Platform::PrecacheWorldInfoDetails(nullptr, done);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "PrecacheWorldInfoDetails passed null WorldInfo!"));
  // Undoes the change of data folder and drops what was loaded from it, since both are shared with
  // the tests that follow.
  engine::Application::SetDataPath("");
  engine::RenderAssets::Clear();
}
