// [Core][Craft] Flight: hover, gravity, jumps, caps and stages, steering, strafing, barrel rolls, banking,
// the stall test and falling out of the world.
#include <cmath>

#include "CraftFixture.h"
#include "engine/input/InputScript.h"

namespace core_test {
namespace {

using engine::Vector3;

class PlayerFlightTest : public CraftTest {};

TEST_F(PlayerFlightTest, Craft_Hover_OverFlatGroundSettlesAtItsHoverHeight) {
  FlatGround();
  FlyingCraft();
  const float floor = 0.65f * H0();
  float lowest = Y();
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    lowest = std::min(lowest, Y());
  }
  // Gravity holds the spring a little below its rest point: 9.81 / 50 units.
  EXPECT_NEAR(Y(), H0(), 0.3f);
  EXPECT_GE(lowest, floor - 1e-3f);
  EXPECT_FALSE(player->IsInAir());
  EXPECT_GT(player->transform().position().x, 1000) << "it flies on";
}

TEST_F(PlayerFlightTest, Craft_Hover_OverARowOfRoofsItRidesUpAndComesBackDown) {
  FlatGround();
  FlyingCraft();
  Frames(60);
  const float x0 = player->transform().position().x;
  // Low roofs (2 units): the craft passes over their edges and the spring lifts it over them.
  for (int i = 0; i < 10; ++i) Box({x0 + 300 + i * 120.0f, 0, -50}, {x0 + 400 + i * 120.0f, 2, 50});
  const float roofEnd = x0 + 300 + 10 * 120.0f;
  float highestOverRoofs = 0;
  float lowest = Y();
  for (int i = 0; i < 300 && player->transform().position().x < roofEnd + 1500; ++i) {
    Frames(1);
    const float x = player->transform().position().x;
    if (x > x0 + 500 && x < roofEnd) highestOverRoofs = std::max(highestOverRoofs, Y());
    lowest = std::min(lowest, Y());
  }
  EXPECT_GT(highestOverRoofs, H0() + 1.0f);
  EXPECT_GT(player->transform().position().x, roofEnd + 1000) << "no roof stopped it";
  EXPECT_NEAR(Y(), H0(), 0.5f) << "back at hover height past the roofs";
  EXPECT_GE(lowest, 0.65f * H0() - 1e-3f);
}

TEST_F(PlayerFlightTest, Craft_Jump_ComesBackToHoverAndCountsADoubleJumpInTheAir) {
  FlatGround();
  FlyingCraft();
  Frames(60);
  game->roundStats->numJumpPowerups = 2;
  player->DoJump();
  EXPECT_FLOAT_EQ(player->mDesiredVelocity.y, 100);
  EXPECT_EQ(game->roundStats->numJumpPowerups, 1);
  float top = 0, lowest = Y();
  for (int i = 0; i < 30; ++i) Frames(1), top = std::max(top, Y());
  ASSERT_TRUE(player->IsInAir());
  CallJournal::Begin();
  player->DoJump();
  const std::vector<std::string> calls = CallJournal::End();
  EXPECT_FLOAT_EQ(player->mDesiredVelocity.y, 100) << "the impulse is set, not added";
  EXPECT_NE(std::find(calls.begin(), calls.end(), "PlayerStats.UpdateStat DoubleJumps"), calls.end());
  player->DoJump();  // none left: nothing
  EXPECT_EQ(game->roundStats->numJumpPowerups, 0);
  for (int i = 0; i < 60 * 40; ++i) {
    Frames(1);
    top = std::max(top, Y());
    lowest = std::min(lowest, Y());
  }
  EXPECT_GT(top, 100);
  EXPECT_NEAR(Y(), H0(), 0.3f);
  EXPECT_GE(lowest, 0.65f * H0() - 1e-3f) << "it never sinks below 0.65 of its hover height";
}

TEST_F(PlayerFlightTest, Craft_Hover_AtHeightZeroTheRayIsSkippedAndTheSpringPushesUp) {
  FlyingCraft();
  player->transform().SetPosition({0, 0, 0});
  mPhysics->SyncTransforms();
  Frames(1);
  EXPECT_NEAR(Y(), 0.65f * H0(), 1e-3f) << "moved up to the floor at once";
  EXPECT_GT(player->mDesiredVelocity.y, 0);
}

TEST_F(PlayerFlightTest, Craft_Speed_CapAndStageTable) {
  struct Case {
    int stage;
    float absoluteMax;
    float cap;
  } cases[] = {{0, 1000, 600}, {1, 1000, 630}, {4, 1000, 720}, {4, 650, 650}, {10, 1000, 900}};
  FlatGround();
  FlyingCraft();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    manager->currentStage = c.stage;
    player->absoluteMaxSpeed = c.absoluteMax;
    EXPECT_FLOAT_EQ(player->CurrentMaxSpeed(), c.cap);
    EXPECT_FLOAT_EQ(player->CurrentStageSpeed(), c.cap);
  }
  manager->currentStage = 0;
  player->absoluteMaxSpeed = 1000;
  EXPECT_FLOAT_EQ(player->MinSpeed(), 60);
  EXPECT_FLOAT_EQ(Player::LinearLerp(600, 300, 0.5f), 599.5f);
  EXPECT_FLOAT_EQ(Player::LinearLerp(600, 600.2f, 0.5f), 600.2f);

  // The middle power step takes the target to 480: the cap falls by 50 a second and the forward speed
  // follows it down in the same frame.
  player->mCurrentPowerMeterLevel = 1;
  Frames(1);
  EXPECT_FLOAT_EQ(player->maxSpeedTarget, 480);
  EXPECT_NEAR(player->maxSpeed, 600 - 50.0f / 60, 1e-3f);
  EXPECT_NEAR(player->mDesiredVelocity.x, player->CurrentMaxSpeed(), 1e-2f);
  // Back on the top step the cap rises by 200 a second.
  Frames(59);
  const float low = player->maxSpeed;
  player->mCurrentPowerMeterLevel = 2;
  Frames(1);
  EXPECT_NEAR(player->maxSpeed, low + 200.0f / 60, 1e-3f);
  EXPECT_LT(player->mDesiredVelocity.x, player->CurrentMaxSpeed()) << "accel is 150/s, slower than the cap";
}

// Steering value s for each kind of input, read through one frame of flight.
TEST_F(PlayerFlightTest, Craft_Steering_MappingForEachInput) {
  FlatGround();
  VKAInput::InitializeInput();
  FlyingCraft();
  game->roundStats->distance = 100;
  const float W = static_cast<float>(engine::Screen::width());
  struct Case {
    const char* what;
    std::function<void(engine::InputScript&)> in;
    std::function<void(engine::InputScript&)> out;
    IOSTouchMode mode;
    float expected;
  } cases[] = {
      {"right arrow", [](auto& s) { s.Press(engine::KeyCode::RightArrow); },
       [](auto& s) { s.Release(engine::KeyCode::RightArrow); }, IOSTouchMode::TouchArea, 1},
      {"left arrow", [](auto& s) { s.Press(engine::KeyCode::LeftArrow); },
       [](auto& s) { s.Release(engine::KeyCode::LeftArrow); }, IOSTouchMode::TouchArea, -1},
      {"touch at the centre falls through to the axis (none)", [&](auto& s) { s.TouchDown(0, {W / 2, 100}); },
       [&](auto& s) { s.TouchUp(0, {W / 2, 100}); }, IOSTouchMode::TouchArea, 0},
      {"touch 30% right of centre", [&](auto& s) { s.TouchDown(0, {W * 0.8f, 100}); },
       [&](auto& s) { s.TouchUp(0, {W * 0.8f, 100}); }, IOSTouchMode::TouchArea, 1},
      {"touch 15% left of centre", [&](auto& s) { s.TouchDown(0, {W * 0.35f, 100}); },
       [&](auto& s) { s.TouchUp(0, {W * 0.35f, 100}); }, IOSTouchMode::TouchArea, -0.5f},
      {"force touch, half pressure, right", [&](auto& s) { s.TouchDown(0, {W * 0.9f, 100}, 0.375f); },
       [&](auto& s) { s.TouchUp(0, {W * 0.9f, 100}); }, IOSTouchMode::ForceTouch, 0.5f},
      {"force touch, two fingers cancel", [&](auto& s) { s.TouchDown(0, {W * 0.9f, 100}).TouchDown(1, {W * 0.1f, 100}); },
       [&](auto& s) { s.TouchUp(0, {W * 0.9f, 100}).TouchUp(1, {W * 0.1f, 100}); }, IOSTouchMode::ForceTouch, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game->currentIOSTouchMode = c.mode;
    engine::InputScript s;
    c.in(s.At(0));
    c.out(s.At(1));
    mInput->SetScript(std::move(s));
    Frames(1);
    EXPECT_NEAR(player->mTurnAccel, c.expected, 1e-4f);
    Frames(1);
  }

  // A pad's stick, through the input layer's dead zone: an axis value of 0.95 or more is full steering.
  ConnectPad(7, "Xbox 360 Controller");
  VKAInput::InitDefaultInputs(true);
  for (float axis : {1.0f, 0.95f, 0.5f, -0.5f}) {
    SCOPED_TRACE(axis);
    engine::InputScript s;
    s.At(0).ControllerAxis(7, engine::ControllerAxis::LeftX, axis);
    mInput->SetScript(std::move(s));
    Frames(1);
    const float read = VKAInput::GetAxis("Horiz");
    EXPECT_NE(read, 0);
    EXPECT_NEAR(player->mTurnAccel, std::clamp(read / 0.95f, -1.0f, 1.0f), 1e-5f) << read;
  }

  // The override replaces any input; the turning-jets ability scales it.
  player->OverrideSteering(-0.4f);
  Frames(1);
  EXPECT_NEAR(player->mTurnAccel, -0.4f, 1e-5f);
}

TEST_F(PlayerFlightTest, Craft_Steering_NoneBeforeTenUnitsButTheRegionMarksAreSet) {
  FlatGround();
  FlyingCraft();
  // The frame's own flight adds a few units before the steering looks.
  game->roundStats->distance = 0;
  game->roundStats->prevXPos = player->transform().position().x;
  player->OverrideSteering(0.04f);
  Frames(1);
  EXPECT_EQ(player->mTurnAccel, 0);
  EXPECT_FALSE(game->roundStats->bCurrentRegionTurnedRight) << "the override is not the axis";
}

TEST_F(PlayerFlightTest, Craft_Strafe_DecaysByFrictionOnlyWhenNotSteering) {
  FlatGround();
  FlyingCraft();
  game->roundStats->distance = 100;
  const float dt = 1.0f / 60;
  struct Case {
    float steer;
    float startSide;
  } cases[] = {{0, 200}, {0, -150}, {0.5f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steer);
    player->OverrideSteering(c.steer);
    // Right is -z: a sideways speed s to the right is a velocity z of -s.
    player->mDesiredVelocity = {600, 0, -c.startSide};
    player->UpdatePlayerDesiredVelocity();
    const float side = -player->mDesiredVelocity.z;
    const float ratio = 1;
    const float mag = std::min(std::fabs(c.steer), 1.0f);
    float expected = c.startSide * (1 - dt * 2 * ratio * (1 - mag));
    const float sc = 400;
    const float q = std::min(1.0f, std::fabs(expected / sc));
    const float h = q > 0.01f ? std::sqrt(1 - q * q) : 1;
    expected += dt * 475 * c.steer * h;
    EXPECT_NEAR(side, expected, 1e-3f);
  }
  // Full steering: no decay at all; the cap holds the sideways speed.
  player->OverrideSteering(1);
  player->mDesiredVelocity = {600, 0, -400};
  player->UpdatePlayerDesiredVelocity();
  EXPECT_NEAR(-player->mDesiredVelocity.z, 400, 1e-3f);
  // Steering against the motion gets the switch-back help: 1 + q.
  player->mDesiredVelocity = {600, 0, -200};
  player->OverrideSteering(-1);
  player->UpdatePlayerDesiredVelocity();
  EXPECT_NEAR(-player->mDesiredVelocity.z, 200 - dt * 475 * (1 + 0.5f), 1e-3f);
}

TEST_F(PlayerFlightTest, Craft_BarrelRoll_StartsOnAHardReversal) {
  FlatGround();
  FlyingCraft();
  game->roundStats->distance = 100;
  struct Case {
    float latVelocityZ;  // the controller's measured z velocity
    float steer;
    bool rolls;
    float direction;
  } cases[] = {
      {-400, -1, true, 1},     // full right, full left: |1 - -1| = 2
      {400, 1, true, -1},      // full left, full right
      {-400, -0.79f, false, 0},  // 1.79: not enough
      {-400, -0.81f, true, 1},
      {0, -0.9f, false, 0},  // lat 0 has Sign +1, s -1, but |0.9| is small
      {-400, 0.5f, false, 0},  // same sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steer);
    // The measured velocity is the last move's: make one move of that sideways speed.
    player->doingBarrelRoll = false;
    player->character->Move(Vector3{0, 0, c.latVelocityZ} * (1.0f / 60));
    player->OverrideSteering(c.steer);
    CallJournal::Begin();
    player->UpdatePlayerDesiredVelocity();
    const std::vector<std::string> calls = CallJournal::End();
    EXPECT_EQ(player->doingBarrelRoll, c.rolls);
    const bool counted = std::find(calls.begin(), calls.end(), "PlayerStats.UpdateStat BarrelRolls") != calls.end() &&
                         std::find(calls.begin(), calls.end(), "PlayerStats.UpdateStat BarrelRolls_Region") != calls.end();
    EXPECT_EQ(counted, c.rolls);
    if (c.rolls) {
      EXPECT_EQ(player->barrelRollDirection, c.direction);
    }
  }
  // Sign(0) is +1: steering exactly 0 against a hard left drift (lat -2) rolls, toward -Sign(0) = -1.
  player->doingBarrelRoll = false;
  player->OverrideSteering(0);
  player->character->Move(Vector3{0, 0, 800} * (1.0f / 60));
  player->UpdatePlayerDesiredVelocity();
  EXPECT_TRUE(player->doingBarrelRoll);
  EXPECT_EQ(player->barrelRollDirection, -1);
  // A roll takes half a second, then the ship is level again.
  for (int i = 0; i < 40; ++i) Frames(1);
  EXPECT_FALSE(player->doingBarrelRoll);
}

TEST_F(PlayerFlightTest, Craft_Bank_ClampedAt45AndWingTipsPast40Point5) {
  FlatGround();
  FlyingCraft();
  game->roundStats->distance = 100;
  struct Case {
    float steer;
    float expectedRoll;
    bool fx0, fx1;
  } cases[] = {{1, -45, false, true}, {-1, 45, true, false}, {0.5f, -22.5f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steer);
    player->OverrideSteering(c.steer);
    float most = 0;
    for (int i = 0; i < 240; ++i) {
      Frames(1);
      // A reversal from full strafe rolls the craft over first; the bank is measured outside rolls.
      if (player->doingBarrelRoll) continue;
      const float r = Player::clamp180(player->mShipPivot->localEulerAngles().z);
      if (std::fabs(r) > std::fabs(most)) most = r;
    }
    EXPECT_LE(std::fabs(most), 45.01f);
    EXPECT_NEAR(Player::clamp180(player->mShipPivot->localEulerAngles().z), c.expectedRoll, 0.5f);
    EXPECT_EQ(player->wingTipStates[0], c.fx0);
    EXPECT_EQ(player->wingTipStates[1], c.fx1);
  }
  // In the air the wing tips stay off.
  player->OverrideSteering(1);
  game->roundStats->numJumpPowerups = 1;
  player->DoJump();
  Frames(20);
  EXPECT_FALSE(player->wingTipStates[0]);
  EXPECT_FALSE(player->wingTipStates[1]);
}

TEST_F(PlayerFlightTest, Craft_Stall_InShadowLogsStuckCrashAndDies) {
  FlatGround();
  FlyingCraft();
  game->roundStats->distance = 100;
  player->mCurrentLightLevel = 0.01f;
  // A wall stops the craft.
  const float x = player->transform().position().x;
  Box({x + 20, 0, -100}, {x + 40, 100, 100});
  mPhysics->SyncTransforms();
  engine::LogCapture cap;
  CallJournal::Begin();
  Frames(10);
  const std::vector<std::string> calls = CallJournal::End();
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "stuck crash"));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Player.Die"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "Player.DoShieldSequence"), calls.end());
}

TEST_F(PlayerFlightTest, Craft_Stall_TableOfWhenItApplies) {
  struct Case {
    const char* what;
    double distance;
    float light;
    int shields;
    bool noDeath;
    const char* expected;  // the call made, or none
  } cases[] = {
      {"shadow", 100, 0.01f, 0, false, "Player.Die"},
      {"sunlight", 100, 1, 0, false, "Player.Die"},
      {"after sunset the sunset test applies", 100, 0, 0, false, nullptr},
      {"first five units", 4, 0.01f, 0, false, nullptr},
      {"a shield is spent instead", 100, 0.01f, 1, false, "Player.DoShieldSequence"},
      {"no-death craft", 100, 0.01f, 0, true, nullptr},
  };
  FlatGround();
  FlyingCraft();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture quiet;
    // Each case in a fresh run: a death, a shield or the sunset takes the craft out of this one.
    player->StartRound(game->roundStats, player->playerDef);
    SetState(GS_Playing);
    Frames(3);
    // The distance counts from here: the fresh run's full-speed frames are not this case's.
    game->roundStats->prevXPos = player->transform().position().x;
    game->roundStats->distance = c.distance;
    game->roundStats->numShieldPowerups = c.shields;
    player->mCurrentLightLevel = c.light;
    player->bNoDeath = c.noDeath;
    player->mDesiredVelocity = {10, 0, 0};  // below the stall speed of 60
    CallJournal::Begin();
    Frames(1);
    const std::vector<std::string> calls = CallJournal::End();
    const bool died = std::find(calls.begin(), calls.end(), "Player.Die") != calls.end();
    const bool shield = std::find(calls.begin(), calls.end(), "Player.DoShieldSequence") != calls.end();
    EXPECT_EQ(died, c.expected && std::string(c.expected) == "Player.Die");
    EXPECT_EQ(shield, c.expected && std::string(c.expected) == "Player.DoShieldSequence");
  }
}

TEST_F(PlayerFlightTest, Craft_FallingOut_ReturnsToTheLaunchScreenAndTheCraftIsGone) {
  FlyingCraft();
  engine::Ref<Player> ref(player);
  player->transform().SetPosition({0, -199, 0});
  player->mDesiredVelocity = {600, -600, 0};
  // Nothing below and no floor stops a fall that starts below zero height... the floor is 0.65 of the hover
  // height, so this can only happen to a craft put there: a fall through the world's bottom.
  player->desiredFloatHeight = -400;
  engine::LogCapture quiet;
  Frames(2);
  EXPECT_EQ(game->CurrentState(), GS_LaunchScreen);
  EXPECT_FALSE(ref) << "the run's clean-up took the craft, inside its own frame step";
  Frames(2);
}

TEST_F(PlayerFlightTest, Craft_Pause_ResumeDebouncesTheActionAndPauseShowsTheHud) {
  FlyingCraft();
  player->activatedHud = false;
  game->SetPaused(true);
  EXPECT_TRUE(player->activatedHud);
  game->SetPaused(false);
  EXPECT_NEAR(player->actionDebounce, engine::Time::time() + 0.05f, 1e-4f);
}

TEST_F(PlayerFlightTest, Craft_Rules_NormaliseAndTouchModeLabels) {
  EXPECT_FLOAT_EQ(Player::clamp180(190), -170);
  EXPECT_FLOAT_EQ(Player::clamp180(-540), -180);
  EXPECT_FLOAT_EQ(Player::clamp180(360), 0);
  EXPECT_EQ(Player::GetIOSTouchModeLabel(IOSTouchMode::TouchArea), "Regular Touch");
  EXPECT_EQ(Player::GetIOSTouchModeLabel(IOSTouchMode::ForceTouch), "3D Touch");
  EXPECT_EQ(Player::GetIOSTouchModeLabel(static_cast<IOSTouchMode>(7)), "");
}

}  // namespace
}  // namespace core_test
