// A script of input, frame by frame, for tests and self-play. Frame 0 is the first frame stepped after the
// script is handed to the input system; the events of a frame are applied at the start of that frame, after
// the devices' own events, so Update in that frame already sees them.
//
//   engine::InputScript s;
//   s.At(0).Press(engine::KeyCode::Space).At(3).Release(engine::KeyCode::Space);
//   s.At(5).ConnectController(7, "Xbox Controller").At(6).ControllerButton(7, 0, true);
//   input.SetScript(std::move(s));
#pragma once

#include <map>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class InputScript {
public:
  // Following events go to this frame.
  InputScript& At(int frame) {
    mCursor = frame < 0 ? 0 : frame;
    return *this;
  }
  InputScript& Add(InputEvent e) {
    mFrames[mCursor].push_back(std::move(e));
    return *this;
  }

  InputScript& Press(KeyCode k) { return Add(InputEvent::Key(k, true)); }
  InputScript& Release(KeyCode k) { return Add(InputEvent::Key(k, false)); }
  InputScript& MouseMove(Vector2 p) { return Add(InputEvent::MouseMove(p)); }
  InputScript& MouseButton(int button, bool down) { return Add(InputEvent::MouseButton(button, down)); }
  InputScript& MouseWheel(float dy) { return Add(InputEvent::MouseWheel(dy)); }
  InputScript& TouchDown(int finger, Vector2 p, float pressure = 1) {
    return Add(InputEvent::Touch(InputEvent::Type::TouchDown, finger, p, pressure));
  }
  InputScript& TouchMove(int finger, Vector2 p, float pressure = 1) {
    return Add(InputEvent::Touch(InputEvent::Type::TouchMove, finger, p, pressure));
  }
  InputScript& TouchUp(int finger, Vector2 p) { return Add(InputEvent::Touch(InputEvent::Type::TouchUp, finger, p)); }
  // `instance` identifies the pad in the script's later events (SDL's instance id for real pads).
  InputScript& ConnectController(int instance, std::string name) {
    return Add(InputEvent::ControllerAdded(instance, std::move(name)));
  }
  InputScript& DisconnectController(int instance) { return Add(InputEvent::ControllerRemoved(instance)); }
  InputScript& ControllerButton(int instance, int button, bool down) {
    return Add(InputEvent::ControllerButton(instance, button, down));
  }
  InputScript& ControllerAxis(int instance, engine::ControllerAxis axis, float value) {
    return Add(InputEvent::ControllerAxisMoved(instance, axis, value));
  }

  const std::vector<InputEvent>* EventsAt(int frame) const {
    auto it = mFrames.find(frame);
    return it == mFrames.end() ? nullptr : &it->second;
  }
  // The last frame that has events; -1 for an empty script.
  int lastFrame() const { return mFrames.empty() ? -1 : mFrames.rbegin()->first; }

private:
  std::map<int, std::vector<InputEvent>> mFrames;
  int mCursor = 0;
};

}  // namespace engine
