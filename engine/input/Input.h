// Reading input from game code: the state of the current frame, as the input system built it at the start
// of the frame. Without an input system installed every query answers "nothing pressed".
//
//   if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) ...
//   engine::Vector3 p = engine::Input::mousePosition();   // pixels, y up from the bottom
//
// Named buttons and axes (what the game binds and the player rebinds) are in InputMap.h.
#pragma once

#include <string>
#include <vector>

#include "engine/input/InputState.h"

namespace engine {

class Input {
public:
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  static bool anyKey();
  static bool anyKeyDown();

  static Vector3 mousePosition();
  // 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button) { return GetKey(MouseButtonKey(button)); }
  static bool GetMouseButtonDown(int button) { return GetKeyDown(MouseButtonKey(button)); }
  static bool GetMouseButtonUp(int button) { return GetKeyUp(MouseButtonKey(button)); }
  static Vector2 mouseScrollDelta();

  static int touchCount();
  // i in [0, touchCount()); an out-of-range index gives a default touch and a warning.
  static Touch GetTouch(int i);

  // Names of the connected controllers, in controller-number order.
  static std::vector<std::string> GetJoystickNames();
  // controller 0: whichever connected controller is deflected most.
  static float GetControllerAxis(int controller, ControllerAxis axis);

  // The state itself (an empty one without an input system).
  static const InputState& state();

  // The pointer cursor over the window. Kept as state headless and before a window exists; applied to the
  // window whenever SDL's video is up.
  static void SetCursorVisible(bool visible);
  static bool cursorVisible();
};

}  // namespace engine
