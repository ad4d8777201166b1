// [Core][WorldEntry] Entering a world behind the loading dialog, the portal trip into the day's portal world
// and back with the run's record, the ways a trip fails (each back to the launch screen with a dialog, Play
// working again), the built-in and apocalypse tests, and the world screens' helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../world/WorldFileDocuments.h"
#include "GameFixture.h"
#include "core/GameUtilities.h"
#include "engine/io/File.h"
#include "engine/services/LocalGameServices.h"
#include "engine/widgets/UILabel.h"
#include "progression/GooglePlayPlatform.h"
#include "progression/ItemID.h"
#include "progression/LocalGameServicesClient.h"
#include "progression/PlayerStatsTables.h"
#include "ui/VantorScreen_GameHud.h"
#include "ui/VantorScreen_GenericDialog.h"
#include "world/WorldSaveLoad.h"

using engine::LogCapture;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

using core_test::GameTest;

// A world file with every default but its name.
std::string WorldDocument(const std::string& name) {
  // The name goes in by plain text replacement, so kDefaultWorld must contain exactly this
  // attribute: if find() misses, replace() throws std::out_of_range. The name is not escaped
  // either, so keep quotes, ampersands and angle brackets out of it.
  std::string doc = worldtest::kDefaultWorld;
  const std::string from = "world_name=\"Unnamed World\"";
  doc.replace(doc.find(from), from.size(), "world_name=\"" + name + "\"");
  return doc;
}

// Each test starts on the launch screen with temporary folders for built-in and user worlds, a
// working platform and just enough screens to observe a trip. Loading is spread over frames, so a
// test calls into the game, steps frames with the helpers and then looks at the game state, the
// labels and the two callback counters.
class WorldEntryTest : public GameTest {
protected:
  void SetUp() override {
    // The base class goes first because everything below works on the game, hud, screens and mTmp
    // it provides.
    GameTest::SetUp();
    LogCapture quiet;
    // The progress record, with the game's own tables.
    SaveGame::Init();
    // InitializeStats fills the object it is handed, so the stats must exist before the call.
    game->mStats = std::make_shared<PlayerCurrentStats>();
    game->mStatsLogic->InitializeStats(*game->mStats);
    // The built-in worlds of this test's own data folder, and the user worlds of its documents folder.
    mData = fs::path(mTmp.path()) / "data";
    // Made before any world is written, since WriteBuiltIn puts its files straight into this
    // folder.
    fs::create_directories(mData / "Worlds");
    engine::Application::SetDataPath(mData.string());
    mUserDir = (fs::path(mTmp.path()) / "Documents" / "VelkoraWorlds").string();
    fs::create_directories(mUserDir);
    GameState::USER_DEFAULT_WORLD_DIR = mUserDir;
    WorldSaveLoad::SetUserDefaultWorldDir(mUserDir);
    InstallPlatform();

    hud->Init();
    engine::SceneObject* sunObj = engine::Instantiate(*game->SunPivotPrefab);
    sunObj->SetActive(true);
    sun = sunObj->GetComponent<SunPivot>();
    game->SetSunPivot(sun);

    // The screens a trip shows: the standard dialog, the user-world message and the HUD's portal indicator.
    engine::SceneObject* dialogObj = engine::SceneObject::Create("Dialog");
    // Hidden from the start, so when DialogShown() turns true it is the game that showed the
    // dialog.
    dialogObj->SetActive(false);
    dialog = dialogObj->AddComponent<VantorScreen_GenericDialog>();
    dialog->title = engine::SceneObject::Create("Title", &dialogObj->transform())->AddComponent<engine::UILabel>();
    dialog->msg = engine::SceneObject::Create("Message", &dialogObj->transform())->AddComponent<engine::UILabel>();
    screens->dialogScreen = dialog;
    screens->userWorldMsg_WorldName = engine::SceneObject::Create("UserWorldName")->AddComponent<engine::UILabel>();
    engine::SceneObject* hudScreen = engine::SceneObject::Create("GameHud");
    auto* gameHud = hudScreen->AddComponent<VantorScreen_GameHud>();
    indicator = engine::SceneObject::Create("PortalIndicator", &hudScreen->transform());
    // Also hidden at first, which lets the portal test tell the moment the game switches it on.
    indicator->SetActive(false);
    gameHud->portalIndicatorObj = indicator;
    screens->gameHUD = gameHud;

    // The day's portal worlds, as the load sequence lists them; "Void" is the one of day 17000.
    game->mLocalPortalWorlds.clear();
    // The order counts, because the day's world is the entry at DateCode modulo the list size:
    // 17000 % 5 = 0 picks "Void". The final true marks an optimised world, whose definition comes
    // from preloadedWorldDefs instead of being read from its file on entry.
    for (const char* file : {"Void", "skycity", "fish", "trees", "SunrisePortal"})
      game->mLocalPortalWorlds.push_back(std::make_shared<LocalWorldData>(
          file, "", file, GameState::BUILTIN_WORLD_DIR, false, false, false, ItemID::Undefined, true));
    GameState::DateCode = 17000;
    // The file has to be on disk before PreLoadWorldDef can read it. "Void" is the one portal
    // world preloaded here, and other tests count on the rest failing with a message that names
    // them.
    WriteBuiltIn("Void", "The Void");
    ASSERT_TRUE(game->PreLoadWorldDef("Void"));
    meadow = UserWorld("Meadow");
  }
  void TearDown() override {
    // The platform and the folder settings outlive a single fixture, so they are reset for
    // whichever test runs next. The base class is torn down last, the reverse of SetUp.
    Platform::SetPlatform(nullptr);
    engine::Application::SetDataPath("");
    WorldSaveLoad::SetUserDefaultWorldDir("");
    GameTest::TearDown();
  }

  // Runs the real platform component against a local account kept in this test's temporary folder,
  // so no network service is involved and tests do not share saved data.
  void InstallPlatform() {
    auto account = std::make_shared<engine::LocalGameServices>(mTmp.path());
    engine::SceneObject* platformObj = engine::SceneObject::Create("Platform");
    auto* platform = platformObj->AddComponent<GooglePlayPlatform>();
    platform->SetClient(std::make_shared<LocalGameServicesClient>(account));
    platformObj->SendMessage("Init", true);
    // Initialisation may need some frames to complete. The loop stops as soon as it is done and
    // gives up after ten, so a platform that stays uninitialised fails the assertion below instead
    // of hanging the test.
    for (int i = 0; i < 10 && !Platform::IsInitialized(); ++i) Frames(1);
    ASSERT_TRUE(Platform::IsInitialized());
  }

  void WriteBuiltIn(const std::string& file, const std::string& worldName) {
    ASSERT_TRUE(engine::WriteFileAtomic((mData / "Worlds" / (file + ".xml")).string(), WorldDocument(worldName)));
  }
  // With no text given, the file gets a valid document whose world name equals the file name. Any
  // other text is written as it stands, which is how tests plant a corrupt world. The check is an
  // EXPECT because ASSERT cannot be used in a function that returns a value. The last flag is
  // false, so entering this world reads the file from disk.
  std::shared_ptr<LocalWorldData> UserWorld(const std::string& file, const std::string& text = "") {
    EXPECT_TRUE(engine::WriteFileAtomic((fs::path(mUserDir) / (file + ".xml")).string(),
                                        text.empty() ? WorldDocument(file) : text));
    return std::make_shared<LocalWorldData>(file, "", file, mUserDir, false, false, false, ItemID::Undefined, false);
  }

  // Steps until the world entry under way has finished (or a bound is hit).
  int FramesUntilLoaded() {
    // Returns at once if nothing is loading yet, so a caller waiting on a portal trip must first
    // step past its fade. The 600-frame bound turns a stuck load into a failed expectation.
    int n = 0;
    while (game->LoadingWorld() && n < 600) {
      Frames(1);
      ++n;
    }
    EXPECT_FALSE(game->LoadingWorld());
    return n;
  }
  // Covers a whole entry: on return the load has ended, one way or the other, and the matching
  // counter has gone up. Tests that need to see the frames in between call EnterGameMode
  // themselves.
  void Enter(std::shared_ptr<WorldInfo> world, std::shared_ptr<GameEnvironmentOverride> parms = nullptr) {
    game->EnterGameMode(std::move(world), std::move(parms), [this] { ++successes; }, [this] { ++failures; });
    FramesUntilLoaded();
  }
  bool DialogShown() const { return dialog->gameObject().activeSelf(); }
  // Fades sit on the sun's stack of light and colour overrides and are told apart by tag. Entries
  // without an override object are skipped before their tag is read.
  bool HasFade(const std::string& tag) const {
    const auto& stack = sun->mLightAndColorOverrides;
    return std::any_of(stack.begin(), stack.end(), [&](const auto& o) { return o.mOverride && o.mOverride->mTag == tag; });
  }
  // Into the day's portal world from a run in Meadow at region 2.
  void IntoThePortalWorld() {
    // Region 2 is set by hand before the portal is touched, because the trip saves the current
    // region and starts the portal world there. The 61 frames outlast the wait under the fade,
    // after which the load itself can be followed. A failed ASSERT leaves only this helper, so
    // callers check where they ended up.
    Enter(meadow);
    ASSERT_EQ(game->mCurrentState, GS_Playing);
    game->spawnManager()->currentStage = 2;
    Player::NotifyEnteringPortal(game->mPlayer.Get());
    game->EnterPortalWorld();
    Frames(61);
    FramesUntilLoaded();
  }

  fs::path mData;
  std::string mUserDir;
  // The scene objects own these components; the fixture only keeps plain pointers for looking at
  // them.
  VantorScreen_GenericDialog* dialog = nullptr;
  engine::SceneObject* indicator = nullptr;
  // The user world most runs start from. It is replaced when a test has to write its file again.
  std::shared_ptr<WorldInfo> meadow;
  // Raised by the callbacks passed to EnterGameMode. They add up over all entries in a test, so
  // tests that enter repeatedly either reset them or expect the running total.
  int successes = 0, failures = 0;
};

TEST_F(WorldEntryTest, Enter_ShowsTheLoadingDialogThenStartsAFreshRun) {
  LogCapture quiet;
  // Called directly instead of through Enter, since the dialog text and the state have to be
  // checked while the load is still going on.
  game->EnterGameMode(meadow, nullptr, [this] { ++successes; }, [this] { ++failures; });
  EXPECT_TRUE(game->LoadingWorld());
  ASSERT_TRUE(DialogShown()) << "the dialog is up in the very frame Play was pressed";
  EXPECT_EQ(dialog->title->text(), "LOADING");
  EXPECT_EQ(dialog->msg->text(), "Please wait...\n\nLoading world file...");
  // Two frames are enough to get past reading the file but not past completing the world, so the
  // second message is on show and the state must still be the launch screen.
  Frames(2);
  EXPECT_TRUE(DialogShown());
  EXPECT_EQ(dialog->msg->text(), "Please wait...\n\nInitializing world...") << "read; now being completed";
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  FramesUntilLoaded();

  EXPECT_FALSE(DialogShown());
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  ASSERT_TRUE(game->worldDef);
  EXPECT_EQ(game->worldDef->worldName, "Meadow");
  EXPECT_TRUE(game->worldDef->fullyLoaded());
  // Compares pointers: the game must keep the very record it was given, not an equal one.
  EXPECT_EQ(game->currentMasterWorldInfo, meadow);
  ASSERT_TRUE(game->roundStats);
  EXPECT_EQ(game->RoundsPlayedThisSession(), 1) << "a fresh run";
  EXPECT_FALSE(game->IsBuiltInMode()) << "a user world";
  EXPECT_FALSE(game->IsApocalypseMode());
}

TEST_F(WorldEntryTest, Enter_TheFirstEntryMarksTheWorldPlayed) {
  LogCapture quiet;
  // Makes sure the flag starts unset; otherwise the value of 1 below would prove nothing.
  ASSERT_EQ(SaveGame::GetInt("HasPlayed_Meadow", 0), 0);
  CallJournal::Begin();
  Enter(meadow);
  std::vector<std::string> calls = CallJournal::End();
  EXPECT_EQ(SaveGame::GetInt("HasPlayed_Meadow", 0), 1);
  // The journal records calls by name. The worlds screen must be told exactly once, as its list
  // has become stale with the new flag.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "VantorScreen_Worlds.SetDirty"), 1);

  game->GotoLaunchScreen(false, false);
  // A new journal for the second entry, so the call noted during the first is not counted again.
  CallJournal::Begin();
  Enter(meadow);
  calls = CallJournal::End();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "VantorScreen_Worlds.SetDirty"), 0) << "only the first entry";
  EXPECT_EQ(successes, 2);
}

TEST_F(WorldEntryTest, Enter_TheLoadingDialogShowsOnlyForARunFromTheStart) {
  struct Case {
    const char* what;
    // At -2 the case passes a null override, which differs from -1, where an override exists but
    // names no region. Only "no override" and region 0 count as a run from the start.
    int startStageIndex;  // -2: no override
    bool dialog;
  };
  for (const Case& c : {Case{"no override", -2, true}, Case{"an override at region 0", 0, true},
                        Case{"an editor test run at region 3", 3, false}, Case{"an override with no region", -1, false}}) {
    SCOPED_TRACE(c.what);
    LogCapture quiet;
    std::shared_ptr<GameEnvironmentOverride> parms;
    if (c.startStageIndex != -2) {
      parms = std::make_shared<GameEnvironmentOverride>();
      parms->startStageIndex = c.startStageIndex;
    }
    // Both callbacks are null here, so the entry must also work for callers that do not want to be
    // told the outcome.
    game->EnterGameMode(meadow, parms, nullptr, nullptr);
    EXPECT_EQ(DialogShown(), c.dialog);
    FramesUntilLoaded();
    EXPECT_EQ(game->mCurrentState, GS_Playing);
    // Pointer equality again, and it covers the first case too, where both sides are null.
    EXPECT_EQ(game->overrideParms(), parms) << "kept as the run's launch parameters";
    // Back to the launch screen, so the next case again starts with no run under way.
    game->GotoLaunchScreen(false, false);
  }
}

// Each case breaks the load at a different point: no file, unreadable XML, no preloaded
// definition, or no world given. All must end alike, with one failure callback, the dialog gone
// and no trace of a run, and a normal entry must then succeed.
TEST_F(WorldEntryTest, Enter_AWorldThatCannotBeHadChangesNothingAndPlayWorksAgain) {
  struct Case {
    const char* what;
    std::shared_ptr<WorldInfo> world;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"a missing file", std::make_shared<LocalWorldData>("Gone", "", "Gone", mUserDir, false, false, false,
                                                          ItemID::Undefined, false),
       "Couldn't find world file: "},
      {"a corrupt file", UserWorld("Broken", "<WorldSaveData><worldDef world_name="), "Couldn't load xml: Broken"},
      {"an optimised world that was not preloaded",
       std::make_shared<LocalWorldData>("Sky", "", "skycity", GameState::BUILTIN_WORLD_DIR, false, false, false,
                                        ItemID::Undefined, true),
       "Couldn't find precached worldDef for :skycity"},
      {"no world at all", nullptr, "EnterGameMode was given no world to enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for every case, so the expected counts stay at one failure here and one success for
    // the entry into Meadow after it.
    successes = failures = 0;
    // A capture per case keeps a message logged by an earlier case from satisfying this one.
    LogCapture cap;
    game->EnterGameMode(c.world, nullptr, [this] { ++successes; }, [this] { ++failures; });
    // The dialog goes up before the world is looked at, so it shows even when the world is null.
    EXPECT_TRUE(DialogShown());
    FramesUntilLoaded();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.logged));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_FALSE(DialogShown()) << "the loading dialog goes";
    EXPECT_EQ(game->mCurrentState, GS_LaunchScreen) << "no run starts";
    EXPECT_FALSE(game->worldDef);
    EXPECT_FALSE(game->spawnManager());
    EXPECT_FALSE(game->LoadingWorld());

    // Play works again.
    Enter(meadow);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(game->mCurrentState, GS_Playing);
    game->GotoLaunchScreen(false, false);
  }
}

TEST_F(WorldEntryTest, Enter_ASecondRequestWhileLoadingIsRefused) {
  LogCapture cap;
  game->EnterGameMode(meadow, nullptr, [this] { ++successes; }, [this] { ++failures; });
  game->EnterGameMode(meadow, nullptr, [this] { ++successes; }, [this] { ++failures; });
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "A world is already loading; not entering \"Meadow\" as well"));
  FramesUntilLoaded();
  // A few frames more, in case the second request had been queued and would only start once the
  // first was done.
  Frames(5);
  EXPECT_EQ(successes, 1) << "one run, not two started over one another";
  // The refused request calls neither of its callbacks: two requests together give one success and
  // no failure.
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(game->RoundsPlayedThisSession(), 1);
}

TEST_F(WorldEntryTest, OptimisedWorld_IsCompletedFromItsPreloadedDefinitionAndReadAgainWhenLeft) {
  LogCapture cap;
  std::shared_ptr<LocalWorldData> voidWorld = game->mLocalPortalWorlds[0];
  // Holding on to the preloaded definition keeps it alive after the world is left, so the later
  // check for a different pointer cannot be fooled by a new object at the same address.
  std::shared_ptr<WorldDefinition> preloaded = game->preloadedWorldDefs.at("Void");
  Enter(voidWorld);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Load optimized level"));
  // The preloaded object itself is completed and becomes the running world; no copy is made.
  ASSERT_EQ(game->worldDef, preloaded);
  EXPECT_TRUE(preloaded->fullyLoaded());
  EXPECT_FALSE(game->preloadedWorldDefs.count("Void")) << "in use: completing merged it for play";

  // Leaving the world is what puts a new definition in the map, and it has to be there again for
  // the second entry to succeed.
  game->GotoLaunchScreen(false, false);
  ASSERT_TRUE(game->preloadedWorldDefs.count("Void")) << "a fresh copy for the next entry";
  EXPECT_NE(game->preloadedWorldDefs.at("Void"), preloaded);
  EXPECT_FALSE(game->preloadedWorldDefs.at("Void")->fullyLoaded());
  Enter(voidWorld);
  EXPECT_EQ(successes, 2);
  EXPECT_EQ(game->worldDef->worldName, "The Void");
}

// The two documents differ only in their world name and the two records only in their file, so the
// difference in apocalypse mode has to come from there. Meadow is entered last to show that
// neither mode sticks.
TEST_F(WorldEntryTest, BuiltInAndApocalypse_FollowTheWorldEntered) {
  WriteBuiltIn("Plain", "Plain");
  WriteBuiltIn("BasicApocalypse", "End Times");
  struct Case {
    const char* file;
    bool builtIn, apocalypse;
  };
  for (const Case& c : {Case{"Plain", true, false}, Case{"BasicApocalypse", true, true}}) {
    SCOPED_TRACE(c.file);
    LogCapture quiet;
    Enter(std::make_shared<LocalWorldData>(c.file, "", c.file, GameState::BUILTIN_WORLD_DIR, true, true, true,
                                           ItemID::Undefined, false));
    ASSERT_EQ(game->mCurrentState, GS_Playing);
    EXPECT_EQ(game->IsBuiltInMode(), c.builtIn);
    EXPECT_EQ(game->IsApocalypseMode(), c.apocalypse);
    game->GotoLaunchScreen(false, false);
  }
  LogCapture quiet;
  Enter(meadow);
  EXPECT_FALSE(game->IsBuiltInMode());
  EXPECT_FALSE(game->IsApocalypseMode()) << "set again at every entry";
}

// Follows one run through both trips. The statistics object is compared by pointer on each side,
// so a new object with copied values would fail, and the round count must stay at 1 because a trip
// is not a new round.
TEST_F(WorldEntryTest, Portal_IntoTheDaysPortalWorldAndBackKeepsTheRunsRecord) {
  LogCapture cap;
  Enter(meadow);
  ASSERT_EQ(game->mCurrentState, GS_Playing);
  std::shared_ptr<CurrentRoundStats> record = game->roundStats;
  record->score = 777;
  record->multiplier = 4;
  record->numJumpPowerups = 2;
  // Region 2 is the number to follow: it is saved with the world, used as the start region there,
  // and becomes 3 on the way back.
  game->spawnManager()->currentStage = 2;

  // The craft touches the portal.
  Player::NotifyEnteringPortal(game->mPlayer.Get());
  game->EnterPortalWorld();
  ASSERT_TRUE(game->portalSaveWorldState);
  EXPECT_EQ(game->portalSaveWorldState->region, 2);
  EXPECT_EQ(game->portalSaveWorldState->worldInfo.localFile.name, "Meadow");
  EXPECT_TRUE(HasFade("worldtransition")) << "the long white fade covers the way";
  // 61 frames carry the trip past its wait under the fade, to where the portal world has begun to
  // load.
  Frames(61);
  EXPECT_TRUE(game->inPortalWorld);
  EXPECT_FALSE(DialogShown()) << "a trip that starts further on shows no loading dialog";
  FramesUntilLoaded();
  // The workshop world is tried first. With none available that is logged as information, not as
  // an error, and the trip goes on with the local list.
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Couldn't load mod world: No workshop portal world info available"));

  // In the day's portal world, at the region the portal was taken in, with the same record.
  ASSERT_TRUE(game->worldDef);
  EXPECT_EQ(game->worldDef->worldName, "The Void");
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  ASSERT_TRUE(game->overrideParms());
  // The saved region is handed over as a launch override, which is also why no loading dialog
  // appeared: 2 is not a run from the start.
  EXPECT_EQ(game->overrideParms()->startStageIndex, 2);
  EXPECT_EQ(game->roundStats, record);
  EXPECT_EQ(record->score, 777);
  EXPECT_EQ(record->multiplier, 4);
  EXPECT_EQ(record->numJumpPowerups, 2);
  EXPECT_TRUE(record->enteredPortal) << "no second portal in this run";
  EXPECT_EQ(game->RoundsPlayedThisSession(), 1);
  EXPECT_EQ(game->currentMasterWorldInfo, meadow) << "statistics keep following the world left";
  EXPECT_FALSE(HasFade("worldtransition"));
  EXPECT_EQ(screens->userWorldMsg_WorldName->text(), "The Void");
  EXPECT_FALSE(indicator->activeSelf());
  // That is 200 frames, a little more than the 180 for which the world's name stays up before the
  // indicator takes over.
  Frames(60 * 3 + 20);
  EXPECT_TRUE(indicator->activeSelf()) << "once the world's name has been shown";

  // Clearing a region there starts the way back.
  EXPECT_FALSE(game->RegionClearedShouldContinue());
  EXPECT_TRUE(game->returningFromPortalWorld);
  EXPECT_FALSE(game->RegionClearedShouldContinue()) << "asked again, still not";
  // The override is gone once the run is back in Meadow, so the start region must be picked up
  // while the load is still under way. The loop covers the fade as well as the load, and its bound
  // stops a trip that does not finish.
  int startRegion = -1;
  int n = 0;
  while ((game->returningFromPortalWorld || game->LoadingWorld()) && n++ < 600) {
    if (game->LoadingWorld() && game->overrideParms()) startRegion = game->overrideParms()->startStageIndex;
    Frames(1);
  }
  EXPECT_EQ(startRegion, 3) << "the region after the one the portal was taken in";
  EXPECT_EQ(game->worldDef->worldName, "Meadow");
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  EXPECT_FALSE(game->inPortalWorld);
  EXPECT_FALSE(game->returningFromPortalWorld);
  EXPECT_FALSE(game->portalSaveWorldState);
  EXPECT_FALSE(game->overrideParms());
  EXPECT_FALSE(indicator->activeSelf());
  EXPECT_EQ(game->roundStats, record);
  EXPECT_EQ(record->score, 777);
  EXPECT_EQ(record->multiplier, 4);
  EXPECT_EQ(game->RoundsPlayedThisSession(), 1);
  EXPECT_TRUE(game->RegionClearedShouldContinue()) << "back home, regions advance again";
  // This scene has no ship to spawn; nothing else may go wrong.
  for (const engine::LogLine& l : cap.Lines())
    EXPECT_TRUE(l.level != LogLevel::Error || l.text == "Couldn't spawn player!") << l.text;
}

// Needs a real Player, unlike the trips above, where only the game's side is of interest.
TEST_F(WorldEntryTest, Portal_TheCraftThatTouchesItStandsStillOutOfSight) {
  engine::SceneObject* craftObj = engine::SceneObject::Create("Craft");
  auto* craft = craftObj->AddComponent<Player>();
  engine::SceneObject* pivot = engine::SceneObject::Create("Pivot", &craftObj->transform());
  // The craft is hidden through its pivot, so the pivot is a child object whose active state can
  // be checked on its own.
  craft->mShipPivot = &pivot->transform();
  craft->bRacing = true;
  // Given speed and set racing beforehand, so that the checks below show the call taking both
  // away.
  craft->mDesiredVelocity = {0, 0, 300};
  LogCapture quiet;
  Player::NotifyEnteringPortal(craft);
  EXPECT_TRUE(craft->enteringPortal);
  EXPECT_TRUE(craft->InShieldOrPortalEvent());
  EXPECT_FALSE(craft->bRacing);
  EXPECT_EQ(craft->mDesiredVelocity, engine::Vector3::zero());
  EXPECT_FALSE(pivot->activeSelf());
  Player::NotifyEnteringPortal(nullptr);  // no craft: nothing
}

TEST_F(WorldEntryTest, Portal_LeftForTheMenusUnderItsFadeTheTripIsOff) {
  LogCapture quiet;
  Enter(meadow);
  Player::NotifyEnteringPortal(game->mPlayer.Get());
  game->EnterPortalWorld();
  game->EnterPortalWorld();  // touched twice: one trip
  // Ten frames are well inside the wait under the fade, so the trip is still pending when the
  // player leaves.
  Frames(10);
  game->GotoLaunchScreen(false, true);
  // Together with the ten before, 80 frames pass, more than the 61 after which a live trip would
  // be loading. If leaving did not cancel it, the portal world would start behind the menu.
  Frames(70);
  EXPECT_FALSE(game->LoadingWorld());
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_FALSE(game->inPortalWorld);
  EXPECT_FALSE(game->worldDef);
  EXPECT_FALSE(HasFade("worldtransition"));
}

TEST_F(WorldEntryTest, Portal_TheDaysPortalWorldIsTheDaySeedModuloTheList) {
  // With five worlds in the list, 17001 % 5 = 1 gives "skycity", 17003 % 5 = 3 gives "trees" and
  // 17004 % 5 = 4 gives "SunrisePortal".
  struct Case {
    int64_t day;
    const char* file;
  };
  // None of these is preloaded here but "Void", so the load names the world it tried.
  for (const Case& c : {Case{17001, "skycity"}, Case{17003, "trees"}, Case{17004, "SunrisePortal"}}) {
    SCOPED_TRACE(c.day);
    LogCapture cap;
    GameState::DateCode = c.day;
    // Reporting that the workshop world failed makes the game fall back on the local list, which
    // reaches the choice without playing a run first.
    game->PortalWorldFailed("test");
    FramesUntilLoaded();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, std::string("Couldn't find precached worldDef for :") + c.file));
  }
}

TEST_F(WorldEntryTest, Portal_AWorldThatWillNotLoadEndsOnTheLaunchScreenWithADialog) {
  struct Case {
    const char* what;
    // Run just before the trip, not when the table is built, so that one case's damage does not
    // reach the other.
    std::function<void()> breakIt;
  };
  const std::vector<Case> cases = {
      {"the portal world is missing", [this] { game->preloadedWorldDefs.erase("Void"); }},
      {"the portal world is corrupt",
       [this] { game->mLocalPortalWorlds[0] = UserWorld("Void", "<WorldSaveData><oops"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture cap;
    c.breakIt();
    // The run in Meadow starts normally; only the portal world fails, by which time the old world
    // has already been left.
    IntoThePortalWorld();
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Couldn't load local portal world!"));
    EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
    EXPECT_TRUE(DialogShown());
    EXPECT_EQ(dialog->msg->text(), "The portal world couldn't be loaded. The run has ended.");
    EXPECT_FALSE(HasFade("worldtransition")) << "the menus are not left under the long white fade";
    EXPECT_FALSE(game->worldDef);
    EXPECT_FALSE(game->spawnManager());
    EXPECT_FALSE(game->inPortalWorld);
    EXPECT_FALSE(game->portalSaveWorldState);

    // Play works again.
    dialog->gameObject().SetActive(false);
    successes = 0;
    Enter(meadow);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(game->mCurrentState, GS_Playing);
    EXPECT_FALSE(game->inPortalWorld);
    game->GotoLaunchScreen(false, false);
    // Repairs both kinds of damage for the next case: the preloaded definition is put back, and
    // the first list entry is again the optimised "Void" in place of the broken user world.
    ASSERT_TRUE(game->PreLoadWorldDef("Void"));
    game->mLocalPortalWorlds[0] = std::make_shared<LocalWorldData>("Void", "", "Void", GameState::BUILTIN_WORLD_DIR,
                                                                   false, false, false, ItemID::Undefined, true);
  }
}

TEST_F(WorldEntryTest, Portal_AFailedReturnEndsOnTheLaunchScreenWithADialog) {
  LogCapture cap;
  IntoThePortalWorld();
  ASSERT_TRUE(game->inPortalWorld);
  ASSERT_EQ(game->worldDef->worldName, "The Void");
  // Removed once the run is in the portal world. The way back reads Meadow from disk again, so it
  // is this second load that fails.
  fs::remove(fs::path(mUserDir) / "Meadow.xml");

  EXPECT_FALSE(game->RegionClearedShouldContinue());
  Frames(61);
  FramesUntilLoaded();
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Couldn't return from portal world!!"));
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_TRUE(DialogShown());
  EXPECT_EQ(dialog->msg->text(), "The world you came from couldn't be loaded again. The run has ended.");
  EXPECT_FALSE(game->worldDef);
  EXPECT_FALSE(game->portalSaveWorldState);
  EXPECT_FALSE(game->returningFromPortalWorld);

  dialog->gameObject().SetActive(false);
  // Writes the deleted file again, as the entry below reads it from disk.
  meadow = UserWorld("Meadow");
  successes = 0;
  Enter(meadow);
  EXPECT_EQ(successes, 1) << "Play works again";
  EXPECT_EQ(game->mCurrentState, GS_Playing);
}

TEST_F(WorldEntryTest, Portal_ARunThatEndsInThePortalWorldRestartsFreshInTheWorldLeft) {
  LogCapture quiet;
  IntoThePortalWorld();
  std::shared_ptr<CurrentRoundStats> record = game->roundStats;
  record->score = 500;

  // It ends while the fade of the way back is up: it stays ended.
  EXPECT_FALSE(game->RegionClearedShouldContinue());
  // The way back has been started but is still under its fade. Dying now must call it off, so
  // after 61 more frames the run is over and still in "The Void".
  game->NotifyPlayerDied();
  Frames(61);
  EXPECT_EQ(game->mCurrentState, GS_GameOver);
  EXPECT_FALSE(game->returningFromPortalWorld);
  EXPECT_TRUE(game->inPortalWorld);
  EXPECT_EQ(game->worldDef->worldName, "The Void");

  // A restart cannot go on in the portal world: it loads the world saved at the portal and starts
  // anew there.
  game->NotifyPlayerRestart();
  FramesUntilLoaded();
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  EXPECT_EQ(game->worldDef->worldName, "Meadow");
  EXPECT_FALSE(game->inPortalWorld);
  EXPECT_FALSE(game->portalSaveWorldState);
  EXPECT_NE(game->roundStats, record) << "a fresh run";
  EXPECT_EQ(game->roundStats->score, 0);
  // The first run and its trip count as one round and the restart as the second.
  EXPECT_EQ(game->RoundsPlayedThisSession(), 2);
}

TEST_F(WorldEntryTest, Utilities_ValidateFileName) {
  // Goes into the default user world folder, where the name check looks for files already present.
  UserWorld("Taken");
  struct Case {
    std::string name;
    bool ok;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"", false, "Must choose a file name."},
      {"my.world", false, "Invalid Characters!"},
      {"..", false, "Invalid Characters!"},
      {"sub/world", false, "Invalid Characters!"},
      {"sub\\world", false, "Invalid Characters!"},
      {std::string("nul\0byte", 8), false, "Invalid Characters!"},
      {"Taken", false, "a file with that name already exists. Please pick another name:"},
      {"Fresh World", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand, so the table shows that the message is overwritten on success too and no
    // old error is left behind.
    std::string error = "stale";
    EXPECT_EQ(GameUtilities::ValidateFileName(c.name, error), c.ok);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(WorldEntryTest, Utilities_WorldIsUnlocked) {
  // Builds a built-in world that differs only in the item it requires.
  auto builtIn = [](ItemID item) {
    return LocalWorldData("B", "", "B", GameState::BUILTIN_WORLD_DIR, true, true, true, item, false);
  };
  // Carries the same item requirement as the locked built-in world below, so it is being a user
  // world that opens it.
  LocalWorldData user("U", "", "U", mUserDir, false, false, false, ItemID::Feature_Multiplier, false);
  EXPECT_TRUE(GameUtilities::WorldIsUnlocked(user)) << "a user world needs nothing";
  EXPECT_TRUE(GameUtilities::WorldIsUnlocked(builtIn(ItemID::Undefined)));
  EXPECT_FALSE(GameUtilities::WorldIsUnlocked(builtIn(ItemID::Feature_Multiplier)));
  PlayerStatsTables tables;
  // The tables are built by hand with one item known, to tell an item that is known but not earned
  // from one that is unlocked.
  tables.mLevelDefs.resize(PlayerStatsTables::kLevelRows);
  tables.mItemDefs.push_back({ItemID::Feature_Multiplier, ""});
  {
    LogCapture quiet;
    game->mStatsLogic->SetTables(std::move(tables));
    game->mStatsLogic->InitializeStats(*game->mStats);
  }
  EXPECT_FALSE(GameUtilities::WorldIsUnlocked(builtIn(ItemID::Feature_Multiplier))) << "known, not yet earned";
  // Sized to the full number of item IDs first, because the ID itself is the index written on the
  // next line.
  game->mStats->mUnlockedItems.assign(kItemIDCount, false);
  game->mStats->mUnlockedItems[static_cast<size_t>(ItemID::Feature_Multiplier)] = true;
  EXPECT_TRUE(GameUtilities::WorldIsUnlocked(builtIn(ItemID::Feature_Multiplier)));
}

// A plain TEST without the fixture, so there is no game controller to ask about items. The same
// requirement that locks a built-in world above then counts as met.
TEST(CoreWorldEntry, WorldIsUnlockedWithoutAGameController) {
  LocalWorldData locked("B", "", "B", GameState::BUILTIN_WORLD_DIR, true, true, true, ItemID::Feature_Multiplier,
                        false);
  EXPECT_TRUE(GameUtilities::WorldIsUnlocked(locked));
}

}  // namespace
