// What the input devices look like in the current frame: keys held, pressed and released this frame, the
// mouse, the touches and the connected controllers. The input system rebuilds it at the start of every
// frame from that frame's events; everything else only reads it (through engine::Input).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, y up
  Vector2 deltaPosition;  // movement this frame
  TouchPhase phase = TouchPhase::Began;
  float pressure = 1;
  float maximumPossiblePressure = 1;
};

// One connected controller. Numbered from 1 in the order of connection; a number freed by a disconnect is
// given to the next controller that connects.
struct ControllerState {
  int instanceId = -1;
  std::string name;
  bool connected = false;
  uint32_t held = 0, pressed = 0, released = 0;  // button bits, pressed/released this frame
  std::array<float, kControllerAxisCount> axes{};
  std::array<float, kControllerAxisCount> previousAxes{};  // as they were at the end of the last frame
};

class InputState {
public:
  // Starts a new frame: forgets this frame's presses, releases, wheel movement and ended touches.
  void BeginFrame();
  void Apply(const InputEvent& e);

  // Keys, mouse buttons and controller buttons ("JoystickButtonN" is any controller's button N).
  bool GetKey(KeyCode k) const;
  bool GetKeyDown(KeyCode k) const;
  bool GetKeyUp(KeyCode k) const;
  bool anyKey() const;
  bool anyKeyDown() const;

  Vector3 mousePosition() const { return {mMouse.x, mMouse.y, 0}; }
  Vector2 mouseScrollDelta() const { return mScroll; }
  Vector2 previousScrollDelta() const { return mPreviousScroll; }

  const std::vector<Touch>& touches() const { return mTouches; }

  // Controllers by number (1..8); null for a number with nothing connected.
  const ControllerState* Controller(int number) const;
  // Names of the connected controllers in number order.
  std::vector<std::string> ControllerNames() const;
  int controllerCount() const;
  // Axis of controller `number` (0: the connected controller with the largest deflection).
  float GetAxis(int number, ControllerAxis axis) const;
  float GetPreviousAxis(int number, ControllerAxis axis) const;
  // Bumped on every connect and disconnect.
  uint32_t controllersChanged() const { return mControllerStamp; }

private:
  ControllerState* FindController(int instanceId);
  void ReleaseEverything();

  std::array<uint8_t, kNamedKeyCount> mHeld{}, mPressed{}, mReleased{};
  Vector2 mMouse;
  Vector2 mScroll, mPreviousScroll;
  std::vector<Touch> mTouches;
  std::array<ControllerState, kMaxControllers> mControllers{};
  uint32_t mControllerStamp = 0;
};

}  // namespace engine
