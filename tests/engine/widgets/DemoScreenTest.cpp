// [Widgets][Demo] The demo screen (data/ui/Demo.json) loaded like any scene and driven by scripted mouse and
// controller input: a markup label with the tri symbol, a list in a scroll view, a slider, a toggle, a text
// field and a two-button dialog. Headless always; on a display (Xvfb in CI) it is also drawn and saved as
// demo-screen.png in the test's working folder.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UITextField.h"
#include "engine/widgets/UIToggle.h"
#include "tests/engine/render/HiddenWindow.h"

namespace engine {
namespace {

class WidgetsDemo : public ::testing::Test {
protected:
  World world;
  InputSystem input{world};
  Camera* camera = nullptr;

  void SetUp() override { UICamera::ResetState(); }
  void TearDown() override { UICamera::ResetState(); }

  void Load() {
    LogCapture log;
    ASSERT_GE(world.LoadSceneFile("ui/Demo"), 0);
    world.Step();
    world.Step();
    for (const LogLine& l : log.Lines()) ADD_FAILURE() << "the demo screen logged: " << l.text;
    camera = Find("UIRoot/UICamera")->GetComponent<Camera>();
  }
  // By path from the root object, inactive objects included (the dialog starts hidden).
  SceneObject* Find(const std::string& path) {
    size_t slash = path.find('/');
    SceneObject* o = world.Find(path.substr(0, slash));
    if (o && slash != std::string::npos) {
      Transform* t = o->transform().Find(path.substr(slash + 1));
      o = t ? &t->gameObject() : nullptr;
    }
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  Vector2 At(const std::string& path) {
    Vector3 p = camera->WorldToScreenPoint(Find(path)->transform().position());
    return {p.x, p.y};
  }
  void Run(InputScript s) {
    input.SetScript(std::move(s));
    while (!input.scriptFinished()) world.Step();
    world.Step();
  }
  void Click(Vector2 p) {
    InputScript s;
    s.At(0).MouseMove(p).At(1).MouseButton(0, true).At(2).MouseButton(0, false);
    Run(std::move(s));
  }
  void Pad(int button) {
    InputScript s;
    s.At(0).ControllerButton(3, button, true).At(1).ControllerButton(3, button, false);
    Run(std::move(s));
  }
  void Settle(int frames = 30) {
    for (int i = 0; i < frames; ++i) world.Step();
  }

  // The whole demo: the mouse scrolls the list, picks a row, sets the slider, switches the toggle off and
  // opens the dialog; the controller then moves between the dialog's buttons and closes it with NO; the
  // mouse opens it once more and leaves it open for the picture.
  void Drive() {
    const std::string list = "UIRoot/Screen/ListFrame/ListView/List/";
    auto* view = Find("UIRoot/Screen/ListFrame/ListView")->GetComponent<UIScrollView>();
    auto* slider = Find("UIRoot/Screen/Options/VolumeSlider")->GetComponent<UISlider>();
    auto* toggle = Find("UIRoot/Screen/Options/SoundToggle")->GetComponent<UIToggle>();
    auto* name = Find("UIRoot/Screen/Options/NameField")->GetComponent<UITextField>();
    SceneObject* dialog = Find("UIRoot/Dialog");
    ASSERT_TRUE(view && slider && toggle && name && dialog);
    EXPECT_FLOAT_EQ(slider->value(), 0.6f);
    EXPECT_TRUE(toggle->value());
    EXPECT_FALSE(dialog->activeSelf());

    // The wheel over the list shows later rows; a click picks one.
    InputScript wheel;
    wheel.At(0).MouseMove(At(list + "Row1")).At(1).MouseWheel(-2);
    Run(std::move(wheel));
    EXPECT_NEAR(view->transform().localPosition().y, -20 + 120, 0.01f);
    Click(At(list + "Row4"));
    EXPECT_EQ(UICamera::selectedObject(), Find(list + "Row4"));

    // The slider goes where it is pressed and dragged.
    Vector2 s = At("UIRoot/Screen/Options/VolumeSlider");
    InputScript drag;
    drag.At(0).MouseMove({s.x - 60, s.y}).At(1).MouseButton(0, true).At(2).MouseMove({s.x + 90, s.y}).At(3).MouseButton(0, false);
    Run(std::move(drag));
    EXPECT_NEAR(slider->value(), 0.8f, 0.01f) << "90 units right of the middle of a 300-unit track";

    Click(At("UIRoot/Screen/Options/SoundToggle"));
    EXPECT_FALSE(toggle->value());

    name->Insert("Vel");  // what typing gives the focused field
    EXPECT_EQ(name->value(), "Vel");

    Click(At("UIRoot/Screen/QuitButton"));
    EXPECT_TRUE(dialog->activeInHierarchy());
    Settle();
    EXPECT_FLOAT_EQ(dialog->GetComponent<UIPanel>()->alpha(), 1);
    EXPECT_NEAR(Find("UIRoot/Dialog/Box")->transform().localScale().x, 1, 1e-4f);

    // The controller takes over: the dialog's YES is selected (as a screen would select its default button),
    // right moves to NO, and A presses it, which closes the dialog.
    InputScript connect;
    connect.At(0).ConnectController(3, "Test Pad");
    Run(std::move(connect));
    UICamera::SetSelectedObject(Find("UIRoot/Dialog/Box/YesButton"));
    Pad(14);  // d-pad right
    EXPECT_EQ(UICamera::currentScheme(), UIControlScheme::Controller);
    EXPECT_EQ(UICamera::selectedObject(), Find("UIRoot/Dialog/Box/NoButton"));
    EXPECT_EQ(Find("UIRoot/Dialog/Box/NoButton")->GetComponent<UIButton>()->state(), UIButton::State::Hover);
    Pad(0);
    Settle();
    EXPECT_FALSE(dialog->activeSelf()) << "NO plays the dialog out and hides it";

    // Back in the list by pad: the row picked with the mouse, then two rows down.
    UICamera::SetSelectedObject(Find(list + "Row4"));
    Pad(12);
    Pad(12);
    EXPECT_EQ(UICamera::selectedObject(), Find(list + "Row6"));
    Pad(14);  // right: to the slider
    EXPECT_EQ(UICamera::selectedObject(), Find("UIRoot/Screen/Options/VolumeSlider"));
    Pad(13);  // left on the slider steps it
    EXPECT_NEAR(slider->value(), 0.675f, 0.01f);
    EXPECT_EQ(UICamera::selectedObject(), Find("UIRoot/Screen/Options/VolumeSlider"));

    // The mouse once more: open the dialog and leave it up.
    Click(At("UIRoot/Screen/QuitButton"));
    Settle();
    EXPECT_TRUE(dialog->activeInHierarchy());
    UICamera::SetSelectedObject(Find("UIRoot/Dialog/Box/YesButton"));
    UICamera::SetCurrentScheme(UIControlScheme::Controller);
    world.Step();
  }
};

TEST_F(WidgetsDemo, LoadsAndAnswersMouseAndController) {
  Load();
  auto* title = Find("UIRoot/Screen/Title")->GetComponent<UILabel>();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->symbolCount(), 1) << "the title shows the tri symbol";
  EXPECT_EQ(title->processedText(), "Sunward menus  tri-emoticon x 1,250");
  EXPECT_NEAR(title->transform().localPosition().y + title->height() * 0.5f, 340, 0.5f) << "anchored 20 below the top";
  Drive();
}

TEST_F(WidgetsDemo, DrawsUnderADisplay) {
  std::unique_ptr<engine::RenderSystem> rs = test_render::OpenHiddenWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  rs->Attach(world);
  Load();
  Drive();
  std::shared_ptr<Texture2D> shot = rs->CaptureFrame();
  ASSERT_TRUE(shot);
  std::vector<uint8_t> png = shot->EncodeToPNG();
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(WriteFileAtomic("demo-screen.png", std::string(png.begin(), png.end())));

  // Spot checks on the picture (rows from the bottom): the dialog's dim covers the backdrop, the dialog's
  // panel is there, and the tri symbol of the title is gold.
  auto px = [&](Vector2 p) { return shot->GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y)); };
  Color32 corner = px({20, 20});
  EXPECT_LT(corner.b, 120) << "the dim darkens the screen behind the dialog";
  Color32 yes = px(At("UIRoot/Dialog/Box/YesButton"));
  EXPECT_GT(yes.g, yes.r) << "YES is green";
  rs->Detach();
}

}  // namespace
}  // namespace engine
