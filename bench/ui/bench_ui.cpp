// The menus' frame cost: the game started headless as the program starts it (its scenes, the load sequence,
// the launch screen with its terms panel), then one frame of that screen standing still. The headless game has
// to run far faster than real time, so this is what a frame of the menus costs when nothing happens in them.
//
//   bench_ui --benchmark_filter=LaunchScreen
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/ControllerProfiles.h"
#include "core/GameScenes.h"
#include "core/GameState.h"
#include "core/StringManager.h"
#include "core/VKAInput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "progression/Platform.h"
#include "progression/SaveGame.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_Launch.h"
#include "tests/app/ProgramReset.h"

namespace {

// A first start in a data folder of its own, removed afterwards.
struct Program {
  std::string folder;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::InputSystem> input;
  std::unique_ptr<engine::AudioSystem> audio;
  std::unique_ptr<engine::RenderSystem> render;
  bool ok = false;

  Program() {
    std::string tmpl = "/tmp/sunward-bench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return;
    folder = tmpl;
    std::filesystem::create_directories(folder + "/Documents");
    engine::Application::SetPersistentDataPath(folder);
    engine::Application::SetDocumentsPath(folder + "/Documents");
    engine::Prefs::Open(folder + "/prefs.json");
    app_test::ResetProgram();
    engine::LogCapture quiet;
    world = std::make_unique<engine::World>();
    input = std::make_unique<engine::InputSystem>(*world);
    audio = std::make_unique<engine::AudioSystem>(*world, engine::AudioSystem::Output::Silent);
    render = engine::RenderSystem::CreateHeadless(1280, 720);
    render->Attach(*world);
    if (!GameScenes::LoadGame(*world)) return;
    for (int n = 0; !GameState::loadSequenceDone && n < 2000; ++n) world->Step();
    if (!GameState::loadSequenceDone) return;
    // The splash's fade and whatever settles after it.
    for (int i = 0; i < 120; ++i) world->Step();
    ok = true;
  }
  ~Program() {
    {
      engine::LogCapture quiet;
      if (world) world->SendApplicationQuit();
      render.reset();
      audio.reset();
      input.reset();
      world.reset();
    }
    app_test::ResetProgram();
    engine::Prefs::Open("");
    engine::Application::SetDocumentsPath("");
    engine::Application::SetPersistentDataPath("");
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

void BM_LaunchScreenFrame(benchmark::State& state) {
  Program p;
  if (!p.ok) {
    state.SkipWithError("the game did not reach its launch screen");
    return;
  }
  engine::LogCapture quiet;
  for (auto _ : state) p.world->Step();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LaunchScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
