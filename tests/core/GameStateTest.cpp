// [Core][GameState] The game states and the run lifecycle: who is told of each change, the order in which a
// run's start drives the neighbours, the end of a run, the quick restart, the way back to the launch screen,
// pause, edit mode, the run's variables, the tri balance and the server day.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameFixture.h"
#include "engine/services/LocalGameServices.h"
#include "progression/GooglePlayPlatform.h"
#include "progression/LocalGameServicesClient.h"
#include "core/VRControls.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/TextMesh.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UITextField.h"
#include "ui/VantorScreen_GenericDialog.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

using core_test::CodeEventProbe;
using core_test::GameTest;

// Drives the game controller through its public calls and checks it from two sides: the state it
// leaves behind, and the journal of calls its neighbours received. Recorded opens a journal, runs
// one step and returns that step's calls in order, with log output captured meanwhile; Count then
// tells how often one call occurs. The fixture readies the game for runs, and the usual path is
// StartRound, some frames, NotifyPlayerDied, then a restart or GotoLaunchScreen. Game time stands
// still until a test steps frames, at sixty to the second unless a test passes its own step.
std::vector<std::string> Recorded(const std::function<void()>& fn) {
  LogCapture quiet;
  CallJournal::Begin();
  fn();
  return CallJournal::End();
}

size_t Count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

// ReadyForRuns builds on what the base SetUp creates, so it comes second; after it a test body can
// call StartRound straight away.
class GameStateTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    ReadyForRuns();
  }
  // A standard dialog the screen manager can show (its parts are not needed to tell whether it is up).
  VantorScreen_GenericDialog* AddDialogScreen() {
    engine::SceneObject* o = engine::SceneObject::Create("Dialog");
    // Hidden from the start, because the tests take activeSelf as the sign that the dialog is up.
    o->SetActive(false);
    auto* d = o->AddComponent<VantorScreen_GenericDialog>();
    screens->dialogScreen = d;
    return d;
  }
};

// Compares the complete journal, so an extra call or a swapped pair fails just as a missing call
// does. A new neighbour call during a run's start has to be added to the list at its place.
TEST_F(GameStateTest, StartRound_DrivesItsNeighboursInOrder) {
  engine::SceneObject* titleObj = engine::SceneObject::Create("IntroTitle");
  auto* title = titleObj->AddComponent<engine::TextMesh>();
  game->introTitleText = title;
  // Leftovers for the start to clear away: a variable from before the run, and a shadow distance
  // of 12 where the default is 150.
  game->SetGameVar("fromBefore", 3);
  engine::QualitySettings::SetShadowDistance(12);
  game->shadowDistanceDefault = 150;

  const std::vector<std::string> calls = Recorded([&] { game->StartRound(false); });
  // The order carries meaning. PlayerStats.ResetRound stands before the two UpdateStat calls,
  // since a reset after them would wipe what they had just counted for the run. The three state
  // announcements come after the world is set up, and the frame rate measurement is started at the
  // beginning and again at the very end.
  const std::vector<std::string> expected = {
      "FPSCounter.StartFPSMeasurement",
      "OstrelAnalytics.StartRound",
      "GameEventStateManager.Reset",
      "WorldSpawnManager.StartRound",
      "SunPivot.SetPlayer",
      "PlayerStats.ResetRound",
      "PlayerStats.UpdateStat MultiplierReached",
      "SunPivot.ResetRound",
      "Player.ResetHud",
      "PlayerStats.UpdateStat RoundsPlayed",
      "VelkoraHUD.DoIntroFade",
      "GC.Collect",
      "MusicGenerator.StartRound",
      "WorldSpawnManager.AddRoundCleanupObj",
      "GameEventStateManager.ExecuteEvent",
      "VelkoraHUD.SetState",
      "MusicGenerator.SetGameState",
      "VantorManager.NotifyStateChange",
      "SunPivot.BeginRound",
      "FPSCounter.StartFPSMeasurement",
  };
  EXPECT_EQ(calls, expected);

  EXPECT_EQ(game->mCurrentState, GS_Playing);
  EXPECT_EQ(screens->mCurrentState, GS_Playing);
  EXPECT_TRUE(music->initialized);
  ASSERT_TRUE(game->roundStats);
  EXPECT_EQ(game->roundStats->multiplier, 1);
  EXPECT_EQ(game->roundStats->currentRoundMaxMultiplier, 1);
  // No frame has been stepped since the start, so the clock still shows the same time and the
  // comparison needs no margin.
  EXPECT_FLOAT_EQ(game->roundStats->roundStartTime, engine::Time::time());
  EXPECT_EQ(game->RoundsPlayedThisSession(), 1);
  EXPECT_EQ(game->GetGameVar("fromBefore"), nullptr) << "the run's variables start empty";
  EXPECT_FLOAT_EQ(engine::QualitySettings::shadowDistance(), 150);
  EXPECT_EQ(title->text(), "Test World");
  EXPECT_TRUE(titleObj->activeSelf()) << "the world's name shows in the first region";
  EXPECT_TRUE(game->IsRoutineRunning("CountRoundTimePlayed"));
  EXPECT_FALSE(sun->mLightAndColorOverrides.empty()) << "the white flash rides on the sun";

  // The spawn manager is a copy of the template, which stays hidden; the start event belongs to the run.
  WorldSpawnManager* manager = game->spawnManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_NE(&manager->gameObject(), game->mSpawnManagerPrefab.Get());
  EXPECT_TRUE(manager->gameObject().activeSelf());
  EXPECT_FALSE(game->mSpawnManagerPrefab->activeSelf());
  ASSERT_EQ(manager->mRoundCleanupObjects.size(), 1u);
  EXPECT_EQ(manager->mRoundCleanupObjects[0]->name(), "GameStartEvent");
}

TEST_F(GameStateTest, StartRound_EveryStateChangeIsAnnouncedAfterItIsStored) {
  // The same state set twice is announced twice; the listeners see the new state already stored.
  const std::vector<std::string> calls = Recorded([&] {
    game->StartRound(false);
    game->GotoLaunchScreen(false, false);
    game->GotoLaunchScreen(false, false);
  });
  // One change to playing and two to the launch screen make 3; a controller that skipped an
  // unchanged state would give 2.
  EXPECT_EQ(Count(calls, "VelkoraHUD.SetState"), 3u);
  EXPECT_EQ(Count(calls, "MusicGenerator.SetGameState"), 3u);
  EXPECT_EQ(Count(calls, "VantorManager.NotifyStateChange"), 3u);
  EXPECT_EQ(screens->mCurrentState, GS_LaunchScreen);
  EXPECT_EQ(music->source->clip(), music->menuLoopSound) << "the director follows to the launch screen";
}

TEST_F(GameStateTest, QuickRestart_KeepsTheWorldAndMakesANewRecord) {
  game->StartRound(false);
  WorldSpawnManager* manager = game->spawnManager();
  // Holding the old record keeps its memory in use, so the new record cannot turn up at the same
  // address and the later pointer comparison means something.
  std::shared_ptr<CurrentRoundStats> first = game->roundStats;
  first->score = 4200;
  std::shared_ptr<WorldDefinition> world = game->worldDef;

  // A restart outside the game-over state is ignored.
  game->NotifyPlayerRestart();
  EXPECT_EQ(game->roundStats, first);

  // The death is what opens the way for a restart; the ignored call above was made while the game
  // was still playing.
  game->NotifyPlayerDied();
  ASSERT_EQ(game->mCurrentState, GS_GameOver);
  const std::vector<std::string> calls = Recorded([&] { game->NotifyPlayerRestart(); });
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  EXPECT_EQ(game->spawnManager(), manager) << "same spawn manager";
  EXPECT_EQ(game->worldDef, world) << "same world";
  EXPECT_NE(game->roundStats, first) << "a new run record";
  EXPECT_EQ(game->roundStats->score, 0);
  EXPECT_EQ(Count(calls, "GC.Collect"), 0u) << "a quick restart skips the controller's collection";
  // The restart counts as a run of its own, so the statistics are reset and the run is reported
  // once each, as in a full start.
  EXPECT_EQ(Count(calls, "PlayerStats.UpdateStat RoundsPlayed"), 1u);
  EXPECT_EQ(Count(calls, "PlayerStats.ResetRound"), 1u);
  EXPECT_EQ(game->RoundsPlayedThisSession(), 2);

  // Pressed twice: the second press finds the game playing and does nothing.
  const std::vector<std::string> again = Recorded([&] { game->NotifyPlayerRestart(); });
  // An empty journal shows that the second press reached no neighbour at all, not merely that the
  // state stayed the same.
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(game->RoundsPlayedThisSession(), 2);
}

// Either portal flag alone makes StartRound carry on with the existing record. The run is still
// reported to the statistics, but the session's count of runs does not move.
TEST_F(GameStateTest, PortalRun_KeepsTheRecordAndDoesNotCountAsAFreshRun) {
  game->StartRound(false);
  std::shared_ptr<CurrentRoundStats> record = game->roundStats;
  record->score = 777;
  // Unlike the starting multiplier of 1, a 4 shows at once if the start value is applied again.
  record->multiplier = 4;

  struct Case {
    const char* what;
    bool inPortal, returning;
  };
  for (const Case& c : {Case{"inside a portal world", true, false}, Case{"on the way back", false, true}}) {
    SCOPED_TRACE(c.what);
    game->inPortalWorld = c.inPortal;
    game->returningFromPortalWorld = c.returning;
    const std::vector<std::string> calls = Recorded([&] { game->StartRound(false); });
    EXPECT_EQ(game->roundStats, record);
    EXPECT_EQ(record->score, 777);
    EXPECT_EQ(record->multiplier, 4) << "the start multiplier is not applied again";
    EXPECT_EQ(Count(calls, "PlayerStats.ResetRound"), 0u);
    EXPECT_EQ(Count(calls, "PlayerStats.UpdateStat MultiplierReached"), 0u);
    EXPECT_EQ(Count(calls, "PlayerStats.UpdateStat RoundsPlayed"), 1u) << "still reported";
    // Still 1 after both trips, from the first start, although each trip reported RoundsPlayed
    // once.
    EXPECT_EQ(game->RoundsPlayedThisSession(), 1);
  }
}

TEST_F(GameStateTest, RoundEnd_RunsOncePerRun) {
  game->StartRound(false);
  // The first call moves the state to game over, and the second finds it there and must not end
  // the neighbours' round again.
  const std::vector<std::string> calls = Recorded([&] {
    game->NotifyPlayerDied();
    game->NotifyPlayerDied();
  });
  EXPECT_EQ(game->mCurrentState, GS_GameOver);
  EXPECT_EQ(screens->mCurrentState, GS_GameOver);
  EXPECT_EQ(Count(calls, "Player.EndRound"), 1u);
  EXPECT_EQ(Count(calls, "SunPivot.EndRound"), 1u);
  EXPECT_EQ(Count(calls, "FPSCounter.EndFPSMeasurement"), 1u);
  // The seconds counter stops once the state is no longer playing.
  Frames(70);
  // 70 frames are about 1.17 s. The counter wakes only after its one-second wait, so it may still
  // be running right after the death and is checked once that wait is over.
  EXPECT_FALSE(game->IsRoutineRunning("CountRoundTimePlayed"));
}

// The offer depends on three things together: the measured frame rate, the saved quality, and
// whether it was already made. Each later case changes what is needed to show that one of them
// alone holds the offer back.
TEST_F(GameStateTest, RoundEnd_LowFrameRateIsOfferedOncePerProgramAndOnlyAtFullQuality) {
  VantorScreen_GenericDialog* dialog = AddDialogScreen();
  struct Run {
    float frameSeconds;
    int quality;
    bool offered;
  };
  // 19.9 frames per second at full quality: offered. A later slow run: not again. Then, in a new program,
  // at low quality: never; and a fast run at full quality: never.
  auto play = [&](const Run& r) {
    // The quality comes from the save: 0 is full and 1 is low.
    SaveGame::SetInt("Quality", r.quality);
    game->StartRound(false);
    // The step length sets the frame rate being measured: 40 steps of 1/19.9 s make about 2 s of
    // play, and 40 steps of 1/60 s about 0.67 s.
    for (int i = 0; i < 40; ++i) mWorld->Step(r.frameSeconds);
    LogCapture cap;
    game->NotifyPlayerDied();
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "FPS counter "));
    const bool shown = dialog->gameObject().activeSelf();
    // Put away again, or the next run would report this run's dialog as its own.
    dialog->gameObject().SetActive(false);
    return shown;
  };
  EXPECT_TRUE(play({1 / 19.9f, 0, true}));
  EXPECT_TRUE(game->mFPSAsk);
  EXPECT_FALSE(play({1 / 10.0f, 0, false})) << "at most once in a program run";
  // Clearing the flag stands for a new program. Without it the two cases below would pass because
  // the offer was already used up, whatever their quality and speed.
  game->mFPSAsk = false;
  EXPECT_FALSE(play({1 / 10.0f, 1, false})) << "already at low quality";
  EXPECT_FALSE(play({1 / 60.0f, 0, false})) << "fast enough";
}

TEST_F(GameStateTest, LowQualityAccepted_SwitchesLevelBloomAndTheSaveKey) {
  // Bloom has to be on at first, or finding it off afterwards would prove nothing.
  ASSERT_TRUE(bloom->enabled());
  game->OnClickOKLowQuality();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
  EXPECT_FALSE(bloom->enabled());
  EXPECT_EQ(SaveGame::GetInt("Quality", 0), 1);
}

// Leaves from game over with both flags set, and checks that the world, the run's objects and the
// marks of a portal trip all go.
TEST_F(GameStateTest, GotoLaunchScreen_ClearsTheWorldAndThePortalTrip) {
  CodeEventProbe* activate = engine::SceneObject::Create("ActivateLaunchScreen")->AddComponent<CodeEventProbe>();
  game->StartRound(false);
  // These references turn null when their object is destroyed, which is how the test can ask later
  // whether it is gone; a plain pointer could not tell.
  engine::Ref<WorldSpawnManager> manager = game->spawnManager();
  engine::Ref<engine::SceneObject> startEvent = manager->mRoundCleanupObjects[0];
  game->portalSaveWorldState = std::make_shared<SavedWorldState>();
  game->inPortalWorld = true;
  game->returningFromPortalWorld = true;
  game->NotifyPlayerDied();
  // The run's start left its own flash here. It is cleared so that an entry found later must come
  // from the way back to the launch screen.
  sun->mLightAndColorOverrides.clear();
  VantorManager::returnToMenuActiveScreen = engine::SceneObject::Create("SomeScreen");

  const std::vector<std::string> calls = Recorded([&] { game->GotoLaunchScreen(true, true); });
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_FALSE(manager) << "the spawn manager goes with the world";
  EXPECT_FALSE(startEvent) << "and so does what it owned for the run";
  EXPECT_EQ(game->worldDef, nullptr);
  EXPECT_EQ(game->portalSaveWorldState, nullptr);
  EXPECT_FALSE(game->inPortalWorld);
  EXPECT_FALSE(game->returningFromPortalWorld);
  EXPECT_FALSE(VantorManager::returnToMenuActiveScreen) << "forced to the root screen";
  EXPECT_EQ(activate->clicks, 1);
  EXPECT_EQ(Count(calls, "MusicGenerator.StopAll"), 1u);
  EXPECT_FALSE(sun->mLightAndColorOverrides.empty()) << "the transition flash";
  // No frame has passed since the call, so the cleanup has started but not yet finished.
  EXPECT_TRUE(game->IsRoutineRunning("ReturedToMenuCleanup"));
}

TEST_F(GameStateTest, GotoLaunchScreen_AfterAnEditorTestRunGoesBackToTheEditor) {
  game->StartRound(false);
  game->NotifyPlayerDied();
  // Override parameters are what mark the run as a test from the editor. Leaving the run uses them
  // up, so a later return to the launch screen does not try the editor again.
  auto parms = std::make_shared<GameEnvironmentOverride>();
  parms->fileName = "MyWorld";
  game->SetOverrideParms(parms);
  LogCapture cap;
  game->GotoLaunchScreen(false, false);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "starting edit mode."));
  EXPECT_EQ(game->overrideParms(), nullptr);
  // The editor cannot load the world back (today it never can): the player lands on the launch screen, not
  // in a game-over state with no world, and the editor that failed goes.
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "going back to the launch screen"));
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_EQ(screens->mCurrentState, GS_LaunchScreen);
  EXPECT_FALSE(game->editor);
  Frames(1);
  // Searched one frame later, because destroyed objects go at the end of a frame; the argument
  // includes inactive objects, so a hidden copy would be found too.
  EXPECT_TRUE(mWorld->FindObjectsOfType<seam::WorldEditor>(true).empty()) << "no editor copy is left behind";
}

TEST_F(GameStateTest, SecondsPlayed_OneCounterPerRunAcrossRestartsAndPortalTrips) {
  // Counts the seconds reported while the given step runs, so each figure below stands for its own
  // stretch of time and not for a running total.
  auto seconds = [&](const std::function<void()>& fn) {
    return Count(Recorded(fn), "PlayerStats.UpdateStat SecondsPlayed");
  };
  game->StartRound(false);
  // 600 frames are 10 s, which gives ten reports.
  EXPECT_EQ(seconds([&] { Frames(600); }), 10u);
  // Death half a second into a second, and a restart at once: the old counter is still waiting.
  Frames(30);
  game->NotifyPlayerDied();
  game->NotifyPlayerRestart();
  // A second counter left running beside the new one would bring this to about 20.
  EXPECT_EQ(seconds([&] { Frames(600); }), 10u) << "counted once after a quick restart";
  // A portal trip starts the run again while it is playing.
  game->inPortalWorld = true;
  game->StartRound(false);
  game->inPortalWorld = false;
  game->returningFromPortalWorld = true;
  game->StartRound(false);
  game->returningFromPortalWorld = false;
  EXPECT_EQ(seconds([&] { Frames(600); }), 10u) << "counted once after a portal trip and back";
  // Paused, no second passes.
  game->SetPaused(true);
  // 120 frames would be 2 s, but pausing sets the time scale to 0, so the counter's wait does not
  // advance.
  EXPECT_EQ(seconds([&] { Frames(120); }), 0u);
}

TEST_F(GameStateTest, EditMode_EntersOnceAndLeavesToTheLaunchScreen) {
  game->GotoLaunchScreen(false, false);
  game->NotifyPlayerEditMode();
  EXPECT_EQ(game->mCurrentState, GS_EditMode);
  // Kept as a reference that follows the object's life: it first shows that the second call made
  // no new editor, and then that leaving destroyed this one.
  engine::Ref<seam::WorldEditor> editor = game->editor;
  ASSERT_TRUE(editor);
  game->NotifyPlayerEditMode();
  EXPECT_EQ(game->editor, editor) << "already in edit mode";

  game->EndEditMode(true);
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  // The editor is only marked for destruction when edit mode ends; it goes with the next frame.
  Frames(1);
  EXPECT_FALSE(editor);
}

TEST_F(GameStateTest, Pause_TwiceIsOnceAndResumingOutsideARunFiresNothing) {
  // The probe is found by its object's name and counts how often the code event fires, so the name
  // must stay as the game spells it.
  CodeEventProbe* deactivate = engine::SceneObject::Create("Pause_Deactivate")->AddComponent<CodeEventProbe>();
  game->StartRound(false);
  std::vector<std::string> calls = Recorded([&] {
    game->SetPaused(true);
    game->SetPaused(true);
  });
  EXPECT_TRUE(game->Paused());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(engine::AudioListener::pause());
  // The second SetPaused(true) finds the game paused and does not open the pause screen again.
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.ActivatePause"), 1u);

  game->SetPaused(false);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(engine::AudioListener::pause());
  EXPECT_EQ(deactivate->clicks, 1);

  game->NotifyPlayerDied();
  // One toggle pauses and the next resumes, now at game over. The pause itself works there, but
  // the count stays at the 1 left by the resume during play.
  game->TogglePause();
  game->TogglePause();
  EXPECT_FALSE(game->Paused());
  EXPECT_EQ(deactivate->clicks, 1) << "resuming at game over fires no code event";
}

// The overlay pauses the game when it opens. Closing it resumes play only if no dialog is showing,
// so that the player does not come back to a running game behind a dialog.
TEST_F(GameStateTest, SystemOverlay_ClosingDuringPlayWithADialogUpLeavesTheGamePaused) {
  VantorScreen_GenericDialog* dialog = AddDialogScreen();
  game->StartRound(false);
  game->SetSystemOverlayActive(true);
  EXPECT_TRUE(game->Paused());
  EXPECT_TRUE(VantorManager::IsStandardDialogActive());
  dialog->gameObject().SetActive(true);
  game->SetSystemOverlayActive(false);
  EXPECT_TRUE(game->Paused()) << "the dialog keeps the game paused";
  // This answer follows the overlay and not the dialog object, which is still active at this
  // point.
  EXPECT_FALSE(VantorManager::IsStandardDialogActive());
  dialog->gameObject().SetActive(false);
  // The game is still paused from the first round, and hiding the dialog alone did not resume it.
  // Opening and closing the overlay once more, now with nothing in the way, does.
  game->SetSystemOverlayActive(true);
  game->SetSystemOverlayActive(false);
  EXPECT_FALSE(game->Paused());
}

TEST_F(GameStateTest, GameVars_LiveForOneRun) {
  game->StartRound(false);
  game->SetGameVar("region", 1);
  // Setting a name again replaces its value; the read below expects 2.
  game->SetGameVar("region", 2);
  ASSERT_NE(game->GetGameVar("region"), nullptr);
  // The value comes back as std::any behind a pointer, so the cast must name the exact stored type
  // or it throws. The pointer is null for a name that was not set, which is why it is checked
  // first.
  EXPECT_EQ(std::any_cast<int>(*game->GetGameVar("region")), 2);
  EXPECT_EQ(game->GetGameVar("never"), nullptr);
  game->NotifyPlayerDied();
  game->NotifyPlayerRestart();
  EXPECT_EQ(game->GetGameVar("region"), nullptr);
}

TEST_F(GameStateTest, Tris_BuyingFor250From1000Leaves750) {
  // The balance starts at zero, so the final 750 is 1000 - 250 with nothing carried over.
  EXPECT_EQ(game->GetTriCount(), 0);
  game->AddTris(1000);
  game->SpendTris(250);
  EXPECT_EQ(game->GetTriCount(), 750);
}

TEST_F(GameStateTest, ServerDay_SetsTheDayAndTellsTheScreens) {
  game->VantorCam = &screens->gameObject();
  auto info = std::make_shared<CurrentServerInfo>();
  // Milliseconds left in the server's day at the moment the answer arrives; the game counts down
  // from there.
  info->dateTimeLeft = 10000;
  info->dateCode = 17000;
  info->leaderboardIndex = 3;
  game->waitingForServerInfo = true;
  // -1 means that no server day is known yet, which keeps it apart from a day with 0 ms left.
  EXPECT_EQ(game->GetWorldTimeLeftMS(), -1);
  game->OnServerInfoReceived(info);
  EXPECT_FALSE(game->waitingForServerInfo);
  EXPECT_EQ(GameState::DateCode, 17000);
  EXPECT_EQ(game->GetDateSeed(), 17000);
  Frames(150);  // 2.5 s
  // After 2.5 s this is 8000 and not 7500: the value is in milliseconds but moves in whole
  // seconds.
  EXPECT_EQ(game->GetWorldTimeLeftMS(), 8000);

  LogCapture cap;
  // Neither a null answer nor a failed request may bring the game down; each is only logged.
  game->OnServerInfoReceived(nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "ServerInfo was null!"));
  game->OnServerInfoFailed("offline");
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Couldnt' get server Info! Error: offline"));
  // A fixed seed other than zero takes the place of the server's day.
  game->FixedSeed = 5;
  EXPECT_EQ(game->GetDateSeed(), 5);
}

TEST_F(GameStateTest, ServerDay_ASessionLeftRunningPastMidnightGetsTheNextDay) {
  using namespace std::chrono;
  // The platform on a clock the test moves: 23:59:50 UTC on day 20000.
  const system_clock::time_point midnight{duration_cast<system_clock::duration>(hours(24) * 20001)};
  // Ten seconds before day 20001 begins, so the date code is still 20000 and 10000 ms are left.
  system_clock::time_point now = midnight - seconds(10);
  // The account and the platform both read now by reference, so one assignment moves the two
  // clocks together and they cannot disagree about the day.
  auto account = std::make_shared<engine::LocalGameServices>(
      mTmp.path(), [&now] { return duration_cast<milliseconds>(now.time_since_epoch()).count(); });
  engine::SceneObject* platformObj = engine::SceneObject::Create("Platform");
  auto* platform = platformObj->AddComponent<GooglePlayPlatform>();
  platform->SetClient(std::make_shared<LocalGameServicesClient>(account));
  platform->SetClock([&now] { return now; });
  {
    LogCapture quiet;
    platformObj->SendMessage("Init", true);
    // Initialising may take some frames, so the test waits, but for at most ten of them, and a
    // failure ends in the check below instead of a hang.
    for (int i = 0; i < 10 && !Platform::IsInitialized(); ++i) Frames(1);
  }
  ASSERT_TRUE(Platform::IsInitialized());
  // The first day is handed over directly; the next one has to be fetched by the game itself.
  game->OnServerInfoReceived(GooglePlayPlatform::MakeServerInfo(now));
  ASSERT_EQ(GameState::DateCode, 20000);
  ASSERT_EQ(game->GetWorldTimeLeftMS(), 10000);

  // The day runs out after 10 s; the game looks at most every 30 s and asks again then, once.
  now = midnight + seconds(20);
  // 29 s of game time. The day ran out after 10 s, yet the game has not looked again.
  Frames(60 * 29);
  EXPECT_EQ(GameState::DateCode, 20000) << "not asked before its 30 s look";
  Frames(60 * 2);
  EXPECT_EQ(GameState::DateCode, 20001) << "the new day arrived";
  EXPECT_FALSE(game->waitingForServerInfo);
  // That is 86380000 ms. The test's clock stayed at 20 s past midnight while 31 s of frames went
  // by, so the frames must not enter this figure.
  EXPECT_EQ(game->serverInfo->dateTimeLeft, 86400000 - 20000) << "measured from the clock when asked";
  // (20001 - 3) % 7 is 19998 % 7, which is 6.
  EXPECT_EQ(game->serverInfo->leaderboardIndex, (20001 - 3) % 7);

  // With the day still running, later looks ask nothing.
  std::shared_ptr<CurrentServerInfo> record = game->serverInfo;
  now = midnight + hours(12);
  // 65 s cover at least two of the 30 s looks. The same record afterwards shows that neither of
  // them fetched a new one.
  Frames(60 * 65);
  EXPECT_EQ(game->serverInfo, record);
  EXPECT_GT(game->GetWorldTimeLeftMS(), 0);
  // The platform is shared by the whole process and its clock reads a local of this test, so it
  // must be let go before the test returns.
  Platform::SetPlatform(nullptr);
}

TEST_F(GameStateTest, Options_StoredAsWholePerCents) {
  struct Case {
    int storedMusic, storedSfx;
    float music, sfx;
  };
  for (const Case& c : {Case{37, 0, 0.37f, 0.0f}, Case{100, 100, 1.0f, 1.0f}}) {
    SaveGame::SetInt("opt_music_volume", c.storedMusic);
    SaveGame::SetInt("opt_sfx_volume", c.storedSfx);
    // false reads the options from the save, and true, further down, writes them to it.
    game->SerializeOptions(false);
    EXPECT_FLOAT_EQ(game->mOptions.mMusicVolume, c.music);
    EXPECT_FLOAT_EQ(game->mOptions.mSfXVolume, c.sfx);
  }
  game->mOptions.mMusicVolume = 0.999f;
  game->mOptions.mSfXVolume = 0.5f;
  LogCapture quiet;
  game->SerializeOptions(true);
  // The fraction is cut off, not rounded: 0.999 becomes 99.9 and is stored as 99.
  EXPECT_EQ(SaveGame::GetInt("opt_music_volume", 0), 99);
  EXPECT_EQ(SaveGame::GetInt("opt_sfx_volume", 0), 50);
}

TEST_F(GameStateTest, SunAngle_RotationPercentIsUnclamped) {
  game->mMinSunAngle = 20;
  game->mMaxSunAngle = 80;
  sun->transform().SetLocalRotation(engine::Quaternion::Euler({0, 0, 50}));
  // (50 - 20) / (80 - 20) is 0.5. The second angle lies past the maximum and gives (110 - 20) /
  // 60, or 1.5, showing that the result is not held to 1.
  EXPECT_NEAR(game->GetRotationPct(), 0.5f, 1e-4f);
  sun->transform().SetLocalRotation(engine::Quaternion::Euler({0, 0, 110}));
  EXPECT_NEAR(game->GetRotationPct(), 1.5f, 1e-4f);
  game->SetSunPivot(nullptr);
  // Without a sun there is no angle to measure, and the answer is 0.
  EXPECT_EQ(game->GetRotationPct(), 0);
}

TEST_F(GameStateTest, Instance_IsTheFirstControllerAndGoesWithIt) {
  EXPECT_EQ(GameState::Instance(), game);
  engine::SceneObject* second = engine::SceneObject::Create("Another");
  second->AddComponent<GameState>();
  EXPECT_EQ(GameState::Instance(), game);
  LogCapture cap;
  // Destroys at once and not at the end of the frame, so the checks below already see the first
  // controller gone. They go through Instance because game no longer points to a live object.
  engine::DestroyImmediate(gameObject);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "nulling GameState"));
  EXPECT_NE(GameState::Instance(), nullptr) << "found again in the scene";
  EXPECT_EQ(&GameState::Instance()->gameObject(), second);
}

TEST_F(GameStateTest, DebugKeys_CheatCodeAndTheResetKeyInDevelopmentBuilds) {
  if (!engine::Application::isDevelopmentBuild()) GTEST_SKIP() << "debug keys exist in development builds only";
  using engine::KeyCode;
  // Plays the keys one after another, each pressed on one frame and released on the next, and
  // tells whether the cheat ran during this typing. Two keys take frames 0 to 3, and the loop
  // steps once more so that the last release is handled.
  auto type = [&](std::vector<KeyCode> keys) {
    engine::InputScript s;
    int f = 0;
    for (KeyCode k : keys) {
      s.At(f++).Press(k);
      s.At(f++).Release(k);
    }
    mInput->SetScript(std::move(s));
    LogCapture cap;
    for (int i = 0; i <= f; ++i) mWorld->Step();
    return cap.Contains(LogLevel::Info, "Level up cheat!");
  };
  const std::vector<KeyCode> code(game->levelUpCheat.begin(), game->levelUpCheat.end());
  // Two keys of the code, a wrong key, then the whole code: the cheat runs once.
  std::vector<KeyCode> keys = {code[0], code[1], KeyCode::X};
  keys.insert(keys.end(), code.begin(), code.end());
  EXPECT_TRUE(type(keys));
  // The progress is back at the start after the cheat, so further keys do not continue a finished
  // code.
  EXPECT_EQ(game->levelupCheatProgress, 0);
  EXPECT_FALSE(type({code[0], code[1], code[0], code[1]})) << "a broken sequence does not finish";

  // The broken sequence leaves progress behind, which is cleared so that the next key is judged
  // alone.
  game->levelupCheatProgress = 0;
  type({KeyCode::T});
  // The balance was 0, so a single press of T gave all 1000.
  EXPECT_EQ(game->GetTriCount(), 1000);

  // R resets everything saved, unless a text field is being typed into.
  engine::Prefs::SetString("kept", "yes");
  engine::SceneObject* field = engine::SceneObject::Create("Field");
  field->AddComponent<engine::UITextField>();
  // With a field selected, R counts as typing and the saved key must survive; the same press
  // without a selection then wipes it.
  engine::UICamera::SetSelectedObject(field);
  type({KeyCode::R});
  EXPECT_TRUE(engine::Prefs::HasKey("kept"));
  engine::UICamera::SetSelectedObject(nullptr);
  type({KeyCode::R});
  EXPECT_FALSE(engine::Prefs::HasKey("kept"));
}

// Runs without the game fixture, so it has to set up the save itself and put the shared control
// mode back when it is done.
TEST(CoreVRControls, ToggleWrapsAndStores) {
  LogCapture quiet;
  SaveGame::ResetProcessState();
  SaveGame::Init();
  VRControls::currentControlMode = VRControls::VRControlMode::HeadLook;
  EXPECT_EQ(VRControls::GetControlModeDesc(), "Head look");
  VRControls::ToggleControls();
  // Head look is the last mode, so the toggle wraps round to the first, which is stored as 0.
  EXPECT_EQ(VRControls::currentControlMode, VRControls::VRControlMode::Default);
  EXPECT_EQ(SaveGame::GetInt("VRControlMode", -1), 0);
  // A value outside the known modes has an empty description, and the next toggle leads back to
  // the default instead of counting on from 7.
  VRControls::currentControlMode = static_cast<VRControls::VRControlMode>(7);
  EXPECT_EQ(VRControls::GetControlModeDesc(), "");
  VRControls::ToggleControls();
  EXPECT_EQ(VRControls::currentControlMode, VRControls::VRControlMode::Default);
  // Starts at a value that is not zero, to show that the output is cleared even when the answer is
  // false.
  float steer = 5;
  EXPECT_FALSE(VRControls::GetVRSteering(steer));
  EXPECT_EQ(steer, 0);
  VRControls::currentControlMode = VRControls::VRControlMode::Default;
  SaveGame::ResetProcessState();
}

}  // namespace
