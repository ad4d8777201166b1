// A fresh program for game-core tests: its own data folder and preferences file, a world with a headless
// input system, and the strings, input actions and controller profiles back at their start-up state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../engine/io/TempFolder.h"
#include "core/ControllerProfiles.h"
#include "core/StringManager.h"
#include "core/VKAInput.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Prefs.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"

namespace core_test {

inline void ResetInputAndStrings() {
  engine::InputMap& map = engine::InputMap::Get();
  map.SetChangedCallback(nullptr);
  map.Clear();
  map.SetState(nullptr);
  map.SetGenericControllerInputs(false);
  map.SetAllowDuplicates(false);
  for (engine::KeyCode k : engine::AllKeyCodes()) map.AllowKey(k);
  VKAInput::ResetProcessState();
  ControllerProfiles::Profiles.clear();
  StringManager::Unload();
  engine::UICamera::SetInputEnabled(true);
}

class CoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine::Application::SetPersistentDataPath(mTmp.path());
    engine::Prefs::Open(mTmp / "prefs.json");
    ResetInputAndStrings();
    mWorld = std::make_unique<engine::World>();
    mInput = std::make_unique<engine::InputSystem>(*mWorld);
  }
  void TearDown() override {
    mInput.reset();
    mWorld.reset();
    ResetInputAndStrings();
    engine::Prefs::Open("");
    engine::Application::SetPersistentDataPath("");
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) mWorld->Step();
  }
  // Connects a pad (before the next frame) and steps that frame.
  void ConnectPad(int instance, const std::string& name) {
    engine::InputScript s;
    s.At(0).ConnectController(instance, name);
    mInput->SetScript(std::move(s));
    Frames(1);
  }

  engine::testing::TempFolder mTmp;
  std::unique_ptr<engine::World> mWorld;
  std::unique_ptr<engine::InputSystem> mInput;
};

}  // namespace core_test
