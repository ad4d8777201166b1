// A fresh process for progression tests: its own data folder and preferences file, a world with a game
// controller carrying the statistics logic, and the save store back at its start-up state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../engine/io/TempFolder.h"
#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Prefs.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "progression/OstrelAnalytics.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"

namespace progression_test {

class ProgressionTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine::Application::SetPersistentDataPath(mTmp.path());
    mPrefsPath = mTmp / "prefs.json";
    engine::Prefs::Open(mPrefsPath);
    SaveGame::ResetProcessState();
    mWorld = std::make_unique<engine::World>();
    mGameObject = engine::SceneObject::Create("GameState");
    mGame = mGameObject->AddComponent<GameState>();
    mGame->mStatsLogic = mGameObject->AddComponent<PlayerStats>();
  }
  void TearDown() override {
    mWorld.reset();
    // Events still buffered go into this test's folder, not into whatever folder the next test uses.
    OstrelAnalytics::Sink().Flush();
    SaveGame::ResetProcessState();
    engine::Prefs::Open("");
    engine::Application::SetPersistentDataPath("");
  }

  // Stands for quitting and starting the program again over the same data folder: a new world, the
  // store at its start-up state, the preferences read afresh from their file.
  void Restart() {
    mWorld.reset();
    SaveGame::ResetProcessState();
    engine::Prefs::Reload();
    mWorld = std::make_unique<engine::World>();
    mGameObject = engine::SceneObject::Create("GameState");
    mGame = mGameObject->AddComponent<GameState>();
    mGame->mStatsLogic = mGameObject->AddComponent<PlayerStats>();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) mWorld->Step();
  }

  engine::testing::TempFolder mTmp;
  std::string mPrefsPath;
  std::unique_ptr<engine::World> mWorld;
  engine::SceneObject* mGameObject = nullptr;
  GameState* mGame = nullptr;
};

// A map from a list of entries, in order.
inline SaveDataPtr MapOf(std::initializer_list<std::pair<const char*, SaveValue>> entries) {
  auto m = std::make_shared<SaveData>();
  for (const auto& [k, v] : entries) m->Set(k, v);
  return m;
}

}  // namespace progression_test
