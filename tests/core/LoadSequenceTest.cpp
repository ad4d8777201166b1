// [Core][LoadSequence] The start-up of the game: stage by stage with its log lines, the platform and the
// save, the world list, the splash kept up four seconds, and quitting that flushes the save.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/io/Resources.h"
#include "engine/widgets/UILabel.h"
#include "progression/GameServicesClient.h"
#include "progression/GooglePlayPlatform.h"
#include "ui/UIInput.h"
#include "ui/VantorScreen_Launch.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

using core_test::GameTest;

// A game-services client whose sign-in never answers; nothing else is reached before sign-in settles.
class SilentClient : public GameServicesClient {
public:
  void Poll() override {}
  void Activate() override {}
  bool IsAuthenticated() const override { return false; }
  // The callback is dropped uncalled, so neither success nor failure is ever reported and the
  // sign-in stays undecided.
  void Authenticate(std::function<void(bool)>) override {}
  void SignOut() override {}
  std::string LocalUserId() const override { return ""; }
  std::string LocalUserName() const override { return ""; }
  void ReportProgress(const std::string&, double, std::function<void(bool)>) override {}
  void ReportScore(int64_t, const std::string&, std::function<void(bool)>) override {}
  void LoadScores(const ScoreQuery&, std::function<void(const ScoreQueryResult&)>) override {}
  void SetDefaultLeaderboardForUI(const std::string&) override {}
  bool ShowLeaderboardUI() override { return false; }
  void OpenSavedGame(const std::string&, std::function<void(std::string, SavedGame)>) override {}
  void ReadSavedGame(const SavedGame&, std::function<void(std::string, std::string)>) override {}
  void CommitSavedGame(const SavedGame&, const std::string&, const std::string&,
                       const std::optional<std::vector<uint8_t>>&,
                       std::function<void(std::string, SavedGame)>) override {}
};

// Steps a small scene through the real load sequence. SetUp prepares a first start, RunUntilLoaded
// carries it to its end, and Restart builds a second start over the same stored data. Tests that
// check what survives a quit use the three in that order.
class LoadSequenceTest : public GameTest {
protected:
  void SetUp() override {
    // The base comes first: the lines below write through the screens and game pointers.
    GameTest::SetUp();
    AddLaunchScreen();
    game->runLoadSequence = true;
  }

  // Also called by Restart, because launch points into the current world and has to be set anew
  // once that world is replaced.
  void AddLaunchScreen() {
    engine::SceneObject* o = engine::SceneObject::Create("Screen_Launch");
    // The screen stays off until the load sequence turns it on. The splash test waits for that
    // moment, and the sign-in test expects it not to come.
    o->SetActive(false);
    launch = o->AddComponent<VantorScreen_Launch>();
    engine::SceneObject* status = engine::SceneObject::Create("Status", &o->transform());
    launch->statusLabel = status->AddComponent<engine::UILabel>();
    engine::SceneObject* splash = engine::SceneObject::Create("Splash", &o->transform());
    // Off here, so finding it on later shows that the start-up turned it on. The same goes for the
    // terms below.
    splash->SetActive(false);
    launch->splashScreen = splash;
    launch->splashScreenLabel = splash->AddComponent<engine::UILabel>();
    engine::SceneObject* terms = engine::SceneObject::Create("Terms", &o->transform());
    terms->SetActive(false);
    launch->privacyScreen = terms;
    screens->screen_Launch = launch;
  }

  // Steps until the load sequence is done (or the limit), answering the frames it took.
  int RunUntilLoaded(int limit = 2000) {
    // The limit ends the loop when the sequence stalls. A result equal to the limit does not prove
    // a stall, since the last step may have finished the job, so callers check loadSequenceDone.
    // If that flag is already set, nothing is stepped and the answer is 0.
    int n = 0;
    while (!GameState::loadSequenceDone && n < limit) {
      mWorld->Step();
      ++n;
    }
    return n;
  }

  // Quitting and starting again over the same data folder.
  void Restart() {
    // The renderer and the input system were attached to this world, so they go before it does.
    mRender.reset();
    mInput.reset();
    mWorld.reset();
    core_test::ResetInputAndStrings();
    // Static state such as loadSequenceDone outlives the world. Were that flag still true,
    // RunUntilLoaded would return without a single step.
    core_test::ResetGameProcess();
    engine::Prefs::Reload();
    mWorld = std::make_unique<engine::World>();
    mInput = std::make_unique<engine::InputSystem>(*mWorld);
    mRender = engine::RenderSystem::CreateHeadless(1280, 720);
    mRender->Attach(*mWorld);
    // Lasts until Restart returns, so it covers the building of the scene; each test opens its own
    // capture for the load that follows.
    LogCapture quiet;
    BuildScene();
    AddLaunchScreen();
    game->runLoadSequence = true;
  }

  VantorScreen_Launch* launch = nullptr;
};

// The log lines a start writes, in this order.
TEST_F(LoadSequenceTest, Stages_RunInOrderWithTheirLogLines) {
  // Opened before the first step, so the earliest lines of the sequence are caught too.
  LogCapture cap;
  const int frames = RunUntilLoaded();
  ASSERT_TRUE(GameState::loadSequenceDone) << "not done after " << frames << " frames";

  // Each entry is only the beginning of a line. What follows it, such as the save count or the
  // world directory, is not compared.
  const char* expected[] = {"Loading Velkora version: 1.06",
                            "InitializeInput",
                            "Connected Joysticks: 0",
                            "Speaker mode: ",
                            "Init save count: ",
                            "User World Directory: ",
                            "Init Platform",
                            "Creating Android Platform.",
                            " Strings loaded: ",
                            "Finished version check. Checking save file version...",
                            "version: 1.06",
                            "Loading options...",
                            "Fading out splash screen..",
                            "Load Sequence Done. Time: "};
  // Index of the first log line not yet used. After a match at index 7 the next search begins at
  // 8, so other lines may lie between two entries, but one line can't serve for both and an entry
  // logged too early counts as missing.
  size_t at = 0;
  for (const char* line : expected) {
    SCOPED_TRACE(line);
    auto it = std::find_if(cap.Lines().begin() + static_cast<std::ptrdiff_t>(at), cap.Lines().end(),
                           [&](const engine::LogLine& l) { return l.text.rfind(line, 0) == 0; });
    ASSERT_NE(it, cap.Lines().end()) << "missing, or out of order";
    at = static_cast<size_t>(it - cap.Lines().begin()) + 1;
  }
  // The last match is the "Load Sequence Done" line, and at is one past it. The assertion in the
  // loop ensures that there was a match.
  EXPECT_NE(cap.Lines()[at - 1].text.find("load sequence time: "), std::string::npos);
  // The one error a start may log today: a built-in world whose file is not shipped yet.
  const std::string missingWorld = "Couldn't load resource: ";
  for (const engine::LogLine& l : cap.Lines()) {
    if (l.level != LogLevel::Error) continue;
    if (l.text.rfind(missingWorld, 0) == 0) {
      // The name runs from the end of the prefix to the next space. With no space, find answers
      // npos, the length becomes huge, and substr stops at the end of the text.
      const std::string name =
          l.text.substr(missingWorld.size(), l.text.find(' ', missingWorld.size()) - missingWorld.size());
      // The error is excused only while the world's file really is absent; a file that exists but
      // fails to load still fails the test.
      if (!engine::Resources::Exists("Worlds/" + name)) continue;
    }
    ADD_FAILURE() << "a clean start logged the error: " << l.text;
  }

  // Everything the sequence brings up.
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_TRUE(SaveGame::initialized());
  EXPECT_TRUE(Platform::IsInitialized());
  EXPECT_TRUE(StringManager::IsLoaded());
  EXPECT_TRUE(engine::InputMap::Get().IsAxisDefined("Horiz"));
  ASSERT_TRUE(game->mStats);
  EXPECT_EQ(game->mStats->Level, 1);
  EXPECT_TRUE(game->sunPivot() != nullptr);
  EXPECT_TRUE(game->mMusicGenerator);
  EXPECT_TRUE(game->mMusicGenerator->initialized);
  EXPECT_EQ(game->mMusicGenerator->source->clip(), game->mMusicGenerator->menuLoopSound);
  EXPECT_EQ(game->guiManager.Get(), screens);
  EXPECT_TRUE(screens->initialized);
  EXPECT_FLOAT_EQ(Player::mCameraDefaultFOV, 55);
  EXPECT_FLOAT_EQ(game->mOptions.mMusicVolume, 1.0f);
  EXPECT_EQ(GameState::USER_WORLD_DIR, mTmp / "Documents/VelkoraWorlds");
  EXPECT_EQ(GameState::CACHED_WORLD_DIR, mTmp / "Documents/VelkoraWorlds/CachedCommunityWorlds");
  ASSERT_TRUE(game->serverInfo) << "the Android platform answers the server day at once";
  EXPECT_EQ(GameState::DateCode, game->serverInfo->dateCode);
}

TEST_F(LoadSequenceTest, WorldList_BuiltInWorldsAndPortalWorldsInCatalogueOrder) {
  LogCapture quiet;
  RunUntilLoaded();
  std::vector<std::string> files, portals;
  // A world without a file name shows up as an empty entry and fails the comparison, rather than
  // throwing here.
  for (const auto& w : game->mAllGameTypes) files.push_back(w->localFile.name.value_or(""));
  for (const auto& w : game->mLocalPortalWorlds) portals.push_back(w->localFile.name.value_or(""));
  EXPECT_EQ(files, (std::vector<std::string>{"Basic", "SharedEvents", "Void", "skycity", "fish", "trees",
                                             "SunrisePortal", "Credits"}));
  EXPECT_EQ(portals, (std::vector<std::string>{"Void", "skycity", "fish", "trees", "SunrisePortal"}));
  auto basic = game->FindGameModeByFilename("Basic");
  ASSERT_TRUE(basic);
  EXPECT_EQ(basic->name, "Velkora");
  EXPECT_TRUE(basic->showInMainMenu && basic->hasLeaderboards && basic->optimizedLoad);
  EXPECT_TRUE(basic->IsBuiltInWorld());
  // A development build shows the portal worlds in the main menu; no build runs inside an engine editor.
  auto voidWorld = game->FindGameModeByFilename("Void");
  EXPECT_EQ(voidWorld->showInMainMenu, engine::Application::isDevelopmentBuild());
  EXPECT_FALSE(voidWorld->showInEditorSelection);
  EXPECT_FALSE(game->FindGameModeByFilename("basic")) << "file names match exactly";
  // The portal list shares names with the full list but not objects: looking up a portal's name
  // answers a different object.
  for (const auto& p : game->mLocalPortalWorlds) EXPECT_NE(p, game->FindGameModeByFilename(*p->localFile.name));
}

TEST_F(LoadSequenceTest, Splash_StaysUpFourSecondsThenTheMenuTakesInput) {
  LogCapture quiet;
  // Up to the launch screen's start-up: shown, splash on, UI input off.
  int n = 0;
  while (!launch->gameObject().activeSelf() && n++ < 100) mWorld->Step();
  ASSERT_TRUE(launch->gameObject().activeSelf());
  // One more frame lets the screen, now active, run its own start-up before its state is read.
  mWorld->Step();
  EXPECT_TRUE(launch->splashScreen->activeSelf());
  EXPECT_EQ(launch->splashScreenLabel->text(), "Loading...");
  EXPECT_TRUE(UIInput::disabled());
  const float shownAt = engine::Time::time();

  RunUntilLoaded();
  ASSERT_TRUE(GameState::loadSequenceDone);
  // The wait is the four seconds less what the loading itself took in real time.
  const float onScreen = engine::Time::time() - shownAt + game->loadSequenceElapsed();
  EXPECT_GE(onScreen, GameState::kMinimumLogoSeconds - 1.0f / 30.0f);
  // Loading time can only shorten the wait, so game time alone must not pass the four seconds by
  // more than a small margin.
  EXPECT_LE(engine::Time::time() - shownAt, GameState::kMinimumLogoSeconds + 0.1f);
  EXPECT_FALSE(UIInput::disabled());
  EXPECT_TRUE(launch->privacyScreen->activeSelf()) << "the terms are asked for at the first start";
  mWorld->Step();
  EXPECT_EQ(launch->statusLabel->text(), " Version:1.06");
}

TEST_F(LoadSequenceTest, Quality_StoredLowQualityStartsWithoutBloom) {
  {
    LogCapture quiet;
    RunUntilLoaded();
    // Bloom has to be on in the first run, or finding it off after the restart would prove nothing
    // about the stored level.
    ASSERT_TRUE(bloom->enabled());
    // No save is called after this; the quit on the next line is what the test relies on to carry
    // the value over.
    SaveGame::SetInt("Quality", 1);
    mWorld->SendApplicationQuit();
  }
  Restart();
  LogCapture quiet;
  RunUntilLoaded();
  EXPECT_EQ(SaveGame::GetInt("Quality", 0), 1);
  EXPECT_FALSE(bloom->enabled());
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1) << "the stored level is applied at start-up";
}

TEST_F(LoadSequenceTest, Quit_FlushesWhatNoSaveHasWrittenYet) {
  {
    LogCapture cap;
    RunUntilLoaded();
    // The option is stored as a whole percentage: 37 comes back as a volume of 0.37 after the
    // restart.
    SaveGame::SetInt("opt_music_volume", 37);
    mWorld->SendApplicationQuit();
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Quitting Velkora..."));
  }
  Restart();
  LogCapture quiet;
  RunUntilLoaded();
  EXPECT_FLOAT_EQ(game->mOptions.mMusicVolume, 0.37f);
}

TEST_F(LoadSequenceTest, Quit_DuringTheSplashNeverOverwritesTheSaveWithDefaults) {
  {
    LogCapture quiet;
    RunUntilLoaded();
    SaveGame::SetInt("opt_music_volume", 37);
    // Saved explicitly, so the value is already stored before the interrupted start that follows.
    SaveGame::Save(false, false, false);
    mWorld->SendApplicationQuit();
  }
  // Quit again before the save of the last run is adopted: the store holds only defaults then.
  Restart();
  {
    LogCapture quiet;
    mWorld->Step();
    // The case depends on this: had one step been enough to adopt the save, the quit below would
    // write 37 back and the test would pass without testing anything.
    ASSERT_FALSE(SaveGame::initialized());
    mWorld->SendApplicationQuit();
  }
  Restart();
  LogCapture quiet;
  RunUntilLoaded();
  // Had the early quit written the defaults, the volume would be 1, as on a first start.
  EXPECT_FLOAT_EQ(game->mOptions.mMusicVolume, 0.37f);
}

TEST_F(LoadSequenceTest, SignIn_AnUndecidedSignInKeepsTheSequenceWaiting) {
  // Set before the first step, since the platform is created during the sequence and needs this
  // client from the beginning.
  game->onPlatformCreated = [](GooglePlayPlatform& p) { p.SetClient(std::make_shared<SilentClient>()); };
  LogCapture cap;
  // A fixed number of steps, because the sequence is expected not to finish and RunUntilLoaded
  // would go on to its limit.
  for (int i = 0; i < 120; ++i) mWorld->Step();
  EXPECT_TRUE(SaveGame::initialized()) << "stage 3 ran";
  // Empty means undecided, which is not the same as a sign-in that was refused.
  EXPECT_FALSE(Platform::IsSignedIn().has_value());
  EXPECT_FALSE(cap.Contains("Finished version check.")) << "the launch screen has not heard of the sign-in";
  EXPECT_FALSE(launch->gameObject().activeSelf()) << "nor been started";
  EXPECT_FALSE(GameState::loadSequenceDone);
}

TEST_F(LoadSequenceTest, Terms_AcceptedOnceStayAccepted) {
  {
    LogCapture quiet;
    RunUntilLoaded();
    ASSERT_TRUE(launch->privacyScreen->activeSelf());
    launch->OnClickAcceptTerms(nullptr);
    EXPECT_FALSE(launch->privacyScreen->activeSelf());
    EXPECT_EQ(SaveGame::GetInt("acceptedTerms", 0), 1);
  }
  // Unlike the quit tests, this one sends no application quit before restarting, so the acceptance
  // has to reach the next start without it.
  Restart();
  LogCapture quiet;
  RunUntilLoaded();
  EXPECT_FALSE(launch->privacyScreen->activeSelf()) << "not asked again";
}

}  // namespace
