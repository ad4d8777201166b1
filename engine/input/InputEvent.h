// One input happening: what the device layer (SDL) and the scripted input both produce, and what the
// per-frame state is built from. Positions are pixels with y up from the bottom of the window.
#pragma once

#include <string>

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace engine {

// SDL's game-controller axes. Sticks read -1..1 with +y pointing down, as SDL reports them; triggers 0..1.
enum class ControllerAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
inline constexpr int kControllerAxisCount = 6;

struct InputEvent {
  enum class Type {
    Key,                // key (keyboard or mouse button), down
    MouseMove,          // position
    MouseWheel,         // delta (y > 0 away from the user)
    TouchDown,          // id, position, value = pressure
    TouchMove,          // id, position, value = pressure
    TouchUp,            // id, position
    TouchCancel,        // id
    ControllerAdded,    // id (the device's instance id), name
    ControllerRemoved,  // id
    ControllerButton,   // id, index = button, down
    ControllerAxis,     // id, index = axis, value
    FocusLost,          // every held key and touch is let go
  };
  Type type = Type::Key;
  KeyCode key = KeyCode::None;
  bool down = false;
  Vector2 position;
  Vector2 delta;
  int id = 0;
  int index = 0;
  float value = 0;
  std::string name;

  static InputEvent Key(KeyCode k, bool isDown) {
    InputEvent e;
    e.type = Type::Key, e.key = k, e.down = isDown;
    return e;
  }
  static InputEvent MouseButton(int button, bool isDown) { return Key(MouseButtonKey(button), isDown); }
  static InputEvent MouseMove(Vector2 p) {
    InputEvent e;
    e.type = Type::MouseMove, e.position = p;
    return e;
  }
  static InputEvent MouseWheel(float dy, float dx = 0) {
    InputEvent e;
    e.type = Type::MouseWheel, e.delta = {dx, dy};
    return e;
  }
  static InputEvent Touch(Type t, int finger, Vector2 p, float pressure = 1) {
    InputEvent e;
    e.type = t, e.id = finger, e.position = p, e.value = pressure;
    return e;
  }
  static InputEvent ControllerAdded(int instance, std::string controllerName) {
    InputEvent e;
    e.type = Type::ControllerAdded, e.id = instance, e.name = std::move(controllerName);
    return e;
  }
  static InputEvent ControllerRemoved(int instance) {
    InputEvent e;
    e.type = Type::ControllerRemoved, e.id = instance;
    return e;
  }
  static InputEvent ControllerButton(int instance, int button, bool isDown) {
    InputEvent e;
    e.type = Type::ControllerButton, e.id = instance, e.index = button, e.down = isDown;
    return e;
  }
  static InputEvent ControllerAxisMoved(int instance, ControllerAxis axis, float v) {
    InputEvent e;
    e.type = Type::ControllerAxis, e.id = instance, e.index = static_cast<int>(axis), e.value = v;
    return e;
  }
  static InputEvent FocusLost() {
    InputEvent e;
    e.type = Type::FocusLost;
    return e;
  }
};

}  // namespace engine
