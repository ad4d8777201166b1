// The end-of-run screen's scene (data/ui/GameOver.json) with the menus' scene and no game: the screen shows
// the game-over state with its fixed placeholder values.
#include <gtest/gtest.h>

#include "../engine/io/TempFolder.h"
#include "core/GameState.h"
#include "core/StringManager.h"
#include "core/VKAInput.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UILabel.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameOver.h"

namespace ui_test {
namespace {

using engine::SceneObject;

// Loads the menus' scene and the end-of-run scene into one world and drives them through the
// screen manager. State shared by the whole process is cleared on both sides of the test, and
// saved data goes to a temporary folder.
class GameOverScene : public ::testing::Test {
protected:
  engine::testing::TempFolder tmp;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::InputSystem> input;

  void SetUp() override {
    // The data path and the preferences point into the temporary folder before the world exists,
    // so nothing loaded later reads or writes the user's own files.
    engine::Application::SetPersistentDataPath(tmp.path());
    engine::Prefs::Open(tmp / "prefs.json");
    Reset();
    world = std::make_unique<engine::World>();
    input = std::make_unique<engine::InputSystem>(*world);
  }
  void TearDown() override {
    // The input system was built on the world, so it goes first. The shared state is cleared once
    // no scene object is left to use it.
    input.reset();
    world.reset();
    Reset();
    engine::Prefs::Open("");
    engine::Application::SetPersistentDataPath("");
  }
  static void Reset() {
    VantorManager::ResetProcessState();
    engine::UICamera::ResetState();
    engine::InputMap::Get().Clear();
    VKAInput::ResetProcessState();
    StringManager::Unload();
    GameState::ResetProcessState();
  }
  // A missing object gives a readable marker instead of a crash, but an object that is found must
  // have a label on it or below it.
  std::string Text(const char* name) {
    SceneObject* o = world->Find(name);
    return o ? o->GetComponentInChildren<engine::UILabel>()->text() : "<none>";
  }
};

TEST_F(GameOverScene, WithoutAGame_ShowsItsPlaceholders) {
  engine::LogCapture quiet;
  ASSERT_GE(world->LoadSceneFile("ui/Menus"), 0);
  ASSERT_GE(world->LoadSceneFile("ui/GameOver"), 0);
  VantorManager* manager = VantorManager::Instance();
  ASSERT_NE(manager, nullptr);
  // The manager is told which state to show, and the screen appears some frames later, hence the
  // wait of at most ten.
  manager->TestState = GS_GameOver;
  auto* over = world->FindObjectOfType<VantorScreen_GameOver>(true);
  ASSERT_NE(over, nullptr);
  for (int i = 0; i < 10 && !over->gameObject().activeInHierarchy(); ++i) world->Step();
  ASSERT_TRUE(over->gameObject().activeInHierarchy()) << "the game-over state shows the screen";
  // Waits up to 360 frames and stops as soon as the flag is set, so a screen that never gets there
  // fails the check instead of hanging.
  for (int i = 0; i < 60 * 6 && !over->showPlayAgain; ++i) world->Step();
  EXPECT_TRUE(over->showPlayAgain) << "a second after the left panel: no payout without a game";
  // The score's count-up goes on for its two seconds.
  for (int i = 0; i < 90; ++i) world->Step();
  EXPECT_EQ(over->scoreLabel->text(), "12,121,212");
  EXPECT_EQ(over->rankLabel->text(), "Current Rank: #9");
  EXPECT_EQ(Text("NextLevelLabel"), "Level: 2");
  EXPECT_EQ(Text("Objective_2"), "This is an objective. Do something cool!");
  EXPECT_TRUE(over->configureShipBtn->activeSelf());
  EXPECT_EQ(over->countdownLabel->text(), "") << "no server day without a game";
  // Play again does nothing without a game.
  over->onClickGameOver_PlayAgain(nullptr);
  // Leaving for the main menu is tried as well, and a frame passes so that any change of screen
  // could take effect. The screen must still be up.
  over->onClick_Main(nullptr);
  world->Step();
  EXPECT_TRUE(over->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace ui_test
