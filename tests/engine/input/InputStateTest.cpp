/*
 * Feeds events straight into an InputState and checks what it reports for keys, mouse, touches and
 * controllers. BeginFrame opens a frame by ending the one-frame values, such as edges and wheel
 * movement, and Apply then adds events one at a time. Held keys, the pointer position and
 * connected pads carry over between frames. Order matters within a frame, because each Apply
 * builds on the state the last one left.
 */
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "engine/io/Log.h"

using namespace engine;

namespace {

using T = InputEvent::Type;

// Edges are kept apart from the held state, so a tap shorter than a frame is not lost: both edges
// show although the key is already up.
TEST(InputState_Keys, PressAndReleaseInOneFrameIsBothDownAndUp) {
  InputState s;
  s.BeginFrame();
  s.Apply(InputEvent::Key(KeyCode::A, true));
  s.Apply(InputEvent::Key(KeyCode::A, false));
  EXPECT_TRUE(s.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(s.GetKeyUp(KeyCode::A));
  EXPECT_FALSE(s.GetKey(KeyCode::A));
  s.BeginFrame();
  EXPECT_FALSE(s.GetKeyDown(KeyCode::A));
  EXPECT_FALSE(s.GetKeyUp(KeyCode::A));
}

TEST(InputState_Keys, RepeatedDownIsNotASecondPress) {
  InputState s;
  s.BeginFrame();
  s.Apply(InputEvent::Key(KeyCode::B, true));
  s.BeginFrame();
  // The key never came up, so this second down changes nothing. The first press's edge ended at
  // BeginFrame, which is why anyKey is true and anyKeyDown is not.
  s.Apply(InputEvent::Key(KeyCode::B, true));
  EXPECT_FALSE(s.GetKeyDown(KeyCode::B));
  EXPECT_TRUE(s.GetKey(KeyCode::B));
  EXPECT_TRUE(s.anyKey());
  EXPECT_FALSE(s.anyKeyDown());
}

TEST(InputState_Keys, FocusLostReleasesHeldKeysAndCancelsTouches) {
  InputState s;
  s.BeginFrame();
  s.Apply(InputEvent::Key(KeyCode::LeftArrow, true));
  s.Apply(InputEvent::MouseButton(0, true));
  s.Apply(InputEvent::Touch(T::TouchDown, 1, {10, 10}));
  s.BeginFrame();
  // One event lets go of everything held, mouse buttons included, since those are keys too. The
  // touch stays listed as Canceled for this frame so that readers can see it end.
  s.Apply(InputEvent::FocusLost());
  EXPECT_FALSE(s.GetKey(KeyCode::LeftArrow));
  EXPECT_TRUE(s.GetKeyUp(KeyCode::LeftArrow));
  EXPECT_TRUE(s.GetKeyUp(KeyCode::Mouse0));
  ASSERT_EQ(s.touches().size(), 1u);
  EXPECT_EQ(s.touches()[0].phase, TouchPhase::Canceled);
  s.BeginFrame();
  EXPECT_TRUE(s.touches().empty());
}

TEST(InputState_Mouse, WheelCountsForOneFrameAndIsRemembered) {
  InputState s;
  s.BeginFrame();
  s.Apply(InputEvent::MouseMove({120, 40}));
  s.Apply(InputEvent::MouseWheel(1));
  // Wheel events in one frame add up: 1 + 0.5 = 1.5. The next BeginFrame moves the sum to
  // previousScrollDelta.
  s.Apply(InputEvent::MouseWheel(0.5f));
  EXPECT_EQ(s.mousePosition(), Vector3(120, 40, 0));
  EXPECT_FLOAT_EQ(s.mouseScrollDelta().y, 1.5f);
  s.BeginFrame();
  EXPECT_FLOAT_EQ(s.mouseScrollDelta().y, 0);
  EXPECT_FLOAT_EQ(s.previousScrollDelta().y, 1.5f);
  EXPECT_EQ(s.mousePosition(), Vector3(120, 40, 0));  // the pointer stays where it was
}

// Began -> Moved -> Stationary -> Ended, then gone; moves accumulate their delta within a frame.
TEST(InputState_Touch, PhasesPositionDeltaAndPressure) {
  InputState s;
  s.BeginFrame();
  s.Apply(InputEvent::Touch(T::TouchDown, 4, {100, 200}, 0.3f));
  s.Apply(InputEvent::Touch(T::TouchMove, 4, {110, 200}, 0.4f));
  ASSERT_EQ(s.touches().size(), 1u);
  EXPECT_EQ(s.touches()[0].phase, TouchPhase::Began);  // moving in its first frame keeps Began
  EXPECT_FLOAT_EQ(s.touches()[0].pressure, 0.4f);
  EXPECT_FLOAT_EQ(s.touches()[0].maximumPossiblePressure, 1.0f);

  s.BeginFrame();
  s.Apply(InputEvent::Touch(T::TouchMove, 4, {115, 210}, 0.9f));
  // The delta runs from the last frame's position to the newest one: (110, 200) to (120, 220) is
  // (10, 20), the sum of both moves.
  s.Apply(InputEvent::Touch(T::TouchMove, 4, {120, 220}, 0.9f));
  EXPECT_EQ(s.touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(s.touches()[0].deltaPosition, Vector2(10, 20));
  EXPECT_EQ(s.touches()[0].position, Vector2(120, 220));

  // With no event for the finger, a new frame alone makes it Stationary and clears its delta.
  s.BeginFrame();
  EXPECT_EQ(s.touches()[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(s.touches()[0].deltaPosition, Vector2(0, 0));

  s.BeginFrame();
  // An ended touch is still listed in the frame it lifts and is removed by the next BeginFrame.
  s.Apply(InputEvent::Touch(T::TouchUp, 4, {121, 220}));
  ASSERT_EQ(s.touches().size(), 1u);
  EXPECT_EQ(s.touches()[0].phase, TouchPhase::Ended);
  s.BeginFrame();
  EXPECT_TRUE(s.touches().empty());
}

TEST(InputState_Controllers, AnyControllerAxisIsTheLargestDeflection) {
  InputState s;
  s.BeginFrame();
  s.Apply(InputEvent::ControllerAdded(10, "Pad A"));
  s.Apply(InputEvent::ControllerAdded(20, "Pad B"));
  s.Apply(InputEvent::ControllerAxisMoved(10, ControllerAxis::LeftX, 0.3f));
  s.Apply(InputEvent::ControllerAxisMoved(20, ControllerAxis::LeftX, -0.8f));
  s.Apply(InputEvent::ControllerAxisMoved(20, ControllerAxis::TriggerRight, 7.0f));  // clamped
  // Controller 0 means any pad. The -0.8 wins over 0.3 by size and keeps its sign; controllers 1
  // and 2 are Pad A and Pad B, in order of connection.
  EXPECT_FLOAT_EQ(s.GetAxis(0, ControllerAxis::LeftX), -0.8f);
  EXPECT_FLOAT_EQ(s.GetAxis(1, ControllerAxis::LeftX), 0.3f);
  EXPECT_FLOAT_EQ(s.GetAxis(2, ControllerAxis::TriggerRight), 1.0f);
  // BeginFrame keeps the current axis values as the previous ones.
  s.BeginFrame();
  EXPECT_FLOAT_EQ(s.GetPreviousAxis(2, ControllerAxis::LeftX), -0.8f);
}

TEST(InputState_Controllers, EventsForUnknownPadsAreIgnored) {
  InputState s;
  s.BeginFrame();
  // No pad with id 99 was added, so neither the numbered nor the generic button may react.
  s.Apply(InputEvent::ControllerButton(99, 0, true));
  s.Apply(InputEvent::ControllerAxisMoved(99, ControllerAxis::LeftX, 1));
  EXPECT_FALSE(s.GetKey(KeyCode::JoystickButton0));
  EXPECT_FLOAT_EQ(s.GetAxis(0, ControllerAxis::LeftX), 0);
  EXPECT_EQ(s.controllerCount(), 0);
}

TEST(InputState_Controllers, NinthControllerIsRefusedWithALogLine) {
  InputState s;
  s.BeginFrame();
  for (int i = 0; i < kMaxControllers; ++i) s.Apply(InputEvent::ControllerAdded(i, "Pad"));
  // Starts after the allowed pads are in, so it sees only what the extra one logs.
  LogCapture cap;
  s.Apply(InputEvent::ControllerAdded(100, "One Too Many"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "One Too Many"));
  EXPECT_EQ(s.controllerCount(), kMaxControllers);
}

}  // namespace
