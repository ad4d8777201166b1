// [Core][Craft][Sequences] The shield that saves the craft from a crash, and the pain object's camera squeeze.
// The region warp over a real field is in tests/world/FieldWarpTest.cpp.
#include <cmath>

#include "CraftFixture.h"

namespace core_test {
namespace {

using engine::Vector3;

// Puts a flying craft over flat ground and lets each test set buildings in its way. The sequences
// run as routines over many frames, so the tests step until a flag changes or for a counted number
// of frames, then look at the craft.
class SequenceTest : public CraftTest {
protected:
  void SetUp() override {
    CraftTest::SetUp();
    FlatGround();
    FlyingCraft();
    game->roundStats->distance = 100;
  }
  engine::SceneObject* Building(Vector3 min, Vector3 max) {
    engine::SceneObject* o = Box(min, max);
    o->SetTag(WorldSpawnManager::TAG_BUILDINGS);
    // The new box is passed on to the physics world at once; a query made before the next frame,
    // as FindShieldSpot's, would otherwise not see it.
    mPhysics->SyncTransforms();
    return o;
  }
  bool Visible() const { return player->mShipPivot->gameObject().activeSelf(); }
  // Frames until the condition holds, at most n; whether it did.
  template <class F>
  bool FramesUntil(int n, F&& done) {
    // The condition is tested before each frame and once more after the last, so it may already
    // hold without a frame being flown, and a change in the final frame still counts.
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
};

TEST_F(SequenceTest, Shield_FreeSpotIsTheFirstClearHeightAndTheSearchIsBounded) {
  const Vector3 from{-20000, 5, 0};
  const Vector3 forward{1, 0, 0};
  struct Case {
    const char* what;
    float wallHeight;  // 0: nothing ahead
    float expectedLift;
  } cases[] = {
      {"nothing ahead", 0, 30},
      {"a wall 50 high ahead", 50, 90},
      {"a wall 140 high ahead", 140, 180},
      {"a wall higher than the search goes: the craft stays where it is", 1e5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The wall stands 100 ahead, and its height is measured from the craft's own height, so it
    // compares directly with the expected lift: against 50, a lift of 30 is blocked and 90 is
    // clear.
    engine::SceneObject* wall =
        c.wallHeight > 0 ? Building({from.x + 100, 0, -50}, {from.x + 120, from.y + c.wallHeight, 50}) : nullptr;
    engine::LogCapture cap;
    const Vector3 spot = Player::FindShieldSpot(from, forward);
    // The search only goes upwards; x and z have to come back unchanged.
    EXPECT_FLOAT_EQ(spot.x, from.x);
    EXPECT_FLOAT_EQ(spot.z, from.z);
    EXPECT_NEAR(spot.y - from.y, c.expectedLift, 1e-3f);
    // A lift of 0 occurs only when the search gives up, and then it has to leave a warning.
    EXPECT_EQ(cap.Contains(engine::LogLevel::Warning, "no free spot"), c.expectedLift == 0);
    // Removed and synced at once, since the next case searches from the same place and would meet
    // this wall as well.
    if (wall) engine::DestroyImmediate(wall);
    mPhysics->SyncTransforms();
  }
}

TEST_F(SequenceTest, Shield_ACrashWithAShieldHeldLiftsTheCraftToAFreeSpotAndFliesOn) {
  game->roundStats->numShieldPowerups = 1;
  const float x = player->transform().position().x;
  // The wall is 400 wide and 50 high, right across the flight path, so the craft is bound to hit
  // it.
  Building({x + 40, 0, -200}, {x + 50, 50, 200});
  engine::LogCapture quiet;
  ASSERT_TRUE(FramesUntil(120, [&] { return player->inShieldSequence; }));
  // Read as soon as the sequence has begun, so that the lift is measured from the height of the
  // crash.
  const float y0 = player->transform().position().y;
  EXPECT_FALSE(player->Dead());
  EXPECT_EQ(game->roundStats->numShieldPowerups, 0);
  EXPECT_FALSE(Visible());
  // The hidden craft stands still with its collisions off until the sequence ends, and both have
  // to be back afterwards.
  EXPECT_FALSE(player->character->detectCollisions());
  EXPECT_EQ(player->mDesiredVelocity, Vector3::zero());

  ASSERT_TRUE(FramesUntil(600, [&] { return !player->inShieldSequence; }));
  EXPECT_NEAR(player->transform().position().y - y0, 90, 0.5f) << "30 is blocked by the 50-high wall; 90 is free";
  EXPECT_TRUE(Visible());
  EXPECT_TRUE(player->character->detectCollisions());
  // The craft resumes at full speed with a tenth of it upwards.
  EXPECT_FLOAT_EQ(player->mDesiredVelocity.x, player->CurrentMaxSpeed());
  EXPECT_FLOAT_EQ(player->mDesiredVelocity.y, 0.1f * player->CurrentMaxSpeed());

  Frames(240);
  EXPECT_FALSE(player->Dead());
  EXPECT_GT(player->transform().position().x, x + 200) << "over the wall and on";
  EXPECT_EQ(game->CurrentState(), GS_Playing);
}

TEST_F(SequenceTest, Shield_TheLastShieldHidesItsMeshAndASecondCrashMeanwhileSpendsNothing) {
  engine::SceneObject* mesh = engine::SceneObject::Create("ShieldMesh", &player->transform());
  player->mShieldPowerupMesh = mesh->AddComponent<engine::MeshRenderer>();
  game->roundStats->numShieldPowerups = 2;
  engine::LogCapture quiet;
  // Each run of the sequence spends one shield, 2 to 1 here and 1 to 0 in the second run. The mesh
  // stays for as long as one is left.
  player->DoShieldSequence();
  EXPECT_EQ(game->roundStats->numShieldPowerups, 1);
  EXPECT_TRUE(player->mShieldPowerupMesh->enabled()) << "one shield still held";
  // A crash while the shield runs: the contact handler skips it.
  const float x = player->transform().position().x;
  engine::SceneObject* wall = Building({x + 1, 0, -10}, {x + 5, 50, 10});
  // The contact is put together by hand because collisions are off during the sequence and flying
  // into the wall would report none. The normal points back at the craft, as in a head-on crash.
  engine::ControllerColliderHit hit;
  hit.controller = player->character.Get();
  hit.collider = wall->GetComponent<engine::BoxCollider>();
  hit.point = player->transform().position() + Vector3{1, 0, 0};
  hit.normal = {-1, 0, 0};
  player->OnControllerColliderHit(hit);
  EXPECT_EQ(game->roundStats->numShieldPowerups, 1);
  EXPECT_FALSE(player->Dead());
  // Taken away before the sequence ends, or the craft would come back right in front of it.
  engine::DestroyImmediate(wall);
  ASSERT_TRUE(FramesUntil(600, [&] { return !player->inShieldSequence; }));
  player->DoShieldSequence();
  EXPECT_EQ(game->roundStats->numShieldPowerups, 0);
  EXPECT_FALSE(player->mShieldPowerupMesh->enabled()) << "the last shield hides the mesh";
}

TEST_F(SequenceTest, Shield_AndWarp_StopWhenTheirRunEnds) {
  struct Case {
    const char* what;
    bool shield;
    int frames;  // into the sequence when the run ends
  } cases[] = {{"shield, riding its pivot up", true, 115}, {"warp, pulling the camera back", false, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      engine::LogCapture quiet;
      // Each case needs a fresh run, since the one before it ended in game over.
      player->StartRound(game->roundStats, player->playerDef);
      SetState(GS_Playing);
      Frames(3);
    }
    game->roundStats->numShieldPowerups = 1;
    engine::LogCapture quiet;
    if (c.shield)
      player->DoShieldSequence();
    else
      player->DoWarpSequence();
    Frames(c.frames);
    // Makes sure that the run really ends in the middle of the sequence. If the timings change,
    // this fails first, and the frame counts in the table need adjusting.
    ASSERT_TRUE(player->inShieldSequence || player->inWarpSequence);
    player->ForceGameOver("The world says it is over");
    EXPECT_FALSE(player->inShieldSequence);
    EXPECT_FALSE(player->inWarpSequence);
    EXPECT_FALSE(player->IsRoutineRunning("DoShieldEvent"));
    EXPECT_FALSE(player->IsRoutineRunning("DoRegionWarp"));
    // Stopping the routine skips its own ending, so ending the run has to switch the collisions on
    // again and clear both flags.
    EXPECT_TRUE(player->character->detectCollisions());
    Frames(360);
    EXPECT_TRUE(player->mCamera) << "the camera rig outlives the sequence's pivot";
    // By then the camera hangs from the death sequence's object and no longer from the pivot of
    // the interrupted sequence.
    EXPECT_EQ(player->mCamera->parent()->gameObject().name(), "DeathSequenceObject");
    EXPECT_EQ(game->CurrentState(), GS_GameOver);
  }
}

TEST_F(SequenceTest, Pain_SqueezesTheFieldOfViewAndLetsItGo) {
  mainCamera->SetFieldOfView(60);
  engine::LogCapture quiet;
  player->NotifyTouchedPowerup(Player::kPain);
  // Twelve frames are 0.2 s: the squeeze from 60 to 55 is complete and the release has not begun.
  // The 60 frames after that cover the way back.
  Frames(12);
  EXPECT_NEAR(mainCamera->fieldOfView(), 55, 0.01f) << "5 narrower within a tenth of a second";
  Frames(60);
  EXPECT_NEAR(mainCamera->fieldOfView(), 60, 0.01f) << "and back half a second after";
}

}  // namespace
}  // namespace core_test
