// [App][GameHud] The in-run HUD as a player meets it, by keyboard only, by pad only and by mouse only: the game's
// own scenes driven by scripted input from the launch screen into a run of "Basic", then pause, resume, the
// quit question answered no and then yes (back on the launch screen). Under a display each writes pictures
// of its pause panel and of the quit question (hud-paused-keyboard.png, hud-quit-keyboard.png, and so on).
#include <gtest/gtest.h>

#include <cstdlib>

#include "GameStartFixture.h"
#include "core/GameState.h"
#include "engine/render/Camera.h"
#include "engine/render/Window.h"
#include "ui/VantorScreen_GameHud.h"

using engine::KeyCode;
using engine::LogCapture;
using engine::SceneObject;

namespace {

constexpr int kPad = 7;
// SDL's standard layout.
constexpr int kPadA = 0, kPadB = 1, kPadStart = 6, kPadDown = 12;

enum class Input { Keyboard, Pad, Mouse };

class GameHudInput : public app_test::GameStart, public ::testing::WithParamInterface<Input> {
protected:
  // A hidden window when there is a display (for the pictures), else the headless renderer.
  void StartGame() {
    std::unique_ptr<engine::RenderSystem> rs;
    if (std::getenv("DISPLAY")) {
      LogCapture quiet;
      engine::WindowSettings ws;
      ws.hidden = true;
      // Small: every frame of the way there is drawn, and a software renderer draws them.
      ws.width = 640;
      ws.height = 360;
      rs = engine::RenderSystem::CreateWindowed(ws);
    }
    windowed = rs != nullptr;
    Start(std::move(rs));
    if (GetParam() == Input::Pad) mInput->Queue(engine::InputEvent::ControllerAdded(kPad, "Xbox 360 Controller"));
    RunToLaunchScreen();
    game = GameState::Instance();
  }
  void Pad(int button) {
    engine::InputScript s;
    s.At(0).ControllerButton(kPad, button, true).At(1).ControllerButton(kPad, button, false);
    Play(std::move(s));
  }
  void Click(SceneObject* o) {
    ASSERT_NE(o, nullptr);
    engine::Camera* cam = screens->gameObject().GetComponent<engine::Camera>();
    const engine::Vector3 p = cam->WorldToScreenPoint(o->transform().position());
    engine::InputScript s;
    s.At(0).MouseMove({p.x, p.y}).At(1).MouseButton(0, true).At(2).MouseButton(0, false);
    Play(std::move(s));
  }
  // Takes what is selected (keyboard and pad) or clicks `target` (mouse).
  void Press(SceneObject* target) {
    switch (GetParam()) {
      case Input::Keyboard: Key(KeyCode::Return); break;
      case Input::Pad: Pad(kPadA); break;
      case Input::Mouse: Click(target); break;
    }
  }
  void Back(SceneObject* cancel) {
    switch (GetParam()) {
      case Input::Keyboard: Key(KeyCode::Escape); break;
      case Input::Pad: Pad(kPadB); break;
      case Input::Mouse: Click(cancel); break;
    }
  }
  // Keyboard and pad walk down to `target` (ASSERTed by the caller); the mouse goes there directly.
  void Down(int steps) {
    for (int i = 0; i < steps && GetParam() != Input::Mouse; ++i) {
      if (GetParam() == Input::Keyboard) Key(KeyCode::DownArrow);
      else Pad(kPadDown);
    }
  }
  void PauseKey(VantorScreen_GameHud* hud) {
    switch (GetParam()) {
      case Input::Keyboard: Key(KeyCode::Escape); break;
      case Input::Pad: Pad(kPadStart); break;
      case Input::Mouse: Click(hud->pauseButton.Get()); break;
    }
  }
  bool Selected(SceneObject* o) const { return GetParam() == Input::Mouse || VantorManager::SelectedObject() == o; }
  void Picture(const std::string& file) {
    if (!windowed) return;
    std::shared_ptr<engine::Texture2D> shot = mRender->CaptureFrame();
    ASSERT_TRUE(shot);
    std::vector<uint8_t> png = shot->EncodeToPNG();
    EXPECT_TRUE(engine::WriteFileAtomic(file, std::string(png.begin(), png.end())));
  }
  static const char* Name(Input i) { return i == Input::Keyboard ? "keyboard" : i == Input::Pad ? "pad" : "mouse"; }

  GameState* game = nullptr;
  bool windowed = false;
};

TEST_P(GameHudInput, PauseResumeAndTheQuitQuestion) {
  LogCapture quiet;
  StartGame();
  // Terms, then Play: the first row.
  if (GetParam() == Input::Keyboard) Key(KeyCode::DownArrow);
  Press(&launch->acceptTerms->gameObject());
  ASSERT_FALSE(launch->privacyScreen->activeInHierarchy());
  Press(&launch->modeListContainerGrid->transform().GetChild(0)->gameObject());
  for (int n = 0; game->mCurrentState != GS_Playing && n < 300; ++n) mWorld->Step();
  ASSERT_EQ(game->mCurrentState, GS_Playing) << "Play took the player into a run";
  VantorScreen_GameHud* hud = screens->gameHUD.Get();
  ASSERT_NE(hud, nullptr);
  // The HUD comes up a little way into the run.
  for (int n = 0; !hud->gameObject().activeInHierarchy() && n < 600; ++n) mWorld->Step();
  ASSERT_TRUE(hud->gameObject().activeInHierarchy());
  for (int i = 0; i < 30; ++i) mWorld->Step();
  EXPECT_FALSE(hud->jumpButton->activeInHierarchy()) << "the on-screen jump is for phones; here it is a key";

  PauseKey(hud);
  ASSERT_TRUE(game->Paused());
  EXPECT_TRUE(hud->resumeButton->activeInHierarchy()) << "the pause panel is up";
  EXPECT_TRUE(Selected(hud->resumeButton.Get())) << "Resume waits under the key";
  for (int i = 0; i < 20; ++i) mWorld->Step();
  // Beside the buttons: the run's objectives, without the end-of-run screen's way into the ship.
  VantorScreen_ObjectivesPanel* objectives = screens->screen_Objectives.Get();
  ASSERT_NE(objectives, nullptr);
  EXPECT_TRUE(objectives->gameObject().activeInHierarchy()) << "the pause shows the objectives";
  EXPECT_FALSE(objectives->configureShipBtn->activeInHierarchy());
  EXPECT_FALSE(screens->screen_GameOver->gameObject().activeInHierarchy()) << "only the objectives, not the screen";
  Picture(std::string("hud-paused-") + Name(GetParam()) + ".png");

  Press(hud->resumeButton.Get());
  EXPECT_FALSE(game->Paused());
  for (int i = 0; i < 60; ++i) mWorld->Step();
  EXPECT_FALSE(hud->resumeButton->activeInHierarchy()) << "the panel went with the pause";
  EXPECT_FALSE(objectives->gameObject().activeInHierarchy()) << "and the objectives with it";
  EXPECT_EQ(game->mCurrentState, GS_Playing);

  // The quit question, answered no: still paused, on the panel.
  PauseKey(hud);
  ASSERT_TRUE(game->Paused());
  Down(2);
  ASSERT_TRUE(Selected(hud->mainMenuButton.Get()));
  Press(hud->mainMenuButton.Get());
  ASSERT_TRUE(screens->DialogIsActive()) << "quitting the run asks first";
  for (int i = 0; i < 20; ++i) mWorld->Step();
  Picture(std::string("hud-quit-") + Name(GetParam()) + ".png");
  Back(screens->dialogScreen->cancelButton.Get());
  EXPECT_FALSE(screens->DialogIsActive());
  EXPECT_TRUE(game->Paused());
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  EXPECT_TRUE(hud->resumeButton->activeInHierarchy());

  // And yes: the run ends on the launch screen.
  if (GetParam() != Input::Mouse) {
    ASSERT_TRUE(Selected(hud->mainMenuButton.Get())) << "the selection came back to Quit";
  }
  Press(hud->mainMenuButton.Get());
  ASSERT_TRUE(screens->DialogIsActive());
  Press(screens->dialogScreen->okButton.Get());
  for (int n = 0; game->mCurrentState != GS_LaunchScreen && n < 300; ++n) mWorld->Step();
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_FALSE(game->Paused());
  EXPECT_TRUE(launch->gameObject().activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(EachInput, GameHudInput, ::testing::Values(Input::Keyboard, Input::Pad, Input::Mouse),
                         [](const ::testing::TestParamInfo<Input>& i) {
                           return std::string(i.param == Input::Keyboard ? "KeyboardOnly"
                                              : i.param == Input::Pad    ? "PadOnly"
                                                                         : "MouseOnly");
                         });

}  // namespace
