// The game as the program starts it, for the app tests: the game's own scenes (the controller's, the menus,
// the launch screen) on a fresh world, input system, silent audio and a renderer (headless unless a test
// gives one), over a data folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../engine/io/TempFolder.h"
#include "ProgramReset.h"
#include "core/GameScenes.h"
#include "core/GameState.h"
#include "core/StringManager.h"
#include "core/VKAInput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UILabel.h"
#include "progression/Platform.h"
#include "progression/SaveGame.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GenericDialog.h"
#include "ui/VantorScreen_Launch.h"

namespace app_test {

class GameStart : public ::testing::Test {
protected:
  void SetUp() override {
    engine::Application::SetPersistentDataPath(mTmp.path());
    std::filesystem::create_directories(mTmp / "Documents");
    engine::Application::SetDocumentsPath(mTmp / "Documents");
    engine::Prefs::Open(mTmp / "prefs.json");
    ResetProgram();
  }
  void TearDown() override {
    mRender.reset();
    mAudio.reset();
    mInput.reset();
    mPhysics.reset();
    mWorld.reset();
    ResetProgram();
    engine::Prefs::Open("");
    engine::Application::SetDocumentsPath("");
    engine::Application::SetPersistentDataPath("");
  }

  // A hidden window to draw into, under a display (Xvfb in CI); none without a display with OpenGL 3.3 core.
  static std::unique_ptr<engine::RenderSystem> WindowedRender() {
    if (!std::getenv("DISPLAY")) return nullptr;
    engine::WindowSettings ws;
    ws.hidden = true;
    engine::LogCapture quiet;
    return engine::RenderSystem::CreateWindowed(ws);
  }
  // What the window shows now, also saved as a PNG in the test's working folder.
  static std::shared_ptr<engine::Texture2D> SavePicture(engine::RenderSystem& render, const char* file) {
    std::shared_ptr<engine::Texture2D> shot = render.CaptureFrame();
    EXPECT_TRUE(shot) << file;
    if (!shot) return shot;
    std::vector<uint8_t> png = shot->EncodeToPNG();
    EXPECT_FALSE(png.empty()) << file;
    EXPECT_TRUE(engine::WriteFileAtomic(file, std::string(png.begin(), png.end())));
    return shot;
  }

  // The program's start, with a renderer of the caller's choice (headless when none is given).
  void Start(std::unique_ptr<engine::RenderSystem> render = nullptr) {
    mWorld = std::make_unique<engine::World>();
    mPhysics = std::make_unique<engine::PhysicsWorld>(mWorld.get());
    mInput = std::make_unique<engine::InputSystem>(*mWorld);
    mAudio = std::make_unique<engine::AudioSystem>(*mWorld, engine::AudioSystem::Output::Silent);
    mRender = render ? std::move(render) : engine::RenderSystem::CreateHeadless(1280, 720);
    mRender->Attach(*mWorld);
    ASSERT_TRUE(GameScenes::LoadGame(*mWorld));
    screens = VantorManager::InstanceOrNull();
    ASSERT_NE(screens, nullptr);
    launch = screens->screen_Launch.Get();
    ASSERT_NE(launch, nullptr) << "the launch screen is mounted and handed to the screen manager";
  }
  // To the end of the load sequence, then the splash's fade.
  void RunToLaunchScreen() {
    int n = 0;
    while (!GameState::loadSequenceDone && n++ < 1000) mWorld->Step();
    ASSERT_TRUE(GameState::loadSequenceDone);
    for (int i = 0; i < 60; ++i) mWorld->Step();
  }
  // From the launch screen: the terms accepted, Play taken, and the frames until the run of "Basic" is under
  // way (its world loaded and the state Playing, which the caller checks); the game's controller.
  GameState* PlayFromTheLaunchScreen() {
    launch->acceptTerms->OnClick();
    GameState* game = GameState::Instance();
    launch->OnClickedPlayButton(nullptr);
    for (int n = 0; (game->LoadingWorld() || game->mCurrentState != GS_Playing) && n < 300; ++n) mWorld->Step();
    return game;
  }
  // Runs the script to its end, then long enough for the UI input to come back (leaving a screen turns it
  // off for 0.25 s).
  void Play(engine::InputScript s) {
    mInput->SetScript(std::move(s));
    int n = 0;
    while (!mInput->scriptFinished() && n++ < 1000) mWorld->Step();
    for (int i = 0; i < 20; ++i) mWorld->Step();
  }
  void Key(engine::KeyCode k) {
    engine::InputScript s;
    s.At(0).Press(k).At(1).Release(k);
    Play(std::move(s));
  }
  // One press of a pad button (SDL's standard layout: 0 A, 1 B, 11 to 14 the d-pad up, down, left, right).
  void Pad(int button) {
    engine::InputScript s;
    s.At(0).ControllerButton(kPad, button, true).At(1).ControllerButton(kPad, button, false);
    Play(std::move(s));
  }
  engine::Vector2 ScreenPoint(engine::SceneObject* o) {
    engine::Camera* cam = screens->gameObject().GetComponent<engine::Camera>();
    const engine::Vector3 p = cam->WorldToScreenPoint(o->transform().position());
    return {p.x, p.y};
  }
  // A left click at the centre of the object, as the mouse would make it.
  void Click(engine::SceneObject* o) {
    const engine::Vector2 at = ScreenPoint(o);
    engine::InputScript s;
    s.At(0).MouseMove(at).At(1).MouseButton(0, true).At(2).MouseButton(0, false);
    Play(std::move(s));
  }
  static constexpr int kPad = 7;

  void Quit() {
    mWorld->SendApplicationQuit();
    mRender.reset();
    mAudio.reset();
    mInput.reset();
    mPhysics.reset();
    mWorld.reset();
    ResetProgram();
    engine::Prefs::Reload();
  }

  engine::testing::TempFolder mTmp;
  std::unique_ptr<engine::World> mWorld;
  std::unique_ptr<engine::PhysicsWorld> mPhysics;
  std::unique_ptr<engine::InputSystem> mInput;
  std::unique_ptr<engine::AudioSystem> mAudio;
  std::unique_ptr<engine::RenderSystem> mRender;
  VantorManager* screens = nullptr;
  VantorScreen_Launch* launch = nullptr;
};

}  // namespace app_test
