// [Gui] The immediate-mode GUI driven by the test backend: text fields, buttons, toggles, sliders, windows
// with bring-to-front and focus, layouts with flexible space, scroll views, enabled state and named styles.
#include <gtest/gtest.h>

#include <functional>

#include "engine/gui/Gui.h"
#include "engine/gui/GuiSkin.h"
#include "engine/gui/GuiSystem.h"
#include "engine/io/Log.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// A component whose GUI pass runs the test's drawing code.
class GuiProbe final : public Component {
  ENGINE_COMPONENT(GuiProbe)
  GuiProbe() = default;
  GuiProbe(const GuiProbe&) = default;
  std::function<void()> draw;
  void OnGui() override {
    // An empty std::function throws when called, and frames can run before a test sets draw or
    // after it is cleared.
    if (draw) draw();
  }
};

class GuiFixture : public ::testing::Test {
protected:
  // Declared before gui, so it is destroyed after it: the GUI system goes while the world it was
  // created with still exists.
  World world;
  std::unique_ptr<GuiSystem> gui;
  GuiProbe* probe = nullptr;
  GuiTestInput* in = nullptr;

  void SetUp() override {
    // The skin is shared by the whole process, so styles loaded by one test would otherwise carry
    // over into the next.
    GuiSkin::Get().Reset();
    gui = GuiSystem::CreateForTests(world, 1280, 720);
    ASSERT_TRUE(gui);
    in = gui->testInput();
    probe = SceneObject::Create("Probe")->AddComponent<GuiProbe>();
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Step();
  }
  // Move, press and release each get a frame of their own, so a pass sees the pointer in place
  // before the press, and the button down before it goes up.
  void Click(Vector2 p) {
    in->MouseMove(p);
    Step();
    in->MouseButton(0, true);
    Step();
    in->MouseButton(0, false);
    Step();
  }
  void Type(const std::string& text) {
    in->Text(text);
    Step();
  }
  void Tap(KeyCode k) {
    in->Tap(k);
    Step(2);
  }
};

TEST_F(GuiFixture, TheTestBackendEditsATextFieldInAWindow) {
  std::string name = "Sunward";
  GuiRect fieldRect;
  probe->draw = [&] {
    Gui::Window(4, {300, 200, 400, 160}, [&](int id) {
      EXPECT_EQ(id, 4);
      GuiLayout::Label("Create Object:");
      GuiLayout::BeginHorizontal();
      GuiLayout::Label("Name: ", {GuiLayout::ExpandWidth(false)});
      // The text is passed in and the edited text comes back, so the caller's string is what
      // carries over from frame to frame.
      name = GuiLayout::TextField(name, {GuiLayout::MinWidth(150)});
      GuiLayout::EndHorizontal();
      GuiLayout::FlexibleSpace();
    });
    fieldRect = {};
  };
  Step(2);
  EXPECT_EQ(name, "Sunward") << "no input, no change";

  // Click into the field (it lies in the window's second row), clear it and type.
  Click({560, 200 + 8 + 30 + 14});
  EXPECT_TRUE(gui->wantsKeyboard()) << "the field has the keyboard";
  // Key holds Control down across the tap of A, which selects all the text. It is released before
  // Backspace so that this arrives as a plain key.
  in->Key(KeyCode::LeftControl, true);
  Tap(KeyCode::A);
  in->Key(KeyCode::LeftControl, false);
  Tap(KeyCode::Backspace);
  EXPECT_EQ(name, "");
  // The last two bytes are one UTF-8 character. A single Backspace has to remove both, leaving
  // "Ad"; removing one byte would leave broken text in front of "am".
  Type("Ad\xC3\xA9");
  Tap(KeyCode::Backspace);
  Type("am");
  EXPECT_EQ(name, "Adam");
  // The caret stands after "Adam", at 4; two steps left bring it to 2, between "Ad" and "am".
  Tap(KeyCode::LeftArrow);
  Tap(KeyCode::LeftArrow);
  Type("-");
  EXPECT_EQ(name, "Ad-am") << "typed at the caret";

  // The caller's text wins even while the field is being edited.
  name = "Zed";
  Step();
  EXPECT_EQ(name, "Zed");
  Type("!");
  EXPECT_EQ(name.substr(0, 3), "Zed");
  EXPECT_NE(name.find('!'), std::string::npos);

  // Clicking outside the field takes the keyboard away.
  Click({20, 20});
  EXPECT_FALSE(gui->wantsKeyboard());
  std::string before = name;
  Type("xyz");
  EXPECT_EQ(name, before);
}

TEST_F(GuiFixture, ButtonsTogglesSlidersAndTheEnabledState) {
  int clicks = 0;
  bool on = false;
  float v = 0.25f;
  bool enabled = true;
  probe->draw = [&] {
    Gui::SetEnabled(enabled);
    if (Gui::Button({10, 510, 200, 50}, "Toggle Fog")) ++clicks;
    on = Gui::Toggle({10, 570, 200, 30}, on, "Spawn Clouds");
    // The track runs from x 300 to 500 for values 0 to 255, so a press at x 499 is within a pixel
    // of the end and has to give more than 250.
    v = Gui::HorizontalSlider({300, 510, 200, 24}, v, 0, 255);
    // The enabled state applies to the controls that follow it, so it is set back for whatever is
    // drawn next.
    Gui::SetEnabled(true);
  };
  Step();
  EXPECT_EQ(v, 0.25f) << "untouched sliders give their value back exactly";
  Click({100, 535});
  EXPECT_EQ(clicks, 1);
  Click({12, 585});
  EXPECT_TRUE(on);
  // Press at the slider's right end.
  Click({499, 522});
  EXPECT_GT(v, 250);

  enabled = false;
  Click({100, 535});
  Click({12, 585});
  EXPECT_EQ(clicks, 1) << "a disabled button answers nothing";
  EXPECT_TRUE(on);
  float held = v;
  // An enabled slider would drop to about 6 here (5 of 200 pixels), far from the held value above
  // 250, so an equal value shows the press was ignored.
  Click({305, 522});
  EXPECT_EQ(v, held);
}

TEST_F(GuiFixture, WindowsByIdComeToTheFrontAndTakeTheFocus) {
  std::vector<int> clicked;
  int front = 0;
  probe->draw = [&] {
    if (front) Gui::BringWindowToFront(front);
    for (int id : {1, 2}) {
      // Window 1 spans x 150 to 450 and window 2 spans 200 to 500. Their buttons, placed relative
      // to the window, cover 170 to 370 and 220 to 420, so a click at x 300 lies over both.
      Gui::Window(id, {100.0f + 50.0f * static_cast<float>(id), 100, 300, 200}, [&](int w) {
        if (Gui::Button({20, 20, 200, 100}, "Window " + std::to_string(w))) clicked.push_back(w);
      });
    }
  };
  Step(2);
  // Where both windows' buttons overlap, the window drawn last is on top.
  Click({300, 170});
  EXPECT_EQ(clicked, (std::vector<int>{2}));
  front = 1;
  Step();
  // The request lasts for one frame only. Window 2 is still submitted last, so the next click
  // reaching window 1 shows that the order is remembered by id and not taken from the calls.
  front = 0;
  Click({300, 170});
  EXPECT_EQ(clicked, (std::vector<int>{2, 1}));

  // Focus: a window given the focus takes typing for its field when asked.
  std::string a = "a", b = "b";
  probe->draw = [&] {
    Gui::Window(3, {0, 0, 200, 100}, [&](int) { a = Gui::TextField({10, 10, 150, 30}, a); });
    Gui::Window(5, {300, 0, 200, 100}, [&](int) {
      // The name goes to the next control drawn, so this has to come directly before the text
      // field.
      Gui::SetNextControlName("second");
      b = Gui::TextField({10, 10, 150, 30}, b);
    });
  };
  Step();
  // The focus is requested between passes, so frames have to run before the field can receive
  // typing.
  Gui::FocusControl("second");
  Step(2);
  Type("x");
  EXPECT_EQ(b, "x") << "a field given the keyboard selects its text, so typing replaces it";
  EXPECT_EQ(a, "a");
  std::string focused;
  // The old function is copied into inner before draw is replaced. Capturing by reference alone
  // would make the new function call itself without end.
  probe->draw = [&, inner = probe->draw] {
    inner();
    focused = Gui::GetNameOfFocusedControl();
  };
  Step();
  EXPECT_EQ(focused, "second");
  probe->draw = [&, inner = probe->draw] {
    inner();
    Gui::ClearFocus();
  };
  Step();
  EXPECT_FALSE(gui->wantsKeyboard());
}

TEST_F(GuiFixture, FlexibleSpaceSharesWhatTheRowLeaves) {
  GuiRect left, mid, right, below;
  probe->draw = [&] {
    GuiLayout::BeginArea({100, 50, 400, 300});
    GuiLayout::BeginHorizontal();
    // Rectangles are relative to the area, so the first one starts at x 0 although the area starts
    // at 100.
    left = GuiLayout::GetRect(50, 20);
    GuiLayout::FlexibleSpace();
    mid = GuiLayout::GetRect(60, 20, {GuiLayout::ExpandWidth(true)});
    GuiLayout::FlexibleSpace();
    right = GuiLayout::GetRect(50, 20);
    GuiLayout::EndHorizontal();
    GuiLayout::FlexibleSpace();
    below = GuiLayout::GetRect(80, 30);
    GuiLayout::EndArea();
  };
  Step(3);
  // 400 wide: 50 + 60 + 50 and two gaps of 4 leave 232, shared by two spaces and the stretching middle.
  EXPECT_FLOAT_EQ(left.x, 0);
  EXPECT_NEAR(right.x + right.width, 400, 0.01f) << "the last one ends at the row's end";
  // Three equal shares of 232 are about 77.33 each, so the middle grows from 60 to about 137.33.
  // The flexible spaces add no gaps of their own, which is why only 8 is taken off.
  EXPECT_NEAR(mid.width, 60 + (400 - 50 - 60 - 50 - 8) / 3.0f, 0.01f);
  EXPECT_NEAR(below.y + below.height, 300, 0.01f) << "the vertical space pushes the last row to the bottom";
}

TEST_F(GuiFixture, ScrollViewsTakeTheWheelAndKeepTheCallersPosition) {
  Vector2 scroll;
  std::vector<int> clicked;
  probe->draw = [&] {
    // The position is handed in and returned like a control's value. With 1000 of content in a
    // view 200 high it can run from 0 to 800, so the 500 set below is within range.
    scroll = Gui::BeginScrollView({50, 50, 300, 200}, scroll, {0, 0, 280, 1000});
    for (int i = 0; i < 20; ++i)
      if (Gui::Button({0, 50.0f * static_cast<float>(i), 280, 48}, "Row " + std::to_string(i))) clicked.push_back(i);
    Gui::EndScrollView();
  };
  Step(2);
  in->MouseMove({150, 150});
  in->MouseWheel(-2);
  Step(3);
  EXPECT_GT(scroll.y, 0) << "the wheel scrolled down";
  scroll = {0, 500};
  Step(2);
  EXPECT_EQ(scroll.y, 500) << "a position the caller sets holds";
  // The click is 25 below the view's top, which at scroll 500 is content y 525, inside row 10 (500
  // to 548).
  Click({150, 75});
  EXPECT_EQ(clicked, (std::vector<int>{10})) << "row 10 now shows at the top";
}

TEST_F(GuiFixture, NamedStylesAndCallsOutsideThePass) {
  {
    LogCapture log;
    GuiSkin::Get().Reset();  // reads data/gui/Skin.json
    EXPECT_EQ(log.Lines().size(), 0u) << "the game's skin reads cleanly";
    for (const char* n : {"boxBG", "boxbg", "dividerwhite", "AreaHeader", "colorpickbutton", "pickericon"})
      EXPECT_TRUE(GuiSkin::Get().Has(n)) << n;
  }
  ASSERT_TRUE(GuiSkin::Get().LoadFromJson(
      R"({"styles": [{"name": "boxBG", "background": [0.1, 0.1, 0.2, 0.9], "rounding": 6},
                     {"name": "dividerwhite", "base": "box", "background": "#FFFFFF", "borderSize": 0}]})",
      "test skin"));
  EXPECT_FLOAT_EQ(GuiSkin::Get().Style("boxBG", "box").rounding, 6);
  EXPECT_EQ(GuiSkin::Get().Style("dividerwhite", "box").background, Color::white());
  EXPECT_EQ(GuiSkin::Get().Style("dividerwhite", "box").alignment, GuiSkin::Get().Style("", "box").alignment)
      << "a style starts from its base";
  {
    LogCapture log;
    probe->draw = [&] {
      Gui::Box({0, 0, 100, 20}, "", "nosuchstyle");
      Gui::Box({0, 30, 100, 20}, "", "nosuchstyle");
      Gui::Box({0, 60, 100, 1}, "", "dividerwhite");
    };
    Step(2);
    // Two boxes over two frames use the unknown style four times, so the single warning is per
    // name, not per use or per frame.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "an unknown style is reported once";
    EXPECT_GT(gui->lastVertexCount(), 0);
  }
  // Outside the GUI pass the calls answer their input and draw nothing.
  EXPECT_FALSE(Gui::inPass());
  // Each call hands back what a caller can store unchanged: no click, the same text, the same
  // value. Code that assigns the result to its own state therefore loses nothing.
  EXPECT_FALSE(Gui::Button({0, 0, 10, 10}, "x"));
  EXPECT_EQ(Gui::TextField({0, 0, 10, 10}, "keep"), "keep");
  EXPECT_EQ(GuiLayout::HorizontalSlider(0.5f, 0, 1), 0.5f);

  // Unbalanced groups are closed for the caller and reported.
  LogCapture log;
  probe->draw = [&] { Gui::BeginGroup({0, 0, 10, 10}); };
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not ended"));
  // One more frame then runs with nothing to draw, after the pass whose group had to be closed.
  probe->draw = nullptr;
  Step();
}

}  // namespace
}  // namespace engine
