// [App][Run] A run of "Basic" flown by the craft itself, hands off, from Play to its end and into the next:
// the craft meets the field, the run ends once, the end-of-run screen is asked for, and a restart flies again.
#include "GameStartFixture.h"
#include "core/Player.h"

namespace app_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;

TEST_F(GameStart, PlayedRun_EndsOnceAndTheNextRunFlies) {
  LogCapture cap;
  Start();
  RunToLaunchScreen();
  GameState* game = PlayFromTheLaunchScreen();
  ASSERT_EQ(game->mCurrentState, GS_Playing);

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Player* craft = game->mPlayer.Get();
    ASSERT_NE(craft, nullptr);
    // Hands off: the craft flies straight into whatever the field puts in its way, or runs out of sun. The
    // first run's payout unlocks speed boosts, and a straight line through them can keep the sun up for good,
    // so the second run steers hard into the field.
    if (run == 1) craft->OverrideSteering(1);
    int frames = 0;
    while (game->mCurrentState == GS_Playing && frames++ < 60 * 600) mWorld->Step();
    ASSERT_EQ(game->mCurrentState, GS_GameOver) << "after " << frames << " frames at x "
                                                << craft->transform().position().x;
    EXPECT_TRUE(craft->Dead());
    if (run == 0)
      EXPECT_EQ(craft->mCurrentLightLevel, 0) << "the sun set on the straight run";
    else
      EXPECT_GT(craft->mCurrentLightLevel, 0) << "the steered run met the field long before the sunset";
    EXPECT_FALSE(craft->bRacing);
    int wait = 0;
    while (!craft->ReadyToRestart() && wait++ < 200) mWorld->Step();
    EXPECT_TRUE(craft->ReadyToRestart());
    EXPECT_NEAR(wait, 90, 2) << "the end-of-run screen 1.5 s after the end";
    for (int i = 0; i < 120; ++i) mWorld->Step();
    EXPECT_EQ(game->mCurrentState, GS_GameOver) << "over stays over";
    game->NotifyPlayerRestart();
    for (int i = 0; i < 10; ++i) mWorld->Step();
    ASSERT_EQ(game->mCurrentState, GS_Playing);
    ASSERT_TRUE(game->mPlayer);
    EXPECT_FALSE(game->mPlayer->Dead());
  }
  for (const engine::LogLine& l : cap.Lines())
    EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace app_test
