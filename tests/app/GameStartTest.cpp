// [App][Start] The game as the program starts it: the game's own scenes (the controller's, the menus, the
// launch screen), the load sequence to its end, and the launch screen with its splash, terms panel, main
// menu and status line. Headless always; on a display (Xvfb in CI) the launch screen is also drawn and saved
// in the test's working folder as splash.png (while the game loads), launch-screen.png (the terms panel of a first start), launch-menu.png (the
// menu once they are accepted by keyboard), first-start-keyboard-menu.png (a row down),
// first-start-keyboard-dialog.png (a dialog over it), and run-first-seconds.png (the first seconds of a run
// of "Basic" started with Play).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "GameStartFixture.h"
#include "engine/widgets/UISprite.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSpawnManager.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

using app_test::GameStart;

// Every built-in world reads and loads: no error of the log names a world.
void ExpectNoWorldErrors(const LogCapture& cap) {
  for (const engine::LogLine& l : cap.Lines())
    EXPECT_TRUE(l.level != LogLevel::Error || l.text.find("orld") == std::string::npos) << l.text;
}

TEST_F(GameStart, FirstStart_EndsOnTheLaunchScreenWithTheTermsPanel) {
  LogCapture cap;
  Start();
  for (const engine::LogLine& l : cap.Lines())
    if (l.level != LogLevel::Info) ADD_FAILURE() << "loading the game's scenes logged: " << l.text;
  mWorld->Step();
  EXPECT_FALSE(launch->gameObject().activeSelf()) << "hidden until the save is adopted";

  // The splash: up with the UI input off until the load sequence ends.
  int n = 0;
  while (!launch->gameObject().activeSelf() && n++ < 100) mWorld->Step();
  mWorld->Step();
  ASSERT_TRUE(launch->splashScreen);
  EXPECT_TRUE(launch->splashScreen->activeInHierarchy());
  EXPECT_EQ(launch->splashScreenLabel->text(), "Loading...");
  EXPECT_TRUE(UIInput::disabled());

  RunToLaunchScreen();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Load Sequence Done. Time: "));
  GameState* game = GameState::Instance();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_TRUE(launch->gameObject().activeInHierarchy());
  EXPECT_FALSE(launch->splashScreen) << "the splash's fade ends by removing it";
  EXPECT_FALSE(VantorScreen_Launch::showingLaunchScreen);
  EXPECT_FALSE(UIInput::disabled());
  EXPECT_TRUE(launch->privacyScreen->activeInHierarchy()) << "a first start asks for the terms";
  ASSERT_TRUE(launch->modeListContainerGrid);
  engine::Transform& grid = launch->modeListContainerGrid->transform();
  std::vector<std::string> rows;
  for (engine::Transform* row : grid.children())
    if (engine::UILabel* l = row->gameObject().GetComponentInChildren<engine::UILabel>()) rows.push_back(l->text());
  EXPECT_EQ(rows, (std::vector<std::string>{"Play", "Ship", "Store", "Options"}))
      << "exactly four rows, however often built";
  EXPECT_EQ(launch->GetDefaultSelectedButton(), &launch->acceptTerms->gameObject())
      << "while the terms panel covers the menu, Accept is the default";
  EXPECT_EQ(launch->statusLabel->text(), " Version:1.06");
  EXPECT_EQ(VantorManager::TopMostScreen(), launch);
}

TEST_F(GameStart, Terms_AcceptedAreSavedAndNotAskedAgain) {
  {
    LogCapture quiet;
    Start();
    RunToLaunchScreen();
    ASSERT_TRUE(launch->privacyScreen->activeInHierarchy());
    // Accept through its button, as a click would.
    launch->acceptTerms->OnClick();
    EXPECT_FALSE(launch->privacyScreen->activeSelf());
    Quit();
  }
  LogCapture quiet;
  Start();
  RunToLaunchScreen();
  EXPECT_FALSE(launch->privacyScreen->activeSelf());
  EXPECT_EQ(SaveGame::GetInt("acceptedTerms", 0), 1);
}

TEST_F(GameStart, SaveOfAnotherVersion_IsReportedAfterSignInAndThePostLoginRoutineWaitsForIt) {
  // A save written by an older version of the game.
  {
    LogCapture quiet;
    SaveData old;
    old.Set("gameversion", int32_t{7});
    old.Set("acceptedTerms", int32_t{1});
    engine::Prefs::SetString("XmlSerializedGameData", SaveGame::ConvertKeysToText(old));
    ASSERT_TRUE(engine::Prefs::Save());
  }
  LogCapture quiet;
  Start();
  RunToLaunchScreen();
  EXPECT_TRUE(SaveGame::saveVersionWasReset);
  ASSERT_TRUE(screens->DialogIsActive()) << "the player is told that the save was reset";
  ASSERT_TRUE(screens->dialogScreen->title);
  EXPECT_EQ(screens->dialogScreen->title->text(), *StringManager::GetString("promptHdr_SaveFileReset"));
  EXPECT_TRUE(screens->IsRoutineRunning("PostLoginDialogs"));
  screens->DialogClose();
  mWorld->Step();
  mWorld->Step();
  EXPECT_FALSE(screens->IsRoutineRunning("PostLoginDialogs"));
}

TEST_F(GameStart, Menu_PlayWithoutItsWorldSaysSoAndPlayWorksAgain) {
  // The game's data without the main world.
  const std::string data = mTmp / "data";
  std::filesystem::copy(SUNWARD_DATA_DIR, data, std::filesystem::copy_options::recursive);
  std::filesystem::remove_all(data + "/Worlds");
  engine::Application::SetDataPath(data);
  LogCapture cap;
  Start();
  RunToLaunchScreen();
  GameState* game = GameState::Instance();
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    launch->OnClickedPlayButton(nullptr);
    EXPECT_TRUE(game->LoadingWorld()) << "Play is taken";
    ASSERT_TRUE(screens->dialogScreen);
    EXPECT_EQ(screens->dialogScreen->title->text(), "LOADING");
    int n = 0;
    while (game->LoadingWorld() && n++ < 100) mWorld->Step();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Couldn't find precached worldDef for :Basic"));
    EXPECT_TRUE(screens->DialogIsActive());
    EXPECT_EQ(screens->dialogScreen->title->text(), "Couldn't Play");
    EXPECT_TRUE(launch->gameObject().activeSelf());
    EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
    screens->DialogClose();
  }

  engine::InputScript esc;
  esc.At(0).Press(engine::KeyCode::Escape);
  mInput->SetScript(std::move(esc));
  mWorld->Step();
  EXPECT_TRUE(engine::Application::quitRequested());
  engine::Application::ClearQuitRequest();
  engine::Application::SetDataPath("");
}

TEST_F(GameStart, Play_EntersBasicAndLeavingLeavesNothingOfIt) {
  LogCapture cap;
  Start();
  RunToLaunchScreen();
  launch->acceptTerms->OnClick();
  GameState* game = GameState::Instance();
  ASSERT_TRUE(game->preloadedWorldDefs.count("Basic")) << "preloaded at start-up";
  // The loader's two hidden scratch objects and the dialog's draw calls are made at the first entry and kept;
  // from then on the menus have the same objects after every visit to the world.
  size_t objectsOnTheMenus = 0;

  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    launch->OnClickedPlayButton(nullptr);
    ASSERT_TRUE(screens->dialogScreen);
    EXPECT_TRUE(screens->DialogIsActive());
    EXPECT_EQ(screens->dialogScreen->title->text(), "LOADING");
    int n = 0;
    while (game->LoadingWorld() && n++ < 100) mWorld->Step();
    EXPECT_FALSE(screens->DialogIsActive()) << "the loading dialog goes once the run starts";
    ASSERT_EQ(game->mCurrentState, GS_Playing);
    EXPECT_FALSE(launch->gameObject().activeSelf());
    ASSERT_TRUE(game->currentMasterWorldInfo);
    EXPECT_EQ(game->currentMasterWorldInfo->localFile.name, "Basic");
    EXPECT_TRUE(game->IsBuiltInMode());
    ASSERT_TRUE(game->sunPivot());
    EXPECT_GT(game->sunPivot()->GetCurrentScreenColor(game->sunPivot()->defaultScreenFadeColor).a, 0.5f)
        << "the run opens with the white flash";
    WorldSpawnManager* manager = game->spawnManager();
    ASSERT_NE(manager, nullptr);
    Player* craft = game->mPlayer.Get();
    ASSERT_NE(craft, nullptr) << "the spawn manager spawned the craft";
    const float startX = craft->transform().position().x;

    for (int i = 0; i < 120; ++i) mWorld->Step();
    ASSERT_TRUE(manager->mChunks);
    int chunks = 0;
    for (const SpawnedChunk& c : *manager->mChunks) chunks += c.spawned ? 1 : 0;
    EXPECT_GE(chunks, 4) << "the field is spawning around the craft";
    size_t buildings = 0;
    for (SpawnObjectScriptBase* o : mWorld->FindObjectsOfType<SpawnObjectScriptBase>())
      if (o->gameObject().activeInHierarchy()) ++buildings;
    EXPECT_GT(buildings, 0u);
    if (game->mPlayer) {
      EXPECT_GT(game->mPlayer->transform().position().x, startX) << "the craft flies on";
    }

    // The pause menu's way back to the menus.
    game->StartRoutine(game->GotoLaunchScreen_Async(true, false));
    for (int i = 0; i < 10; ++i) mWorld->Step();
    EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
    EXPECT_TRUE(launch->gameObject().activeInHierarchy());
    EXPECT_FALSE(game->spawnManager());
    EXPECT_FALSE(game->worldDef);
    EXPECT_FALSE(game->mPlayer);
    EXPECT_TRUE(mWorld->FindObjectsOfType<SpawnObjectScriptBase>(true).empty()) << "no spawned object is left";
    if (visit == 0) objectsOnTheMenus = mWorld->objectCount();
    EXPECT_EQ(mWorld->objectCount(), objectsOnTheMenus) << "nothing of the world is left";
    EXPECT_TRUE(game->preloadedWorldDefs.count("Basic")) << "ready for the next Play";
  }
  ExpectNoWorldErrors(cap);
}

TEST_F(GameStart, Portal_FromBasicIntoTheDaysPortalWorldAndBack) {
  LogCapture cap;
  Start();
  RunToLaunchScreen();
  GameState* game = PlayFromTheLaunchScreen();
  ASSERT_EQ(game->mCurrentState, GS_Playing);
  std::shared_ptr<CurrentRoundStats> record = game->roundStats;
  record->score = 1234;
  const int32_t region = game->spawnManager()->CurrentStage();

  // The development build's portal key, as a tester would use it.
  engine::InputScript p;
  p.At(0).Press(engine::KeyCode::P).At(1).Release(engine::KeyCode::P);
  mInput->SetScript(std::move(p));
  int n = 0;
  while (!game->inPortalWorld && n++ < 200) mWorld->Step();
  ASSERT_TRUE(game->inPortalWorld);
  n = 0;
  while (game->LoadingWorld() && n++ < 200) mWorld->Step();
  ASSERT_TRUE(game->worldDef);
  const int64_t day = game->GetDateSeed() % 5;
  const char* names[] = {"The Void", "Sky City", "Undersea", "Mysterious Forest", "Sunrise"};
  EXPECT_EQ(game->worldDef->worldName, names[day]) << "the day's portal world";
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  EXPECT_EQ(game->roundStats, record);
  ASSERT_NE(game->spawnManager(), nullptr);
  EXPECT_EQ(game->spawnManager()->CurrentStage(), region) << "the portal world starts at the region left";
  ASSERT_TRUE(game->mPlayer) << "a craft of its own";
  for (int i = 0; i < 60; ++i) mWorld->Step();

  // The first region cleared there takes the run home, one region on.
  EXPECT_FALSE(game->RegionClearedShouldContinue());
  n = 0;
  while ((game->returningFromPortalWorld || game->LoadingWorld()) && n++ < 300) mWorld->Step();
  EXPECT_EQ(game->worldDef->worldName, "Velkora");
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  EXPECT_EQ(game->spawnManager()->CurrentStage(), region + 1);
  EXPECT_EQ(game->roundStats, record);
  EXPECT_GE(record->score, 1234) << "the score carries across (and grows with the flight there)";
  EXPECT_FALSE(game->portalSaveWorldState);
  ExpectNoWorldErrors(cap);
}

TEST_F(GameStart, HoldingCResetsTheBindingsOnce) {
  LogCapture quiet;
  Start();
  RunToLaunchScreen();
  engine::InputMap::Get().Rebind("Action", "X", "None");
  engine::InputScript hold;
  hold.At(0).Press(engine::KeyCode::C).At(186).Release(engine::KeyCode::C);  // 3.1 s
  mInput->SetScript(std::move(hold));
  for (int i = 0; i < 190; ++i) mWorld->Step();
  EXPECT_EQ(engine::InputMap::Get().GetText("Action", 1), "Space") << "the bindings were reset";
  ASSERT_TRUE(screens->dialogScreen);
  EXPECT_TRUE(screens->DialogIsActive()) << "and the notice shown";
}

TEST_F(GameStart, ALaunchScreenThatFailsToLoadStopsTheStartWithAClearError) {
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
  };
  const Case cases[] = {
      {"missing", nullptr},
      {"not JSON", "{ \"objects\": [ {\"name\": "},
      {"without its screen", R"({"objects": [{"name": "Screen_Launch"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = mTmp / "data";
    std::filesystem::remove_all(data);
    std::filesystem::copy(SUNWARD_DATA_DIR, data, std::filesystem::copy_options::recursive);
    std::filesystem::remove(data + "/ui/Launch.json");
    if (c.text) {
      ASSERT_TRUE(engine::WriteFileAtomic(data + "/ui/Launch.json", c.text));
    }
    engine::Application::SetDataPath(data);
    {
      engine::World world;
      LogCapture cap;
      EXPECT_FALSE(GameScenes::LoadGame(world));
      EXPECT_TRUE(cap.Contains(LogLevel::Error, "The launch screen (ui/Launch) could not be loaded"));
    }
    engine::Application::SetDataPath("");
    app_test::ResetProgram();
  }
}

TEST_F(GameStart, DrawnUnderADisplay) {
  std::unique_ptr<engine::RenderSystem> rs = WindowedRender();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  engine::RenderSystem* render = rs.get();
  LogCapture quiet;
  Start(std::move(rs));

  std::shared_ptr<engine::Texture2D> shot;
  auto save = [&](const char* file) {
    shot = SavePicture(*render, file);
    ASSERT_TRUE(shot);
    // Something is drawn: the top and the bottom of the picture differ (the dusk sky over the skyline).
    const engine::Color32 top = shot->GetPixel32(shot->width() / 2, shot->height() - 4);
    const engine::Color32 bottom = shot->GetPixel32(40, 4);
    EXPECT_NE(top.r + top.g + top.b, bottom.r + bottom.g + bottom.b) << file;
  };
  // The largest change of colour from one pixel row to the next up a column, between two heights given
  // as fractions of the picture from its bottom: a smooth sky or glow changes a little on every row, a
  // banded one jumps at each band.
  auto largestRowStep = [&](int x, float from, float to) {
    int largest = 0;
    const int y0 = static_cast<int>(from * static_cast<float>(shot->height()));
    const int y1 = static_cast<int>(to * static_cast<float>(shot->height()));
    for (int y = y0; y + 1 < y1; ++y) {
      const engine::Color32 a = shot->GetPixel32(x, y), b = shot->GetPixel32(x, y + 1);
      largest = std::max(largest, std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b));
    }
    return largest;
  };
  // A screen-space box around a widget, from its object's corners.
  engine::Camera* uiCam = screens->gameObject().GetComponent<engine::Camera>();
  auto screenBox = [&](engine::SceneObject* o, engine::Vector2 size) {
    const engine::Vector3 a = uiCam->WorldToScreenPoint(o->transform().TransformPoint({-size.x / 2, -size.y / 2, 0}));
    const engine::Vector3 b = uiCam->WorldToScreenPoint(o->transform().TransformPoint({size.x / 2, size.y / 2, 0}));
    return std::array<int, 4>{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)};
  };
  auto pixels = [&](std::array<int, 4> box) {
    std::vector<uint32_t> out;
    for (int y = std::max(0, box[1]); y < std::min(shot->height(), box[3]); y += 3)
      for (int x = std::max(0, box[0]); x < std::min(shot->width(), box[2]); x += 3) {
        const engine::Color32 c = shot->GetPixel32(x, y);
        out.push_back(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
      }
    return out;
  };

  // The splash while the game loads: a night sky that warms smoothly toward the horizon, no band of flat
  // colour across its bottom.
  for (int i = 0; i < 60; ++i) mWorld->Step();
  save("splash.png");
  EXPECT_LE(largestRowStep(60, 0.0f, 0.9f), 6) << "the splash's glow is smooth";
  {
    const engine::Color32 low = shot->GetPixel32(60, 8), high = shot->GetPixel32(60, shot->height() - 8);
    EXPECT_GT(low.r, high.r + 40) << "warm light at the bottom, night at the top";
  }

  RunToLaunchScreen();
  save("launch-screen.png");
  // The sky above the skyline is one smooth ramp.
  EXPECT_LE(largestRowStep(60, 0.55f, 0.98f), 6) << "the launch sky is smooth, not banded";
  // The terms panel: opaque over the menu (hiding the rows changes nothing inside it), and below the title
  // (hiding the panel's box changes nothing on the title).
  engine::SceneObject* box = &launch->privacyScreen->transform().Find("Box")->gameObject();
  engine::SceneObject* title = &launch->transform().Find("Title")->gameObject();
  const auto boxArea = screenBox(box, box->GetComponent<engine::UISprite>()->localSize());
  const auto titleArea = screenBox(title, title->GetComponent<engine::UILabel>()->localSize());
  const std::vector<uint32_t> boxWithRows = pixels(boxArea), titleWithBox = pixels(titleArea);
  launch->modeListContainerGrid->SetActive(false);
  box->SetActive(false);
  mWorld->Step();
  shot = render->CaptureFrame();
  EXPECT_EQ(pixels(titleArea), titleWithBox) << "the terms panel covers part of the title";
  box->SetActive(true);
  mWorld->Step();
  shot = render->CaptureFrame();
  EXPECT_EQ(pixels(boxArea), boxWithRows) << "the menu rows show through the terms panel";
  launch->modeListContainerGrid->SetActive(true);
  mWorld->Step();

  // By keyboard, as a player would: onto Accept, Accept, one row down.
  Key(engine::KeyCode::DownArrow);
  Key(engine::KeyCode::Return);
  ASSERT_FALSE(launch->privacyScreen->activeSelf());
  save("launch-menu.png");
  Key(engine::KeyCode::DownArrow);
  save("first-start-keyboard-menu.png");
  screens->Dialog("Notice.", "Input bindings have been reset. Bindings can be configured in Options screen.",
                  DialogType::OK);
  for (int i = 0; i < 10; ++i) mWorld->Step();
  save("first-start-keyboard-dialog.png");

  // Play, into a run of "Basic"; three seconds in, the white flash is long over and the craft and the field
  // ahead stand out from the sky.
  screens->DialogClose();
  launch->OnClickedPlayButton(nullptr);
  GameState* game = GameState::Instance();
  int n = 0;
  while (game->mCurrentState != GS_Playing && n++ < 200) mWorld->Step();
  ASSERT_EQ(game->mCurrentState, GS_Playing);
  for (int i = 0; i < 180; ++i) mWorld->Step();
  shot = SavePicture(*render, "run-first-seconds.png");
  ASSERT_TRUE(shot);
  const engine::Color32 sky = shot->GetPixel32(shot->width() / 2, shot->height() - 4);
  EXPECT_LT(sky.r + sky.g + sky.b, 3 * 250) << "not still white";
  int samples = 0, notSky = 0;
  for (int y = 0; y < shot->height(); y += 8)
    for (int x = 0; x < shot->width(); x += 8) {
      const engine::Color32 c = shot->GetPixel32(x, y);
      ++samples;
      if (std::abs(int(c.r) - sky.r) + std::abs(int(c.g) - sky.g) + std::abs(int(c.b) - sky.b) > 24) ++notSky;
    }
  EXPECT_GT(notSky * 100, samples) << "more than one in a hundred samples show the craft or the field";
}

}  // namespace

