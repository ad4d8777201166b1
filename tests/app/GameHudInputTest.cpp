// [App][GameHud] The in-run HUD as a player meets it, by keyboard only, by pad only and by mouse only: the game's
// own scenes driven by scripted input from the launch screen into a run of "Basic", then pause, resume, the
// quit question answered no and then yes (back on the launch screen). Under a display each writes pictures
// of its pause panel and of the quit question (hud-paused-keyboard.png, hud-quit-keyboard.png, and so on).
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "core/GameState.h"
#include "ui/VantorScreen_GameHud.h"

using engine::KeyCode;
using engine::LogCapture;
using engine::SceneObject;

namespace {

using app_test::Device;

class GameHudInput : public app_test::DriveBy<app_test::GameStart> {
protected:
  void PauseKey(VantorScreen_GameHud* hud) {
    switch (device()) {
      case Device::Keyboard: Key(KeyCode::Escape); break;
      case Device::Pad: Pad(kPadStart); break;
      case Device::Mouse: Click(hud->pauseButton.Get()); break;
    }
  }
};

TEST_P(GameHudInput, PauseResumeAndTheQuitQuestion) {
  LogCapture quiet;
  StartGame();
  GameState* game = PlayWithTheDevice();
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
  Picture("hud-paused-" + DeviceName() + ".png");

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
  Picture("hud-quit-" + DeviceName() + ".png");
  Back(screens->dialogScreen->cancelButton.Get());
  EXPECT_FALSE(screens->DialogIsActive());
  EXPECT_TRUE(game->Paused());
  EXPECT_EQ(game->mCurrentState, GS_Playing);
  EXPECT_TRUE(hud->resumeButton->activeInHierarchy());

  // And yes: the run ends on the launch screen.
  if (device() != Device::Mouse) {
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

INSTANTIATE_TEST_SUITE_P(EachInput, GameHudInput, app_test::kEachDevice, app_test::DeviceTestName);

}  // namespace
