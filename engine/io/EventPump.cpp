/*
 * Keeps the listeners in one list shared by the whole program and passes each polled SDL event
 * along it; ids count up from 1 and serve only for removal.
 */
#include "engine/io/EventPump.h"

#include <SDL.h>

#include <vector>

#include "engine/io/Application.h"

namespace engine {
namespace {
struct Entry {
  int id;
  EventPump::Listener fn;
};
std::vector<Entry>& Listeners() {
  static std::vector<Entry> l;
  return l;
}
int gNextId = 1;
}  // namespace

int EventPump::AddListener(Listener fn) {
  Listeners().push_back({gNextId, std::move(fn)});
  return gNextId++;
}

void EventPump::RemoveListener(int id) {
  auto& l = Listeners();
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].id == id) {
      l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void EventPump::Pump() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) Application::Quit();
    // Copy: a listener may add or remove listeners.
    auto listeners = Listeners();
    // Because of the copy, a listener removed during this event still hears it, and one added now
    // hears from the next event on.
    for (auto& entry : listeners) entry.fn(e);
  }
}

}  // namespace engine
