// The game executable: the engine's systems on one world, the game's scenes, and the frame loop. The first
// frame starts the game controller's load sequence, which brings the game up behind the splash and ends on
// the launch screen.
//
//   sunward                         a window (headless when no display can be opened)
//   sunward --headless              no window, no sound, fixed 1/60 s frames, runs until quit
//   sunward --headless --frames N   runs N frames and exits 0
//
// Quitting (the window's close button, Escape on the launch screen, the menu's quit, SIGTERM or SIGINT) ends
// the loop after the current frame; the game's quit handlers then write whatever the save still holds
// unwritten. The loop keeps to the game's target frame rate when vsync does not (a virtual display, some
// drivers, headless without --frames); a headless run of N frames is not paced.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/GameScenes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Web.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/FramePacer.h"
#include "engine/scene/World.h"

namespace {
void Usage() { std::fprintf(stderr, "usage: sunward [--headless] [--frames N]\n"); }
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
  engine::Application::InstallQuitSignalHandlers();
  engine::Log::SetFile(engine::Application::persistentDataPath() + "/sunward.log");
  engine::Log::Info(std::string("Sunward starting") + (headless ? " (headless)" : ""));

  engine::World world;
  engine::InputSystem input(world);
  engine::AudioSystem audio(world);
  // The field's buildings, the craft's hover probe and the shadow test cast against it.
  engine::PhysicsWorld physics(&world);
  std::unique_ptr<engine::RenderSystem> render;
  if (!headless) render = engine::RenderSystem::CreateWindowed({});
  if (!render) {
    // No window could be opened: the same game, drawn nowhere, at the fixed step.
    headless = true;
    engine::Application::SetHeadless(true);
    render = engine::RenderSystem::CreateHeadless();
  }
  render->Attach(world);
  world.SetFixedStep(headless);
  // Web requests (news, newsletter) move on once a frame, never blocking it.
  world.AddHook(engine::FramePhase::Input, [] { engine::WebClient::Shared().Poll(); });

  if (!GameScenes::LoadGame(world)) {
    engine::Log::Error("The game's scenes could not be loaded; see the lines above");
    return 1;
  }
  // A counted headless run is a fixed-step simulation (tests, self-play): as fast as it goes.
  const bool paced = !(headless && frames >= 0);
  engine::FramePacer pacer;
  for (long n = 0; frames < 0 || n < frames; ++n) {
    world.Step();
    if (engine::Application::quitRequested()) break;
    if (paced) {
      const engine::Window* window = render->window();
      pacer.Wait(engine::Application::targetFrameRate(), window ? window->vsyncRefreshRate() : 0);
    }
  }
  world.SendApplicationQuit();
  engine::Log::Info("Sunward stopped after " + std::to_string(world.frameCount()) + " frames");
  return 0;
}
