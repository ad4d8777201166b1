/*
 * Pins down how the static Platform facade behaves with no platform installed, with a live one,
 * and after the live one's object is destroyed. Without a platform, calls must give false, zero or
 * empty answers and routines must end at once; with one, a facade routine must wait for work that
 * runs on the platform's own object. The tests start routines on a separate Runner and advance
 * time with Frames, checking results before and after each step. The installed platform is shared
 * static state, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "PlatformFixture.h"
#include "engine/io/Log.h"
#include "engine/scene/Messages.h"
#include "progression/Platform.h"
#include "world/LocalWorldData.h"

using engine::LogCapture;
using engine::LogLevel;
using progression_test::PlatformTest;
using progression_test::ScriptedClient;

namespace {

// Runs routines for the facade tests.
class Runner : public engine::Component {
  ENGINE_COMPONENT(Runner)
};

// A platform that writes down the arguments its user-world operations receive.
class RecordingPlatform : public GooglePlayPlatform {
  ENGINE_COMPONENT(RecordingPlatform)
  engine::Routine DuplicateUGCLevel(WorldInfoPtr world, std::string targetFileName, PlainCallback OnComplete,
                                    PlainCallback OnFail) override {
    // The arguments are stored before the first suspension, so a test can read them as soon as
    // StartRoutine returns, without running a frame.
    duplicated = world;
    duplicateTarget = targetFileName;
    co_await engine::WaitForNextFrame{};
    // Both callbacks run, completion first, so a facade that swapped the two would show up as
    // "fail" ahead of "complete".
    if (OnComplete) OnComplete();
    if (OnFail) OnFail();
  }
  WorldInfoPtr duplicated;
  std::string duplicateTarget;
};

// The lambda runs during static initialization, so the registration is in place before
// StartPlatform sends "Init" to an object that carries a RecordingPlatform. The constant exists
// only to trigger the call.
const bool kRecordingMessages = [] {
  engine::Messages::Inherit<RecordingPlatform, GooglePlayPlatform>();
  return true;
}();

class PlatformFacade : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The runner lives on its own object, which lets a test tell a routine running on the caller's
    // side from one running on the platform.
    mRunner = engine::SceneObject::Create("Runner")->AddComponent<Runner>();
  }
  Runner* mRunner = nullptr;
};

}  // namespace

TEST_F(PlatformFacade, AnswersNeutrallyWithNoPlatformInstalled) {
  auto world = std::make_shared<LocalWorldData>("Basic", "", "Basic", "./Assets/Resources/Worlds/", true, true, true,
                                                ItemID{}, false);
  int callbacks = 0;
  auto count = [&callbacks] { ++callbacks; };
  {
    // This capture has its own scope because the calls further down do log warnings, and those
    // must not count against IsInitialized.
    LogCapture cap;
    EXPECT_FALSE(Platform::IsInitialized());
    EXPECT_EQ(cap.Lines().size(), 0u) << "asking whether a platform is ready is no mistake";
  }
  LogCapture cap;
  EXPECT_EQ(Platform::IsSignedIn(), std::nullopt);
  EXPECT_FALSE(Platform::IsSignedInAndConnected());
  EXPECT_FALSE(Platform::SupportsSaveToCloud());
  EXPECT_FALSE(Platform::SupportsRichPresence());
  EXPECT_FALSE(Platform::HasFriendsList());
  EXPECT_FALSE(Platform::SetStat("CLOUDS_RUN", 2, true));
  EXPECT_FALSE(Platform::StoreStats());
  // The out values start as 7 and 3 so that the checks prove the facade overwrote them, rather
  // than left them as they were.
  int32_t stat = 7;
  EXPECT_FALSE(Platform::GetStat("CLOUDS_RUN", stat));
  EXPECT_EQ(stat, 0);
  std::any data = 3;
  EXPECT_FALSE(Platform::DownloadFromCloud("file", data));
  EXPECT_FALSE(data.has_value());
  EXPECT_EQ(Platform::GetDailyLeaderboardHistoryCount(), 0);
  EXPECT_EQ(Platform::GetUsername(), "");
  EXPECT_EQ(Platform::GetWorldPlayedSaveKey(world), "");
  EXPECT_EQ(Platform::GetPortalLevelInfo(), nullptr);
  EXPECT_EQ(Platform::GetTags(), std::nullopt);
  EXPECT_TRUE(Platform::GetButtonDataForWorldInfo(world, WorldBrowseMode::BuiltIn).empty());
  EXPECT_EQ(std::string(Platform::GetPlatformType()), "");
  Platform::DownloadUGCWorldInfos(WorldBrowseMode::BuiltIn, [&](WorldInfoPtr) { ++callbacks; });
  Platform::PrecacheWorldInfoDetails(world, [&](WorldInfoPtr) { ++callbacks; });
  Platform::DownloadScores(
      world, LeaderboardType::Daily, 1, 50, LeaderboardFilter::World, [&](std::vector<ListRow>) { ++callbacks; },
      [&](std::string) { ++callbacks; });

  // Routines end within their first step and call nobody back.
  engine::RoutineHandle handles[] = {
      mRunner->StartRoutine(Platform::SignIn()),
      mRunner->StartRoutine(Platform::SubmitScore(
          world, 100, count, [&](int32_t) { ++callbacks; }, [&](std::string) { ++callbacks; })),
      mRunner->StartRoutine(Platform::GetRank(world, LeaderboardType::AllTime, [&](int32_t, int64_t) { ++callbacks; })),
      mRunner->StartRoutine(Platform::GetServerInfo([&](std::shared_ptr<CurrentServerInfo>) { ++callbacks; },
                                                    [&](std::string) { ++callbacks; })),
      mRunner->StartRoutine(Platform::DoSaveLocal(SaveGame::saveData(), count)),
      mRunner->StartRoutine(Platform::DoLoadLocal([&](std::optional<SaveGame::KeyList>) { ++callbacks; })),
  };
  // No frame has run since the routines were started, so each must have finished inside
  // StartRoutine itself.
  for (const auto& h : handles) EXPECT_TRUE(h.Finished());
  // A callback that had merely been postponed would get three frames to arrive before the count is
  // checked.
  Frames(3);
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Platform.SubmitScore called before a platform was installed"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Platform.GetUsername called before a platform was installed"));
}

TEST_F(PlatformFacade, GoesNeutralAgainWhenThePlatformObjectIsGone) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  EXPECT_TRUE(Platform::IsInitialized());
  EXPECT_EQ(std::string(Platform::GetPlatformType()), "GooglePlayPlatform");
  // The test itself never calls SetPlatform(nullptr): destroying the object has to be enough for
  // the facade to stop using it. mPlatformObject and mPlatform must not be touched from here on.
  engine::DestroyImmediate(mPlatformObject);
  // The capture starts after the destruction, so the warning found below can only come from the
  // calls that follow.
  LogCapture cap;
  EXPECT_FALSE(Platform::IsInitialized());
  EXPECT_EQ(Platform::GetUsername(), "");
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Platform.GetUsername"));
}

TEST_F(PlatformFacade, RoutineWrappersWaitForThePlatformsRoutine) {
  auto client = std::make_shared<ScriptedClient>();
  MakePlatform(client);
  StartPlatform();
  auto world = std::make_shared<LocalWorldData>("Basic", "", "Basic", "./Assets/Resources/Worlds/", true, true, true,
                                                ItemID{}, false);
  std::vector<std::string> order;
  // The lambdas capture order by reference, so it has to outlive the routine; the frames below run
  // both callbacks while it is still in scope.
  engine::RoutineHandle h = mRunner->StartRoutine(Platform::SubmitScore(
      world, 1200, [&] { order.push_back("submitted"); },
      [&](int32_t rank) { order.push_back("rank " + std::to_string(rank)); },
      [&](std::string) { order.push_back("failed"); }));
  EXPECT_FALSE(h.Finished()) << "the report is still out";
  EXPECT_TRUE(mPlatform->IsRoutineRunning("SubmitScore")) << "the work runs on the platform's own object";
  EXPECT_FALSE(mRunner->IsRoutineRunning("SubmitScore"));
  Frames(1);  // the client answers the report; the routine posts the rank query and ends
  EXPECT_FALSE(mPlatform->IsRoutineRunning("SubmitScore"));
  EXPECT_EQ(order, std::vector<std::string>{"submitted"});
  Frames(1);  // the rank arrives after the routine has ended
  EXPECT_TRUE(h.Finished());
  // The scripted client answers the rank query with success but an empty result, which reaches the
  // caller as rank -1 and not as a failure.
  EXPECT_EQ(order, (std::vector<std::string>{"submitted", "rank -1"}));
}

TEST_F(PlatformFacade, DuplidateUGCLevelForwardsItsArgumentsInTheInterfacesOrder) {
  // The object is built by hand because MakePlatform would add a plain GooglePlayPlatform.
  // mPlatform stays null, which is fine since StartPlatform goes through mPlatformObject alone.
  mPlatformObject = engine::SceneObject::Create("Platform");
  auto* platform = mPlatformObject->AddComponent<RecordingPlatform>();
  platform->SetClient(std::make_shared<ScriptedClient>());
  StartPlatform();
  auto world = std::make_shared<LocalWorldData>();
  std::vector<std::string> calls;
  // The facade takes world, completion, failure, name, while the platform's method takes world,
  // name, completion, failure. Both callbacks have the same type, so the compiler would not notice
  // them being swapped.
  mRunner->StartRoutine(Platform::DuplidateUGCLevel(
      world, [&] { calls.push_back("complete"); }, [&] { calls.push_back("fail"); }, "Copy of Basic"));
  EXPECT_EQ(platform->duplicated, world);
  EXPECT_EQ(platform->duplicateTarget, "Copy of Basic");
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"complete", "fail"}));
}

TEST_F(PlatformFacade, PrecacheAndUnsubscribeReturnBeforeTheWorkIsDone) {
  MakePlatform(std::make_shared<ScriptedClient>());
  StartPlatform();
  auto world =
      std::make_shared<LocalWorldData>("Void", "", "Void", "/home/someone/worlds", true, true, false, ItemID{}, false);
  int calledBack = 0;
  Platform::PrecacheWorldInfoDetails(world, [&](WorldInfoPtr) { ++calledBack; });
  EXPECT_EQ(calledBack, 0);
  // The state changes during the call itself, while the callback needs a frame; a caller can
  // therefore see that loading is under way as soon as the call returns.
  EXPECT_EQ(world->precacheMetadataState, WorldInfo::PrecacheState::Loading);
  Frames(1);
  EXPECT_EQ(calledBack, 1);
  Platform::UnsubscribeFromLevel(
      world, [&](WorldInfoPtr) { ++calledBack; }, [&] { ++calledBack; });
  // The counter already stands at 1 from the precache, so either callback of the unsubscribe would
  // push it past the expected value.
  Frames(2);
  EXPECT_EQ(calledBack, 1) << "an operation this platform does not offer calls nobody back";
}
