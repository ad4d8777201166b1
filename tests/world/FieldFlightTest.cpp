// Fly-throughs of the built-in field.
#include <gtest/gtest.h>

#include "FieldFixture.h"

namespace field_test {
namespace {

// Two minutes are flown a second at a time, with the slot limit checked at each stop. At 600 units
// a second the craft would cover 72000 units, so the final bound of 57600 holds only if the origin
// has shifted back.
TEST_F(FieldTest, Basic_RunStartsAndTheFieldFollowsTheCraft) {
  StartBasic(1234);
  ASSERT_NE(manager(), nullptr);
  EXPECT_EQ(manager()->currentStage, 0);
  EXPECT_EQ(game->CurrentState(), GS_Playing);
  ASSERT_TRUE(manager()->mChunks);
  EXPECT_LE(SlotsInUse(), 9);
  engine::LogCapture quiet;
  int regionsSeen = 0;
  int last = manager()->currentStage;
  for (int s = 0; s < 120; ++s) {
    FlyFrames(60);
    EXPECT_LE(SlotsInUse(), 9);
    if (manager()->currentStage != last) {
      ++regionsSeen;
      last = manager()->currentStage;
    }
  }
  EXPECT_GE(regionsSeen, 2) << "two minutes pass more than two regions";
  EXPECT_LT(craft()->transform().position().x, 2 * 960.0f * 30) << "the floating origin keeps the craft near";
}

}  // namespace
}  // namespace field_test
