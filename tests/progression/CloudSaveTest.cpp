/*
 * Checks how a local save and its cloud copy are merged, written back and reloaded. The fixture
 * starts a platform that admits to cloud saves on a scripted client, whose saved games are a plain
 * map the tests fill and read directly. SaveOnline then runs the platform's save routine over
 * several frames and collects its callbacks. A reload into the local store is a separate routine
 * on the platform, ForceLoadFromMergedKeys, which the tests look up by name and which waits while
 * the objectives panel shows a level-up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlatformFixture.h"
#include "engine/io/Log.h"
#include "engine/scene/Messages.h"
#include "progression/Platform.h"
#include "progression/SaveKeys.h"
#include "ui/VantorManager.h"

using engine::LogCapture;
using engine::LogLevel;
using progression_test::PlatformTest;
using progression_test::ScriptedClient;

namespace {

// The cloud half of the saves is specified for a platform that keeps saved games; ours does not, so these
// tests stand one up.
class CloudPlatform : public GooglePlayPlatform {
  ENGINE_COMPONENT(CloudPlatform)
  bool SupportsSaveToCloud() override { return true; }
};
// Lets messages sent by name reach the subclass through the handlers registered for
// GooglePlayPlatform. As the initialiser of a namespace-scope constant it runs before the tests
// do.
const bool kCloudMessages = [] {
  engine::Messages::Inherit<CloudPlatform, GooglePlayPlatform>();
  return true;
}();

// Has no behaviour of its own; it is a component for the tests to start routines on.
class Runner : public engine::Component {
  ENGINE_COMPONENT(Runner)
};

class CloudSave : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    mClient = std::make_shared<ScriptedClient>();
    mPlatformObject = engine::SceneObject::Create("Platform");
    mPlatform = mPlatformObject->AddComponent<CloudPlatform>();
    // The client goes in before StartPlatform, so that the sign-in is already answered by the
    // script.
    mPlatform->SetClient(mClient);
    StartPlatform();
    mRunner = mGameObject->AddComponent<Runner>();
    auto* screens = engine::SceneObject::Create("VantorCamera")->AddComponent<VantorManager>();
    mObjectives = engine::SceneObject::Create("Objectives")->AddComponent<VantorScreen_ObjectivesPanel>();
    screens->screen_Objectives = mObjectives;
    mGame->mStats = std::make_shared<PlayerCurrentStats>();
    // The totals are indexed by PlayerStatType, so the vector needs its full length before a
    // reload writes progress into it.
    mGame->mStats->mStatsTotals.assign(kPlayerStatTypeCount, 0);
  }
  void TearDown() override {
    // The flag is static and outlives the test. A test that stops at a failed ASSERT before
    // clearing it would otherwise leave the next reload waiting.
    VantorScreen_ObjectivesPanel::doingEndGameLevelUp = false;
    PlatformTest::TearDown();
  }

  // A whole save with the given progress.
  static SaveDataPtr Progress(int64_t rounds, int32_t level, int32_t xp) {
    // Starts from a fresh save's keys and overwrites three. The integer widths matter: rounds are
    // stored as int64_t, level and experience as int32_t, and a SaveValue comparison tells the two
    // apart.
    SaveDataPtr map = SaveGame::KeyListToDictionary(SaveGame::FreshSaveList());
    map->Set("RoundsPlayed", rounds);
    map->Set("Stats.Level", level);
    map->Set("Stats.XPTowardsNext", xp);
    return map;
  }
  void PutCloud(const SaveData& map) { mClient->savedGames["VelkoraProgress"] = SaveGame::ConvertKeysToBytes(map); }
  std::optional<SaveGame::KeyList> Cloud() {
    return SaveGame::ParseLoadedBytes(mClient->savedGames["VelkoraProgress"]);
  }

  // Runs an online save to its end; answers what the callbacks said.
  std::vector<std::string> SaveOnline(SaveDataPtr local, bool forceLocal) {
    // The callbacks hold a reference to this local vector, so the routine has to end within the
    // eight frames below, before the function returns.
    std::vector<std::string> said;
    mRunner->StartRoutine(Platform::DoSaveOnline(
        local, forceLocal, [&said] { said.push_back("complete"); },
        [&said](std::string why) { said.push_back("failed: " + why); }));
    Frames(8);
    return said;
  }

  std::shared_ptr<ScriptedClient> mClient;
  Runner* mRunner = nullptr;
  VantorScreen_ObjectivesPanel* mObjectives = nullptr;
};

}  // namespace

TEST_F(CloudSave, ForcingTheLocalVersionWritesItUnmergedAndNeverReloads) {
  // The cloud is far ahead, 500 rounds to 100, so a merge would show in the bytes; the forced
  // write must still match the local save exactly.
  PutCloud(*Progress(500, 20, 0));
  SaveDataPtr local = Progress(100, 5, 10);
  local->Set("Quality", int32_t{1});  // unregistered: a merge would drop it
  LogCapture quiet;
  EXPECT_EQ(SaveOnline(local, true), std::vector<std::string>{"complete"});
  EXPECT_EQ(mClient->savedGames["VelkoraProgress"], SaveGame::ConvertKeysToBytes(*local));
  EXPECT_FALSE(mPlatform->IsRoutineRunning("ForceLoadFromMergedKeys"));
  EXPECT_EQ(mObjectives->forceUpdateCount, 0);
}

TEST_F(CloudSave, ACloudCopyAheadIsWrittenMergedAndReloadedAfterTheLevelUp) {
  PutCloud(*Progress(120, 5, 10));
  SaveDataPtr local = Progress(100, 5, 10);
  // Puts the local copy in the store, so that the 100 read further down proves the reload has not
  // happened yet.
  SaveGame::Load(local);
  VantorScreen_ObjectivesPanel::doingEndGameLevelUp = true;
  LogCapture quiet;
  EXPECT_EQ(SaveOnline(local, false), std::vector<std::string>{"complete"});
  std::optional<SaveGame::KeyList> cloud = Cloud();
  ASSERT_TRUE(cloud);
  SaveDataPtr written = SaveGame::KeyListToDictionary(cloud);
  EXPECT_EQ(*written->Find("RoundsPlayed"), SaveValue(int64_t{120}));

  EXPECT_TRUE(mPlatform->IsRoutineRunning("ForceLoadFromMergedKeys")) << "waits for the level-up sequence";
  EXPECT_EQ(SaveGame::GetLong("RoundsPlayed", 0), 100);
  VantorScreen_ObjectivesPanel::doingEndGameLevelUp = false;
  Frames(1);
  EXPECT_FALSE(mPlatform->IsRoutineRunning("ForceLoadFromMergedKeys"));
  EXPECT_EQ(SaveGame::GetLong("RoundsPlayed", 0), 120) << "the store is the merged copy";
  EXPECT_EQ(mGame->mStats->mStatsTotals[static_cast<size_t>(PlayerStatType::RoundsPlayed)], 120)
      << "and the progress was read from it";
  EXPECT_EQ(mObjectives->forceUpdateCount, 1);
}

TEST_F(CloudSave, ACloudCopyBehindIsMergedButNotReloaded) {
  // Level is equal and the cloud trails in rounds and experience. The merge brings nothing the
  // local save lacks: one commit is made and no reload follows.
  PutCloud(*Progress(90, 6, 50));
  SaveDataPtr local = Progress(100, 6, 100);
  LogCapture quiet;
  EXPECT_EQ(SaveOnline(local, false), std::vector<std::string>{"complete"});
  EXPECT_EQ(mClient->commits, 1);
  EXPECT_FALSE(mPlatform->IsRoutineRunning("ForceLoadFromMergedKeys"));
  EXPECT_EQ(mObjectives->forceUpdateCount, 0);
}

TEST_F(CloudSave, AnUnreadableCloudCopyIsReplacedByTheLocalOne) {
  mClient->savedGames["VelkoraProgress"] = "not a save";
  SaveDataPtr local = Progress(100, 6, 100);
  LogCapture quiet;
  EXPECT_EQ(SaveOnline(local, false), std::vector<std::string>{"complete"});
  EXPECT_EQ(mClient->savedGames["VelkoraProgress"], SaveGame::ConvertKeysToBytes(*local));
  EXPECT_FALSE(mPlatform->IsRoutineRunning("ForceLoadFromMergedKeys"));
}

TEST_F(CloudSave, CloudWritesOfOneRunShareTheCoverPicture) {
  LogCapture quiet;
  SaveOnline(Progress(1, 1, 0), false);
  const auto firstPicture = mPlatform->ScreenImage;
  ASSERT_TRUE(firstPicture);
  ASSERT_TRUE(mClient->lastCover);
  // Copies the bytes, not the pointer, since the second save hands the client a cover again.
  const std::vector<uint8_t> firstCover = *mClient->lastCover;
  EXPECT_EQ(mClient->lastDescription.rfind("Saved Game at ", 0), 0u);
  SaveOnline(Progress(2, 1, 0), false);
  EXPECT_EQ(mClient->commits, 2);
  EXPECT_EQ(mPlatform->ScreenImage, firstPicture);
  EXPECT_EQ(*mClient->lastCover, firstCover);
}

TEST_F(CloudSave, FailuresReachTheCallerWithTheirReasons) {
  LogCapture cap;
  mClient->savedGamesWork = false;
  // The load's own reason goes to the log, while the caller of the save hears just that there were
  // no merged keys.
  EXPECT_EQ(SaveOnline(Progress(1, 1, 0), false), std::vector<std::string>{"failed: Merged keys null"});
  EXPECT_TRUE(cap.Contains("DoLoadOnline failed: Failed to load game from online: InternalError"));

  Platform::SignOut();
  EXPECT_EQ(SaveOnline(Progress(1, 1, 0), false), std::vector<std::string>{"failed: Failed to save game online."});
  std::vector<std::string> said;
  // No frame passes between this start and the check: signed out, the load fails in the routine's
  // first step.
  mRunner->StartRoutine(Platform::DoLoadOnline([&said](std::optional<SaveGame::KeyList>) { said.push_back("loaded"); },
                                               [&said](std::string why) { said.push_back(why); }));
  EXPECT_EQ(said, std::vector<std::string>{"User not logged into Google Play Games."});
}

TEST_F(CloudSave, TheSaveRoutineSavesOnlineWhereThePlatformSupportsIt) {
  SaveGame::Load(Progress(3, 2, 1));
  LogCapture cap;
  // Goes through the game's ordinary save entry point rather than DoSaveOnline, so the outcome is
  // read from the commit count and the log.
  SaveGame::Save(false, true, false);
  Frames(8);
  EXPECT_EQ(mClient->commits, 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Online save done"));
}
