// A scene file of the game's UI loaded like any scene, without a game: a fresh world over a data folder of
// the test's own (the saved preferences live there), with the screens' process state reset around each test.
// A test adds what its scene needs (a renderer, input) in its own SetUp, and resets more process state in
// ResetProcess.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../engine/io/TempFolder.h"
#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Prefs.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "ui/VantorManager.h"

namespace ui_test {

class SceneFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine::Application::SetPersistentDataPath(tmp.path());
    engine::Prefs::Open(tmp / "prefs.json");
    ResetProcess();
    world = std::make_unique<engine::World>();
  }
  // What a test made over the world goes first, in its own TearDown, before this one.
  void TearDown() override {
    world.reset();
    ResetProcess();
    engine::Prefs::Open("");
    engine::Application::SetPersistentDataPath("");
  }
  virtual void ResetProcess() {
    VantorManager::ResetProcessState();
    engine::UICamera::ResetState();
    GameState::ResetProcessState();
  }

  engine::testing::TempFolder tmp;
  std::unique_ptr<engine::World> world;
};

}  // namespace ui_test
