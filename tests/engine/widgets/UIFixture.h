// A UI to test against: a world with scripted input, a UI root on layer 5 with its camera (the headless
// screen is 1280 x 720, and the root fits 720 units to it, so one unit is one pixel), and helpers to build
// widgets and to point, click and press.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/io/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIFont.h"
#include "engine/widgets/UIKeyNavigation.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISprite.h"

namespace engine::test {

inline constexpr int kUILayer = 5;

class UIFixture : public ::testing::Test {
protected:
  World world;
  InputSystem input{world};
  SceneObject* root = nullptr;
  SceneObject* cameraObject = nullptr;
  Camera* camera = nullptr;
  UICamera* uiCamera = nullptr;
  SceneObject* screen = nullptr;  // a panel under the root
  UIPanel* panel = nullptr;

  void SetUp() override {
    UICamera::ResetState();
    root = SceneObject::Create("UIRoot");
    root->SetLayer(kUILayer);
    root->transform().SetPosition({0, -5000, 0});
    root->AddComponent<UIRoot>();
    cameraObject = Child(root, "UICamera");
    camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1);
    camera->SetNearClipPlane(-10);
    camera->SetFarClipPlane(10);
    camera->SetCullingMask(1u << kUILayer);
    uiCamera = cameraObject->AddComponent<UICamera>();
    screen = Child(root, "Screen");
    panel = screen->AddComponent<UIPanel>();
  }
  void TearDown() override { UICamera::ResetState(); }

  SceneObject* Child(SceneObject* parent, const std::string& name, Vector3 pos = {}) {
    SceneObject* o = SceneObject::Create(name, &parent->transform());
    o->SetLayer(kUILayer);
    o->transform().SetLocalPosition(pos);
    return o;
  }
  // A sprite with a box collider and a button on it.
  UIButton* MakeButton(SceneObject* parent, const std::string& name, Vector3 pos, int w = 200, int h = 60, int depth = 1) {
    SceneObject* o = Child(parent, name, pos);
    auto* s = o->AddComponent<UISprite>();
    s->SetAtlas(UIAtlas::Load("ui/Atlases/Main"));
    s->SetSpriteName("button");
    s->SetType(UISpriteType::Sliced);
    s->SetDimensions(w, h);
    s->SetDepth(depth);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize({static_cast<float>(w), static_cast<float>(h), 0});
    return o->AddComponent<UIButton>();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step();
  }
  // The vertex colours of the panel's draw calls in use, in draw order.
  std::vector<Color32> DrawnColors() const {
    std::vector<Color32> out;
    auto objs = panel->drawCallObjects();
    for (int i = 0; i < panel->drawCallCount(); ++i) {
      const auto& c = objs.at(static_cast<size_t>(i))->GetComponent<MeshFilter>()->sharedMesh()->colors32();
      out.insert(out.end(), c.begin(), c.end());
    }
    return out;
  }
  // Where an object's position shows on the screen (pixels, y up).
  Vector2 ScreenOf(const SceneObject* o) const {
    Vector3 p = camera->WorldToScreenPoint(o->transform().position());
    return {p.x, p.y};
  }
  // Moves the mouse there, presses and releases on the following frames; then runs until the script is done.
  void Click(Vector2 at) {
    InputScript s;
    s.At(0).MouseMove(at).At(1).MouseButton(0, true).At(2).MouseButton(0, false);
    Run(std::move(s));
  }
  void Press(KeyCode k) {
    InputScript s;
    s.At(0).Press(k).At(1).Release(k);
    Run(std::move(s));
  }
  void Run(InputScript s) {
    input.SetScript(std::move(s));
    while (!input.scriptFinished()) world.Step();
    world.Step();
  }
};

}  // namespace engine::test
