// A fresh UI program for menu tests: a world with scripted input and a headless renderer (1280 x 720), a UI
// root whose camera object "VantorCamera" carries the screen manager, and under it "RootAnchor" for the
// screens. Helpers build screens, buttons with key navigation, code-event objects that count their clicks,
// and drive frames, keys and the menu axes.
//
// The manager is built inactive and set up by Begin(): tests first add the screens they need, then call
// Begin() (with or without a game) so that set-up finds them, as it would in a scene file.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../engine/io/TempFolder.h"
#include "core/GameState.h"
#include "core/StringManager.h"
#include "core/SunPivot.h"
#include "core/VKAInput.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIKeyNavigation.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISprite.h"
#include "ui/VantorManager.h"
#include "ui/Vantor_ListPopulator.h"
#include "ui/VelkoraHUD.h"
#include "ui/Vantor_SpecialKeyBinding.h"

namespace ui_test {

inline constexpr int kUILayer = 5;

// Counts the "OnClick" messages its object receives: a code-event object whose tweens the scene would play.
class ClickCounter : public engine::Component {
  ENGINE_COMPONENT(ClickCounter)
  int clicks = 0;
  void OnClick() { ++clicks; }
  static inline const bool sMessages = [] {
    engine::Messages::Register<ClickCounter>("OnClick", &ClickCounter::OnClick);
    return true;
  }();
};

// A screen that counts how often it became topmost and was paged.
class ProbeScreen : public VantorScreen_Base {
  ENGINE_COMPONENT(ProbeScreen)
  int topmost = 0, left = 0, right = 0;
  engine::Ref<engine::SceneObject> defaultButton;
  void NotifyBecameTopmost() override {
    ++topmost;
    VantorScreen_Base::NotifyBecameTopmost();
  }
  engine::SceneObject* GetDefaultSelectedButton() override { return defaultButton.Get(); }
  void BrowseLeft() override { ++left; }
  void BrowseRight() override { ++right; }
};

class UiTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine::Application::SetPersistentDataPath(mTmp.path());
    engine::Application::SetDocumentsPath(mTmp / "Documents");
    engine::Prefs::Open(mTmp / "prefs.json");
    ResetProcess();
    mWorld = std::make_unique<engine::World>();
    mInput = std::make_unique<engine::InputSystem>(*mWorld);
    mRender = engine::RenderSystem::CreateHeadless(1280, 720);
    mRender->Attach(*mWorld);
    DefineActions();

    root = engine::SceneObject::Create("UIRoot");
    root->SetLayer(kUILayer);
    root->transform().SetPosition({0, -5000, 0});
    root->AddComponent<engine::UIRoot>();
    vantorCamera = Child(root, "VantorCamera");
    vantorCamera->SetActive(false);
    camera = vantorCamera->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1);
    camera->SetNearClipPlane(-10);
    camera->SetFarClipPlane(10);
    camera->SetCullingMask(1u << kUILayer);
    uiCamera = vantorCamera->AddComponent<engine::UICamera>();
    manager = vantorCamera->AddComponent<VantorManager>();
    rootAnchor = Child(vantorCamera, "RootAnchor");
  }

  void TearDown() override {
    mRender.reset();
    mInput.reset();
    mWorld.reset();
    ResetProcess();
    engine::Prefs::Open("");
    engine::Application::SetDocumentsPath("");
    engine::Application::SetPersistentDataPath("");
  }

  static void ResetProcess() {
    VantorManager::ResetProcessState();
    engine::UICamera::ResetState();
    engine::InputMap& map = engine::InputMap::Get();
    map.Clear();
    map.SetState(nullptr);
    VKAInput::ResetProcessState();
    StringManager::Unload();
    GameState::ResetProcessState();
    GameState::loadSequenceDone = false;
    Vantor_SpecialKeyBinding::lastInputFrame = -1;
  }

  // The actions the menus read, with keyboard keys only.
  static void DefineActions() {
    engine::InputMap& map = engine::InputMap::Get();
    map.DefineButton("Left", "LeftArrow");
    map.DefineButton("Right", "RightArrow");
    map.DefineButton("Up", "UpArrow");
    map.DefineButton("Down", "DownArrow");
    map.DefineButton("MenuAction", "Return", "JoystickButton0");
    map.DefineButton("MenuBack", "Backspace");
    map.DefineButton("Pause", "P");
    map.DefineButton("Screenshot", "Slash");
    map.DefineAxis("Horiz", "Left", "Right");
    map.DefineAxis("Vert", "Down", "Up");
  }

  // A game controller in the scene, with a sun (before Begin, so that set-up binds it).
  GameState* AddGame() {
    engine::SceneObject* o = engine::SceneObject::Create("GameState");
    game = o->AddComponent<GameState>();
    engine::SceneObject* sunObj = engine::SceneObject::Create("SunPivot");
    sun = sunObj->AddComponent<SunPivot>();
    game->SetSunPivot(sun);
    return game;
  }

  // Activates the manager, which sets itself up without a game; with one, set-up is the game's to call.
  void Begin() {
    vantorCamera->SetActive(true);
    if (game) manager->Init();
    Step();
  }

  engine::SceneObject* Child(engine::SceneObject* parent, const std::string& name, engine::Vector3 pos = {}) {
    engine::SceneObject* o = engine::SceneObject::Create(name, &parent->transform());
    o->SetLayer(kUILayer);
    o->transform().SetLocalPosition(pos);
    return o;
  }

  // A screen object (with its panel) under RootAnchor, inactive, with a component of type T.
  template <class T>
  T* MakeScreen(const std::string& name, const std::string& tweenEvent = "") {
    engine::SceneObject* o = Child(rootAnchor, name);
    o->SetActive(false);
    o->AddComponent<engine::UIPanel>();
    T* s = o->AddComponent<T>();
    s->onEnableTweenEvent = tweenEvent;
    return s;
  }

  // A button with a sprite, a collider and key navigation.
  engine::SceneObject* MakeButton(engine::SceneObject* parent, const std::string& name, engine::Vector3 pos = {}) {
    engine::SceneObject* o = Child(parent, name, pos);
    auto* s = o->AddComponent<engine::UISprite>();
    s->SetAtlas(engine::UIAtlas::Load("ui/Atlases/Main"));
    s->SetSpriteName("button");
    s->SetDimensions(200, 60);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({200, 60, 0});
    o->AddComponent<engine::UIButton>();
    o->AddComponent<engine::UIKeyNavigation>();
    return o;
  }

  // An object of that name that counts the code events fired at it.
  ClickCounter* CodeEvent(const std::string& name) {
    engine::SceneObject* o = engine::SceneObject::Create(name);
    return o->AddComponent<ClickCounter>();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) mWorld->Step();
  }
  // Steps until at least `seconds` of real time have passed.
  void StepSeconds(float seconds) {
    const float until = engine::Time::realtimeSinceStartup() + seconds;
    while (engine::Time::realtimeSinceStartup() < until) Step();
  }
  // Runs the script to its end, then one more frame.
  void Run(engine::InputScript s) {
    mInput->SetScript(std::move(s));
    while (!mInput->scriptFinished()) Step();
    Step();
  }
  void Tap(engine::KeyCode k) {
    engine::InputScript s;
    s.At(0).Press(k).At(1).Release(k);
    Run(std::move(s));
  }

  static bool InputOn() { return engine::UICamera::inputEnabled(); }
  static std::vector<VantorScreen_Base*> Stack() {
    std::vector<VantorScreen_Base*> out;
    for (const auto& r : VantorManager::screenStack) out.push_back(r.Get());
    return out;
  }

  engine::testing::TempFolder mTmp;
  std::unique_ptr<engine::World> mWorld;
  std::unique_ptr<engine::InputSystem> mInput;
  std::unique_ptr<engine::RenderSystem> mRender;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* vantorCamera = nullptr;
  engine::SceneObject* rootAnchor = nullptr;
  engine::Camera* camera = nullptr;
  engine::UICamera* uiCamera = nullptr;
  VantorManager* manager = nullptr;
  GameState* game = nullptr;
  SunPivot* sun = nullptr;
};

}  // namespace ui_test
