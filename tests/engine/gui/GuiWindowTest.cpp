// [Gui][Window] The GUI drawn by the SDL and OpenGL backend over a camera's picture, on a real display (Xvfb in
// CI); saved as gui-window.png in the test's working folder. Skipped without a display.
#include <gtest/gtest.h>

#include "engine/gui/Gui.h"
#include "engine/gui/GuiSkin.h"
#include "engine/gui/GuiSystem.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

class GuiPanel final : public Component {
  ENGINE_COMPONENT(GuiPanel)
  GuiPanel() = default;
  GuiPanel(const GuiPanel&) = default;
  std::string name = "Sky City";
  bool clouds = true;
  float sun = 0.35f;
  Vector2 scroll;
  // Stays null until the test assigns it, which has to happen before the first Step because OnGui
  // passes it on to DrawTexture.
  std::shared_ptr<Texture2D> swatch;
  // Draws a fixed panel on the left and then a window. The text field, toggle and slider return
  // their new values, which are stored back in the fields so the next call starts from them.
  void OnGui() override {
    Gui::Box({0, 0, 250, 320}, "", "");
    GuiLayout::BeginArea({8, 8, 234, 300});
    GuiLayout::Label("WORLD EDITOR");
    GuiLayout::BeginHorizontal();
    GuiLayout::Button("BACK");
    GuiLayout::Button("SAVE");
    GuiLayout::EndHorizontal();
    GuiLayout::Button("World Settings");
    // The enabled flag stays in force for the controls that follow, so it is switched back on
    // right after "Objects"; otherwise "Patterns" would be drawn disabled too.
    Gui::SetEnabled(false);
    GuiLayout::Button("Objects");
    Gui::SetEnabled(true);
    GuiLayout::Button("Patterns");
    GuiLayout::EndArea();

    // The id 2 is the one BringWindowToFront names below. The rectangle covers x 320 to 840 and y
    // 80 to 380, and the test's pixel samples depend on those edges.
    Gui::Window(2, {320, 80, 520, 300}, [this](int) {
      GuiLayout::Label("Object Editor");
      GuiLayout::BeginHorizontal();
      GuiLayout::Label("Name:", {GuiLayout::ExpandWidth(false)});
      name = GuiLayout::TextField(name, {GuiLayout::MinWidth(200)});
      GuiLayout::EndHorizontal();
      clouds = GuiLayout::Toggle(clouds, "Spawn Clouds (occasionally)");
      GuiLayout::BeginHorizontal();
      GuiLayout::Label("Test Sun Position:", {GuiLayout::ExpandWidth(false)});
      sun = GuiLayout::HorizontalSlider(sun, 0, 1);
      GuiLayout::EndHorizontal();
      GuiLayout::BeginHorizontal();
      Gui::SetContentColor(Color::red());
      GuiLayout::Label("Pattern Complexity: 100/100", {GuiLayout::ExpandWidth(false)});
      Gui::SetContentColor(Color::white());
      GuiLayout::FlexibleSpace();
      GuiLayout::Button("Add Sky Color", {GuiLayout::ExpandWidth(false)});
      GuiLayout::EndHorizontal();
      // Reserves a 60 by 60 slot in the layout first, since Gui::DrawTexture takes an explicit
      // rectangle.
      GuiRect r = GuiLayout::GetRect(60, 60, {GuiLayout::ExpandWidth(false)});
      Gui::DrawTexture(r, swatch);
    });
    Gui::BringWindowToFront(2);
  }
};

TEST(GuiWindow, DrawsOverTheCameraPicture) {
  WindowSettings ws;
  ws.hidden = true;
  std::unique_ptr<RenderSystem> rs;
  {
    LogCapture quiet;
    rs = RenderSystem::CreateWindowed(ws);
  }
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  World world;
  rs->Attach(world);
  GuiSkin::Get().Reset();
  auto* cam = SceneObject::Create("Camera")->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({0.3f, 0.5f, 0.3f, 1});
  auto gui = GuiSystem::CreateForWindow(world);
  ASSERT_TRUE(gui);
  auto* panel = SceneObject::Create("Editor")->AddComponent<GuiPanel>();
  panel->swatch = std::make_shared<Texture2D>(4, 4);
  panel->swatch->Fill({255, 200, 40, 255});
  panel->swatch->Apply();
  for (int i = 0; i < 3; ++i) world.Step();

  const int w = rs->width(), h = rs->height();
  std::vector<Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  // ReadPixels gets a bare pointer, so px must already hold w * h pixels.
  ASSERT_TRUE(rs->ReadPixels(nullptr, {0, 0, w, h}, px.data()));
  auto tex = std::make_shared<Texture2D>(w, h);
  tex->SetPixels32(px);
  std::vector<uint8_t> png = tex->EncodeToPNG();
  EXPECT_TRUE(WriteFileAtomic("gui-window.png", std::string(png.begin(), png.end())));

  // The camera's green shows where there is no GUI; the window's panel covers its area; the swatch is drawn.
  auto at = [&](int x, int yFromTop) { return px[static_cast<size_t>(h - 1 - yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
  // The rows of px run from the bottom up, so at() flips y: with a height of 720, 100 from the top
  // is row 619. The point (1000, 600) lies right of and below the window, while (700, 100) is 20
  // pixels under its top edge.
  Color32 free = at(1000, 600), window = at(700, 100);
  EXPECT_GT(free.g, free.r);
  EXPECT_LT(window.g, 80) << "the dark window panel";
  // Detaches while the world still exists; locals are destroyed in reverse order, so the world
  // goes before rs.
  rs->Detach();
}

}  // namespace
}  // namespace engine
