// [World][Events] The built-in shared events answer every path the game fires by name, so no run logs a
// missing event for the game's own moments whichever world it flies. The paths are collected from the code,
// so a path added anywhere is checked without this file changing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "GameEventFixture.h"
#include "world/GE_CameraShake.h"
#include "world/GameEventGroup.h"

namespace fs = std::filesystem;
using worldtest::EventTest;

namespace {

// path -> the first file that fires it
std::map<std::string, std::string> PathsTheGameFires() {
  static const std::regex call(R"re((?:ExecuteEvent|FireGameEvent)\(\s*"([^"]+)")re");
  const fs::path root = fs::path(SUNWARD_DATA_DIR).parent_path();
  std::map<std::string, std::string> paths;
  for (const char* dir : {"core", "world", "ui", "progression", "editor", "diagnostics"}) {
    if (!fs::exists(root / dir)) continue;
    for (const auto& f : fs::recursive_directory_iterator(root / dir)) {
      if (f.path().extension() != ".cpp" && f.path().extension() != ".h") continue;
      std::ifstream in(f.path());
      std::stringstream s;
      s << in.rdbuf();
      const std::string text = s.str();
      for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m)
        paths.emplace((*m)[1], fs::relative(f.path(), root).string());
    }
  }
  return paths;
}

}  // namespace

TEST_F(EventTest, TheSharedEventsAnswerEveryPathTheGameFires) {
  GameEventStateManager::Init();
  ASSERT_TRUE(events->sharedEventContainer) << "data/Worlds/SharedEvents.xml loads";
  UseTree(std::make_unique<GameEventGroup>("Game Events:"));
  const auto paths = PathsTheGameFires();
  ASSERT_GE(paths.size(), 5u) << "the collector finds the game's calls";
  for (const auto& [path, where] : paths) {
    SCOPED_TRACE(path);
    GameEventBase* found = events->FindEventFromPath(path);
    EXPECT_NE(found, nullptr) << "fired in " << where << "; add it to SharedEvents (tools/make_basic_worlds.py)";
    // A shake is felt: it moves or turns the camera.
    if (auto* shake = dynamic_cast<GE_CameraShake*>(found)) {
      EXPECT_GE(shake->numShakes, 1);
      EXPECT_GT(shake->positionExtents.ToVector().magnitude() + shake->rotationExtents.ToVector().magnitude(), 0);
      EXPECT_LT(shake->rangeMin, shake->rangeMax);
    }
  }
  EXPECT_TRUE(paths.count("CameraShakes.Crash")) << "the collector sees the crash's shake";
}
