// [App][EndOfRun] The end-of-run screen and the level-up by keyboard only, by pad only and by mouse only: from
// the launch screen into a run of "Basic", through a level-up, play again, and a second end to the menu, all
// with the one device. Under a display each writes what it shows (level-up-keyboard.png,
// end-of-run-keyboard.png with the way home lit, and so on, in the test's working folder).
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "EndOfRunFixture.h"

namespace {

using app_test::Device;

class EndOfRunDevices : public app_test::DriveBy<app_test::EndOfRun> {
protected:
  // The pointer over a control without a click: it lights up under it.
  void Hover(engine::SceneObject* o) {
    engine::InputScript s;
    s.At(0).MouseMove(ScreenPoint(o));
    Play(std::move(s));
  }
};

TEST_P(EndOfRunDevices, LevelUpPlayAgainAndHome) {
  engine::LogCapture quiet;
  StartGame();
  game = PlayWithTheDevice();
  ASSERT_EQ(game->mCurrentState, GS_Playing);
  Bind();
  Seconds(0.5f);
  Logic().ForceObjectiveFinish(game->mStats.get(), 1);
  EndRun(2500);
  Until([&] { return LevelupOpen(); });
  Seconds(0.5f);
  ExpectSelected(levelup->nextBtn.Get());
  if (device() == Device::Mouse) Hover(levelup->nextBtn.Get());
  Picture("level-up-" + DeviceName() + ".png");
  // Level 2 brings one unlock: next shows the tri reward, and the next press closes the screen.
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(panel->showingLevelupDialog);
    Press(levelup->nextBtn.Get());
  }
  EXPECT_FALSE(panel->showingLevelupDialog);
  Until([&] { return PlayAgainOffered(); });
  Seconds(0.3f);
  Press(PlayAgainButton());
  EXPECT_EQ(game->mCurrentState, GS_Playing) << "another run";

  Seconds(1);
  EndRun(300);
  Until([&] { return PlayAgainOffered(); });
  Seconds(0.3f);
  Down();
  ExpectSelected(HomeButton());
  if (device() == Device::Mouse) Hover(HomeButton());
  Picture("end-of-run-" + DeviceName() + ".png");
  Press(HomeButton());
  Seconds(0.5f);
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_TRUE(launch->gameObject().activeInHierarchy());
  EXPECT_FALSE(over->gameObject().activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(EndOfRun, EndOfRunDevices, app_test::kEachDevice,
                         [](const ::testing::TestParamInfo<Device>& i) { return std::string(app_test::Name(i.param)); });

}  // namespace
