// [World][Craft][Warp] A region warp over the built-in field carries the craft past its region's end.
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "engine/physics/CharacterController.h"

namespace field_test {
namespace {

// Flies 120 frames into the field, starts a warp and follows the craft frame by frame until the
// warp ends. The largest step in x within one frame shows that the craft was carried over the rest
// of the region rather than flown there. Further flight must then reach the next stage.
TEST_F(FieldTest, Warp_LandsPastTheRegionAndAdvancesIt) {
  StartBasic(1234);
  FlyFrames(120);
  ASSERT_EQ(manager()->currentStage, 0);
  const int32_t remaining = manager()->currentStageGridRemaining;
  ASSERT_GE(remaining, 3) << "far enough from the region's end that flying could not get there meanwhile";
  Player* p = craft();
  engine::LogCapture quiet;
  p->DoWarpSequence();
  EXPECT_TRUE(p->inWarpSequence);
  EXPECT_FALSE(p->mShipPivot->gameObject().activeSelf());
  EXPECT_FALSE(p->character->detectCollisions());

  float biggestJump = 0;
  float last = p->transform().position().x;
  // The limit of 300 frames keeps a warp that never ends from hanging the test; the assertion
  // after the loop fails instead.
  for (int i = 0; i < 60 * 5 && p->inWarpSequence; ++i) {
    FlyFrames(1);
    const float x = p->transform().position().x;
    biggestJump = std::max(biggestJump, x - last);
    last = x;
  }
  ASSERT_FALSE(p->inWarpSequence);
  // With 3 grid cells remaining, one frame must cover at least 2 grid sizes.
  EXPECT_GE(biggestJump, WorldSpawnManager::GridSize() * static_cast<float>(remaining - 1))
      << "carried through the rest of the region at once";
  EXPECT_TRUE(p->mShipPivot->gameObject().activeSelf());
  EXPECT_TRUE(p->character->detectCollisions());
  EXPECT_FLOAT_EQ(p->mDesiredVelocity.x, p->CurrentMaxSpeed());
  EXPECT_FLOAT_EQ(p->mDesiredVelocity.y, 0) << "no climb after a warp";
  FlyFrames(60 * 3);
  EXPECT_EQ(manager()->currentStage, 1) << "the next region begins just after the landing";
}

}  // namespace
}  // namespace field_test
