// The game executable. Until the game's own start-up exists it loads data/scenes/Main.json and runs frames.
//
//   sunward                      a window (headless when no display can be opened)
//   sunward --headless           no window, no sound, fixed 1/60 s frames, runs until quit
//   sunward --headless --frames N   runs N frames and exits 0
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/World.h"

namespace {
void Usage() {
  std::fprintf(stderr, "usage: sunward [--headless] [--frames N]\n");
}
}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  long frames = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      char* end = nullptr;
      frames = std::strtol(argv[++i], &end, 10);
      if (!end || *end || frames < 0) {
        Usage();
        return 2;
      }
    } else {
      Usage();
      return 2;
    }
  }
  if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) headless = true;
  engine::Application::SetHeadless(headless);
  engine::Log::SetFile(engine::Application::persistentDataPath() + "/sunward.log");
  engine::Log::Info(std::string("Sunward starting") + (headless ? " (headless)" : ""));

  engine::World world;
  world.SetFixedStep(headless);
  world.LoadScene("Main");
  for (long n = 0; frames < 0 || n < frames; ++n) {
    world.Step();
    if (engine::Application::quitRequested()) break;
  }
  world.SendApplicationQuit();
  engine::Log::Info("Sunward stopped after " + std::to_string(world.frameCount()) + " frames");
  return 0;
}
