// The one place that drains SDL's event queue. Engine modules that care about window, input or controller
// events add a listener; the input module pumps once per frame at the start of the frame. Headless, nothing
// is pumped and listeners never hear anything.
#pragma once

#include <functional>

union SDL_Event;

namespace engine {

class EventPump {
public:
  using Listener = std::function<void(const SDL_Event&)>;
  static int AddListener(Listener fn);
  static void RemoveListener(int id);
  // Polls every pending SDL event and hands each to the listeners in the order they were added. A quit event
  // also asks the application to quit. Does nothing unless SDL's event subsystem is initialised.
  static void Pump();
};

}  // namespace engine
