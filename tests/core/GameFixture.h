// A fresh game for controller tests: the core fixture's program, plus a persistent root holding the game
// controller with its statistics logic, the screen manager on "VantorCamera", the game shell tagged
// "TheHUD", a sun, and templates for the spawn manager, the music director and the editor. The save store
// and every process-wide state of the game start afresh.
//
// The controller does not run its load sequence unless a test turns runLoadSequence on before the first
// frame; run-lifecycle tests give it a world and call its operations directly.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/SunPivot.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Messages.h"
#include "progression/Platform.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"
#include "ui/VantorManager.h"
#include "ui/VelkoraHUD.h"

namespace core_test {

// Counts the "OnClick" messages its object receives: a code-event object whose tweens the scene would play.
class CodeEventProbe : public engine::Component {
  ENGINE_COMPONENT(CodeEventProbe)
  int clicks = 0;
  void OnClick() { ++clicks; }
  static inline const bool sMessages = [] {
    engine::Messages::Register<CodeEventProbe>("OnClick", &CodeEventProbe::OnClick);
    return true;
  }();
};

inline void ResetGameProcess() {
  GameState::ResetProcessState();
  SaveGame::ResetProcessState();
  VantorManager::ResetProcessState();
  engine::QualitySettings::Reset();
  Platform::SetPlatform(nullptr);
}

class GameTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    std::filesystem::create_directories(mTmp / "Documents");
    engine::Application::SetDocumentsPath(mTmp / "Documents");
    ResetGameProcess();
    mRender = engine::RenderSystem::CreateHeadless(1280, 720);
    mRender->Attach(*mWorld);
    engine::LogCapture quiet;
    BuildScene();
  }
  void TearDown() override {
    mRender.reset();
    CoreTest::TearDown();
    ResetGameProcess();
    engine::Application::SetDocumentsPath("");
  }

  // An inactive template object carrying T.
  template <class T>
  engine::SceneObject* Template(const std::string& name) {
    engine::SceneObject* o = engine::SceneObject::Create(name);
    o->AddComponent<T>();
    o->SetActive(false);
    mWorld->MarkTemplate(o);
    return o;
  }

  void BuildScene() {
    root = engine::SceneObject::Create("PersistentRoot");
    engine::SceneObject* cam = engine::SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    mainCamera = cam->AddComponent<engine::Camera>();
    mainCamera->SetFieldOfView(55);
    bloom = cam->AddComponent<engine::Bloom>();

    engine::SceneObject* screensObj = engine::SceneObject::Create("VantorCamera");
    screens = screensObj->AddComponent<VantorManager>();
    engine::SceneObject* hudObj = engine::SceneObject::Create("HUD");
    hudObj->SetTag("TheHUD");
    hud = hudObj->AddComponent<VelkoraHUD>();

    gameObject = engine::SceneObject::Create("GameState", &root->transform());
    game = gameObject->AddComponent<GameState>();
    game->mStatsLogic = gameObject->AddComponent<PlayerStats>();
    game->primaryCamera = cam;
    game->mSpawnManagerPrefab = Template<WorldSpawnManager>("SpawnManagerTemplate");
    game->mMusicGeneratorPrefab = Template<seam::MusicGenerator>("MusicTemplate");
    game->editorPrefab = Template<seam::WorldEditor>("EditorTemplate");
    game->SunPivotPrefab = Template<SunPivot>("SunTemplate");
  }

  // What the load sequence would have done before a run can start: the save store, the shell, the sun, the
  // music director and the progress record; then a loaded world.
  void ReadyForRuns() {
    engine::LogCapture quiet;
    SaveGame::Init();
    hud->Init();
    engine::SceneObject* sunObj = engine::Instantiate(*game->SunPivotPrefab);
    sunObj->SetActive(true);
    sun = sunObj->GetComponent<SunPivot>();
    game->SetSunPivot(sun);
    engine::SceneObject* musicObj = engine::Instantiate(*game->mMusicGeneratorPrefab);
    musicObj->SetActive(true);
    music = musicObj->GetComponent<seam::MusicGenerator>();
    game->mMusicGenerator = music;
    game->mStats = std::make_shared<PlayerCurrentStats>();
    game->mStatsLogic->InitializeStats(*game->mStats);
    LoadWorld("Test World");
    Frames(1);
  }
  void LoadWorld(const std::string& name) {
    game->worldDef = std::make_shared<WorldDefinition>();
    game->worldDef->worldName = name;
  }

  std::unique_ptr<engine::RenderSystem> mRender;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* gameObject = nullptr;
  GameState* game = nullptr;
  VantorManager* screens = nullptr;
  VelkoraHUD* hud = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::Bloom* bloom = nullptr;
  SunPivot* sun = nullptr;
  seam::MusicGenerator* music = nullptr;
};

}  // namespace core_test
