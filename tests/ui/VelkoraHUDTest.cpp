// The game shell: the pause keys, focus handling, the GUI scale and safe region, screenshots and web links;
// and the screen fades through the sun's light overrides and the camera's colour overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "engine/io/File.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/Texture.h"
#include "engine/widgets/UIGrid.h"
#include "ui/ScreenFadeManager.h"

namespace ui_test {
namespace {

using engine::KeyCode;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

// "yyyy-MM-dd-HH-mm-ss.png", with "_<n>" before ".png" when the second was taken already.
bool IsDateTimeName(const std::string& name) {
  // A 'd' stands for a digit, and the other characters must match as dashes. The 19 characters
  // cover year to second; with ".png" the shortest valid name has 23.
  const std::string pattern = "dddd-dd-dd-dd-dd-dd";
  // The length is tested first because name.size() - 4 is unsigned and would wrap round for a
  // shorter name.
  if (name.size() < pattern.size() + 4 || name.compare(name.size() - 4, 4, ".png") != 0) return false;
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != '-') return false;
  // What stands between the date and ".png": nothing for a plain name, "_12" for one ending in
  // "_12.png".
  const std::string rest = name.substr(pattern.size(), name.size() - 4 - pattern.size());
  if (rest.empty()) return true;
  // A lone "_" is refused by the size test, since all_of is true for an empty range. The cast is
  // needed because isdigit is undefined for negative char values.
  return rest.size() > 1 && rest[0] == '_' &&
         std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

class ShellTest : public UiTest {
protected:
  // This and the three pointers below stay null until MakeShell has run, so a test that skips it
  // must not use them.
  VelkoraHUD* hud = nullptr;
  VantorScreen_GenericDialog* dialog = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::ColorOverlay* overlay = nullptr;

  // A game in the playing state, its main camera with a colour overlay, the shell, and a dialog screen.
  void MakeShell(CurrentGameState state = GS_Playing) {
    AddGame();
    SceneObject* cam = engine::SceneObject::Create("MainCamera");
    cam->SetTag("MainCamera");
    mainCamera = cam->AddComponent<engine::Camera>();
    overlay = cam->AddComponent<engine::ColorOverlay>();
    // Off at the start, so that an enabled overlay later on means a fade switched it on.
    overlay->SetEnabled(false);
    game->primaryCamera = cam;
    game->persistentObjectRoot = engine::SceneObject::Create("Persistent");
    dialog = MakeScreen<VantorScreen_GenericDialog>("Dialog");
    manager->dialogScreen = dialog;
    SceneObject* shell = engine::SceneObject::Create("Shell");
    shell->SetTag("TheHUD");
    hud = shell->AddComponent<VelkoraHUD>();
    Begin();
    hud->Init();
    // The game and the shell each keep the state, so both are told. Setting only one would start
    // the test with the two disagreeing.
    game->mCurrentState = state;
    hud->SetState(state);
    // One frame passes here so that the test doesn't act in the very frame of the state change.
    Step();
  }
};

TEST_F(ShellTest, Shell_PauseKeys_TogglePauseDuringARunOnly) {
  MakeShell();
  Tap(KeyCode::Escape);
  EXPECT_TRUE(game->Paused());
  Tap(KeyCode::P);  // the "Pause" action
  EXPECT_FALSE(game->Paused());
  // Only the state decides here: the same key that paused the run a moment ago is now ignored.
  game->mCurrentState = GS_LaunchScreen;
  Tap(KeyCode::Escape);
  EXPECT_FALSE(game->Paused());
}

// One key press does one thing: it closes the dialog and is not passed on to pause the game as
// well.
TEST_F(ShellTest, Shell_PauseKeys_CloseAnOpenDialogAndLeaveThePauseAsItWas) {
  MakeShell();
  manager->Dialog("Quit run?", "Your progress is lost.", DialogType::OK_CANCEL);
  Tap(KeyCode::Escape);
  EXPECT_FALSE(manager->DialogIsActive());
  EXPECT_FALSE(game->Paused());
}

TEST_F(ShellTest, Shell_PauseKeys_WaitForTheStateChangeAndAPortalReturn) {
  MakeShell();
  game->returningFromPortalWorld = true;
  Tap(KeyCode::Escape);
  EXPECT_FALSE(game->Paused());
  game->returningFromPortalWorld = false;
  // Pressed in the very frame of a state change: too early.
  engine::InputScript s;
  s.At(0).Press(KeyCode::Escape).At(1).Release(KeyCode::Escape);
  mInput->SetScript(std::move(s));
  // Key presses are ignored until this real time. The single frame below falls inside the 0.1 s,
  // and the 0.2 s step afterwards passes it, so the next press counts.
  hud->stateDebounce = engine::Time::realtimeSinceStartup() + 0.1f;
  Step();
  EXPECT_FALSE(game->Paused());
  StepSeconds(0.2f);
  Tap(KeyCode::Escape);
  EXPECT_TRUE(game->Paused());
}

// Only the change from true to false pauses. It sets the pause rather than toggling it, so a
// second exit can't resume a paused game.
TEST_F(ShellTest, Shell_Fullscreen_LeavingItPausesARunAndKeepsAPausedOnePaused) {
  MakeShell();
  hud->CheckFullscreenExit(true);
  EXPECT_FALSE(game->Paused());
  LogCapture log;
  hud->CheckFullscreenExit(false);
  EXPECT_TRUE(game->Paused());
  EXPECT_TRUE(log.Contains("Pausing due to fullscreen exit"));
  // The pause keys are held off for a moment, so a key press around the exit doesn't undo the
  // pause at once.
  EXPECT_GT(hud->stateDebounce, engine::Time::realtimeSinceStartup());
  hud->CheckFullscreenExit(true);
  hud->CheckFullscreenExit(false);
  EXPECT_TRUE(game->Paused());
}

// The shell undoes only what the focus loss did: on the launch screen both the pause and the
// overlay go when the focus returns, with one event each way.
TEST_F(ShellTest, Shell_Focus_OnTheLaunchScreenItPausesAndRaisesTheOverlayUntilTheFocusReturns) {
  MakeShell(GS_LaunchScreen);
  ClickCounter* up = CodeEvent("ActivateStandardDialog");
  ClickCounter* down = CodeEvent("DeactivateStandardDialog");
  mWorld->SendApplicationFocus(false);
  EXPECT_TRUE(game->Paused());
  EXPECT_TRUE(VantorManager::IsStandardDialogActive());
  mWorld->SendApplicationFocus(true);
  EXPECT_FALSE(game->Paused());
  EXPECT_FALSE(VantorManager::IsStandardDialogActive());
  EXPECT_EQ(up->clicks, 1);
  EXPECT_EQ(down->clicks, 1);
}

// During a run the pause outlasts the return of focus. The overlay was up before the loss, so it
// isn't the shell's to lower.
TEST_F(ShellTest, Shell_Focus_DuringARunTheGameStaysPausedAndAnOverlayAlreadyUpStays) {
  MakeShell(GS_Playing);
  VantorManager::ActivateStandardUIDialog();  // a system overlay of the platform
  mWorld->SendApplicationFocus(false);
  EXPECT_TRUE(game->Paused());
  mWorld->SendApplicationFocus(true);
  EXPECT_TRUE(game->Paused());
  EXPECT_TRUE(VantorManager::IsStandardDialogActive());
}

// A focus gain with no loss before it finds nothing to undo, so no closing event is fired.
TEST_F(ShellTest, Shell_Focus_AGainWithoutALossLowersNothing) {
  MakeShell(GS_LaunchScreen);
  ClickCounter* down = CodeEvent("DeactivateStandardDialog");
  mWorld->SendApplicationFocus(true);
  EXPECT_EQ(down->clicks, 0);
}

// The scale is the viewport height divided by 800. At 1600 pixels that is 2, so 2560 by 1600
// becomes 1280 by 800 GUI units; the safe region is one unit larger each way.
TEST_F(ShellTest, Shell_Layout_AFullHeightViewportOn1600PixelsIsScaleTwo) {
  MakeShell();
  mRender->SetHeadlessSize(2560, 1600);
  Step();
  EXPECT_FLOAT_EQ(hud->guiScaleFactor, 2);
  EXPECT_FLOAT_EQ(hud->guiW, 1280);
  EXPECT_FLOAT_EQ(hud->guiH, 800);
  EXPECT_EQ(hud->safeRegionRect, engine::Rect(0, 0, 1281, 801));
  // Half of 1600 is 800 pixels, so the scale falls to 1. The left edge lies at 0.25 * 2560 = 640
  // and the width is 1280, which gives the region below.
  mainCamera->SetRect({0.25f, 0, 0.5f, 0.5f});
  // The window size hasn't changed, so the shell is told by hand to work the layout out again.
  hud->NotifyResolutionChange();
  EXPECT_FLOAT_EQ(hud->guiScaleFactor, 1);
  EXPECT_EQ(hud->safeRegionRect, engine::Rect(640, 0, 1281, 801));
  // Pointer in GUI units, y down from the top of the safe region.
  engine::InputScript s;
  s.At(0).MouseMove({700, 1500});
  Run(std::move(s));
  // 700 - 640 gives 60, and 801 - 1500 gives -699. The value is negative because the pointer lies
  // above the viewport.
  EXPECT_EQ(hud->mousePosGUI, engine::Vector2(60, -699));
}

TEST_F(ShellTest, Shell_Screenshot_SavesAPNGNamedByDateAndTimeAndTwiceTheSizeWithShift) {
  MakeShell();
  LogCapture log;
  Tap(KeyCode::Slash);
  const std::string folder = mTmp / "Documents/Velkora_Screenshots";
  EXPECT_TRUE(log.Contains("Creating screenshots directory: " + folder));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(IsDateTimeName(names[0])) << names[0];
  engine::Texture2D png(1, 1);
  ASSERT_TRUE(png.LoadImage(*engine::ReadFile(folder + "/" + names[0])));
  EXPECT_EQ(png.width(), 1280);

  engine::InputScript s;
  // Shift goes down a frame before Slash and is held through it, so it is already seen as held
  // when the screenshot is taken.
  s.At(0).Press(KeyCode::LeftShift).At(1).Press(KeyCode::Slash).At(2).Release(KeyCode::Slash).Release(KeyCode::LeftShift);
  Run(std::move(s));
  EXPECT_TRUE(log.Contains("Doubling screenshot resolution..."));
  std::string big;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string() != names[0]) big = e.path().string();
  ASSERT_FALSE(big.empty());
  engine::Texture2D png2(1, 1);
  ASSERT_TRUE(png2.LoadImage(*engine::ReadFile(big)));
  EXPECT_EQ(png2.width(), 2560);
  EXPECT_EQ(png2.height(), 1440);
}

// ScreenshotPath needs no shell, only a folder and a time, so the clock can't affect the result.
TEST_F(ShellTest, Shell_Screenshot_TwoInTheSameSecondGetDistinctNames) {
  engine::testing::TempFolder folder;
  std::tm when{};
  when.tm_year = 2025 - 1900;
  // tm_mon counts from 0, so 5 is June and appears as 06; tm_year counts from 1900.
  when.tm_mon = 5;
  when.tm_mday = 7;
  when.tm_hour = 21;
  when.tm_min = 4;
  when.tm_sec = 9;
  const std::string first = VelkoraHUD::ScreenshotPath(folder.path(), when);
  EXPECT_EQ(first, folder / "2025-06-07-21-04-09.png");
  // The function only picks a name. The file has to exist before the next call can see that the
  // name is taken and move on to _1, then _2.
  std::ofstream(first) << "x";
  const std::string second = VelkoraHUD::ScreenshotPath(folder.path(), when);
  EXPECT_EQ(second, folder / "2025-06-07-21-04-09_1.png");
  std::ofstream(second) << "x";
  EXPECT_EQ(VelkoraHUD::ScreenshotPath(folder.path(), when), folder / "2025-06-07-21-04-09_2.png");
}

TEST_F(ShellTest, Shell_Links_OnlyWebAddressesAreOpened) {
  MakeShell();
  LogCapture log;
  VelkoraHUD::DoOpenURL("file:///etc/passwd");
  EXPECT_TRUE(log.Contains("initial URL: file:///etc/passwd"));
  // Either level is accepted; what matters is that the refusal is reported.
  EXPECT_GE(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1u);
}

// --- Screen fades ----------------------------------------------------------------------------------------

class ScreenFadeTest : public ShellTest {
protected:
  // The fade manager's object is active only while a fade has something to show.
  bool FadeShowing() const { return hud->fadeManager->gameObject().activeSelf(); }
  float Alpha() const { return sun->GetCurrentScreenColor(sun->defaultScreenFadeColor).a; }
};

// The fade lasts 1.5 s: 0.5 s held, then 1 s out. At 1.0 s half of the fade-out is done, so alpha
// is near 0.5, and by 1.6 s the override has been removed.
TEST_F(ScreenFadeTest, Fades_Intro_WhiteAtOnceHeldHalfASecondFadedOverOneAndThenOff) {
  MakeShell(GS_LaunchScreen);
  EXPECT_FALSE(FadeShowing());
  EXPECT_FALSE(overlay->enabled());
  const float start = engine::Time::time();
  hud->DoIntroFade();
  EXPECT_TRUE(FadeShowing());
  EXPECT_TRUE(overlay->enabled());
  EXPECT_EQ(overlay->color, engine::Color(1, 1, 1, 1));
  while (engine::Time::time() - start < 0.48f) {
    Step();
    ASSERT_FLOAT_EQ(overlay->color.a, 1);
  }
  while (engine::Time::time() - start < 1.0f) Step();
  EXPECT_GT(overlay->color.a, 0.4f);
  EXPECT_LT(overlay->color.a, 0.6f);
  while (engine::Time::time() - start < 1.6f) Step();
  EXPECT_FALSE(FadeShowing());
  EXPECT_FALSE(overlay->enabled());
  EXPECT_TRUE(sun->mLightAndColorOverrides.empty());
}

// The fade has a hold and a fade-out time, so it is the zero alpha alone that keeps it from
// showing.
TEST_F(ScreenFadeTest, Fades_AFadeWithNoAlphaNeverShows) {
  MakeShell();
  hud->DoScreenFade({1, 0, 0, 0}, 0, 1, 1);
  Step(10);
  EXPECT_FALSE(FadeShowing());
  EXPECT_FALSE(overlay->enabled());
}

TEST_F(ScreenFadeTest, Fades_CancelRemovesOnlyTheLastFadeWithThatTag) {
  MakeShell();
  // The 20 s hold keeps both fades alive throughout. Blue comes first and green second, so the
  // blue left at the end shows that the newer one was removed.
  hud->DoScreenFade({0, 0, 1, 1}, 1, 20, 0, "worldtransition");
  hud->DoScreenFade({0, 1, 0, 1}, 1, 20, 0, "worldtransition");
  hud->CancelScreenFade("no such tag");
  ASSERT_EQ(sun->mLightAndColorOverrides.size(), 2u);
  hud->CancelScreenFade("worldtransition");
  ASSERT_EQ(sun->mLightAndColorOverrides.size(), 1u);
  EXPECT_EQ(sun->mLightAndColorOverrides[0].mOverride->mScreenColor, ColorSerialized(0, 0, 255, 255));
}

TEST_F(ScreenFadeTest, Fades_TwoFadesBlendAndTheOverlayStaysUntilBothHaveGone) {
  MakeShell();
  // A crash flash, then a region-warp flash half a second later.
  hud->DoScreenFade({1, 1, 1, 1}, 0, 0, 1.5f);
  StepSeconds(0.5f);
  hud->DoScreenFade({1, 0.5f, 0, 1}, 1, 1, 1);
  EXPECT_EQ(sun->mLightAndColorOverrides.size(), 2u);
  // This is 1.7 s after the crash flash began, past its 1.5 s. The warp is 1.2 s into its 3 s and
  // so in its hold; the 2 s step below takes it past its end.
  StepSeconds(1.2f);
  // The crash flash is gone, the warp still shows.
  EXPECT_EQ(sun->mLightAndColorOverrides.size(), 1u);
  EXPECT_TRUE(FadeShowing());
  EXPECT_GT(overlay->color.a, 0);
  StepSeconds(2);
  EXPECT_FALSE(FadeShowing());
  EXPECT_FALSE(overlay->enabled());
}

TEST_F(ScreenFadeTest, Fades_AFadeHoldsWhileTheGameIsPausedAndTheScreenColourIsTruncated) {
  MakeShell();
  hud->DoScreenFade({0.5f, 0.999f, 1, 1}, 0, 0.5f, 1);
  // 0.5 * 255 = 127.5 becomes 127 and 0.999 * 255 = 254.7 becomes 254; rounding would give 128 and
  // 255.
  EXPECT_EQ(sun->mLightAndColorOverrides[0].mOverride->mScreenColor, ColorSerialized(127, 254, 255, 255));
  game->SetPaused(true);
  // 3 s is twice the fade's 1.5 s, so it would be over had the pause not stopped its clock. Once
  // resumed, 2 s are enough to finish it.
  StepSeconds(3);
  EXPECT_TRUE(FadeShowing());
  game->SetPaused(false);
  StepSeconds(2);
  EXPECT_FALSE(FadeShowing());
}

}  // namespace
}  // namespace ui_test
