// The UI's per-frame costs: rebuilding a screen's draw calls when nothing changed and when every label's
// text changes (a HUD's score and counters), and the hit test of a pointer over a screen full of buttons.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISprite.h"

namespace {

using namespace engine;

// Builds the whole hierarchy in its constructor, so each benchmark below sets up its own copy
// before its timed loop starts. The world member owns the scene; panel and labels are plain
// pointers into it and are valid only while this Screen lives.
struct Screen {
  World world;
  UIPanel* panel = nullptr;
  std::vector<UILabel*> labels;

  // 20 x 10 buttons, each a sliced sprite with a collider and a label.
  Screen() {
    SceneObject* root = SceneObject::Create("UIRoot");
    root->SetLayer(5);
    root->AddComponent<UIRoot>();
    SceneObject* cam = SceneObject::Create("UICamera", &root->transform());
    cam->SetLayer(5);
    auto* c = cam->AddComponent<Camera>();
    c->SetOrthographic(true);
    // The mask selects layer 5 alone, the layer given to every object here. A new object left on
    // another layer would fall outside this camera's mask.
    c->SetCullingMask(1u << 5);
    cam->AddComponent<UICamera>();
    SceneObject* screen = SceneObject::Create("Screen", &root->transform());
    screen->SetLayer(5);
    panel = screen->AddComponent<UIPanel>();
    auto atlas = UIAtlas::Load("ui/Atlases/Main");
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        SceneObject* b = SceneObject::Create("Button", &screen->transform());
        b->SetLayer(5);
        // A pitch of 62 for buttons 60 wide leaves a gap of 2. Columns run from -600 to 578 and
        // rows from -300 to 258.
        b->transform().SetLocalPosition({-600.0f + 62.0f * static_cast<float>(x), -300.0f + 62.0f * static_cast<float>(y), 0});
        auto* s = b->AddComponent<UISprite>();
        s->SetAtlas(atlas);
        s->SetSpriteName("button");
        s->SetType(UISpriteType::Sliced);
        s->SetDimensions(60, 60);
        b->AddComponent<BoxCollider>()->SetSize({60, 60, 0});
        SceneObject* l = SceneObject::Create("Label", &b->transform());
        l->SetLayer(5);
        auto* label = l->AddComponent<UILabel>();
        label->SetDepth(1);
        label->SetDimensions(56, 24);
        // Texts run from 0 to 199: column 3 of row 2 gets 3 + 2 * 20 = 43.
        label->SetText(std::to_string(x + y * 20));
        labels.push_back(label);
      }
    // One frame runs here, ahead of the timed loops, so they start from a screen that has already
    // been stepped once.
    world.Step();
  }
};

void BM_PanelRebuildStill(benchmark::State& state) {
  Screen s;
  for (auto _ : state) UIPanel::UpdateAll();
  state.counters["drawCalls"] = s.panel->drawCallCount();
}
BENCHMARK(BM_PanelRebuildStill)->Unit(benchmark::kMicrosecond);

void BM_PanelRebuildAllLabelsChange(benchmark::State& state) {
  Screen s;
  int n = 0;
  for (auto _ : state) {
    ++n;
    // n rises on every pass, so no label is given the text that the previous pass gave it.
    for (UILabel* l : s.labels) l->SetText(std::to_string(n));
    UIPanel::UpdateAll();
  }
}
BENCHMARK(BM_PanelRebuildAllLabelsChange)->Unit(benchmark::kMicrosecond);

void BM_HitTestOverButtons(benchmark::State& state) {
  Screen s;
  UICamera::Hit hit;
  float x = 0;
  for (auto _ : state) {
    // The pointer moves 13 along one row each pass. The first sweep runs from 13 to 1209, and
    // later ones restart at 40.
    x = x > 1200 ? 40 : x + 13;
    benchmark::DoNotOptimize(UICamera::Raycast({x, 360}, hit));
  }
}
BENCHMARK(BM_HitTestOverButtons)->Unit(benchmark::kMicrosecond);

}  // namespace
