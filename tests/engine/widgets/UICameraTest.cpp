// [Widgets][Input] Hit tests through colliders, pointer events, control schemes, key navigation, the submit
// key, and the controls that answer them (toggles, sliders, text fields, event listeners).
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/input/InputMap.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UIEventListener.h"
#include "engine/widgets/UITools.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UITextField.h"
#include "engine/widgets/UIToggle.h"

namespace engine::test {
namespace {

// Forwards the selection to another control when it gains it (as the game's selection forwarder does).
class SelectForward final : public Component {
  ENGINE_COMPONENT(SelectForward)
  SelectForward() = default;
  SelectForward(const SelectForward&) = default;
  Ref<SceneObject> to;
  // Runs inside the selection change that triggered it, so SetSelectedObject is entered a second
  // time before the first call returns. The loss of selection (false) is ignored; otherwise moving
  // on from this object would forward again.
  void OnSelect(bool selected) {
    if (selected && to) UICamera::SetSelectedObject(to.Get());
  }
};
// The variable exists for its initializer, which registers the "OnSelect" handler during static
// initialization, before the tests need it. The value itself is not read.
const bool kRegistered = [] {
  Messages::Register<SelectForward, SelectForward, bool>("OnSelect", &SelectForward::OnSelect);
  return true;
}();

class WidgetsInput : public UIFixture {
protected:
  void TearDown() override {
    // InputMap is one shared instance, so the buttons and axes a test defines would otherwise
    // carry over into the next one.
    InputMap::Get().Clear();
    UIFixture::TearDown();
  }
};

TEST_F(WidgetsInput, ClickCallsTheHandlersOfTheButtonUnderThePointer) {
  UIButton* a = MakeButton(screen, "A", {-200, 0, 0});
  UIButton* b = MakeButton(screen, "B", {200, 0, 0});
  std::vector<std::string> order;
  // The owner and the name together identify a delegate. The lambda plays no part in the
  // comparison, which is why the later "second" entry with a different body is dropped and "again"
  // is not logged.
  UIDelegates::Add(a->onClick, UIDelegate(this, "first", [&](SceneObject* s) {
    order.push_back("first:" + s->name());
    EXPECT_EQ(UIButton::current(), a);
  }));
  UIDelegates::Add(a->onClick, UIDelegate(this, "second", [&](SceneObject*) { order.push_back("second"); }));
  UIDelegates::Add(a->onClick, UIDelegate(this, "second", [&](SceneObject*) { order.push_back("again"); }));
  UIDelegates::Add(b->onClick, UIDelegate(this, "b", [&](SceneObject*) { order.push_back("b"); }));
  // A frame runs before the click so that the new buttons have been through an update when the
  // pointer is aimed at them.
  Step();
  Vector2 pa = ScreenOf(&a->gameObject());
  EXPECT_NEAR(pa.x, 640 - 200, 0.01f) << "one unit is one pixel on the test screen";
  Click(pa);
  EXPECT_EQ(order, (std::vector<std::string>{"first:A", "second"})) << "an equal delegate is added once";
  EXPECT_EQ(UIButton::current(), nullptr);

  // Made the only handler.
  UIDelegates::Set(a->onClick, UIDelegate(this, "only", [&](SceneObject*) { order.push_back("only"); }));
  order.clear();
  Click(pa);
  // The buttons are centred at x 440 and 840 at mid-height, so this point misses both. The "only"
  // entry therefore has to come from the click before it.
  Click({640, 100});  // on nothing
  EXPECT_EQ(order, (std::vector<std::string>{"only"}));
  EXPECT_EQ(UICamera::selectedObject(), nullptr) << "pressing on nothing clears the selection";
}

TEST_F(WidgetsInput, PressDragAndReleaseDecideTheClick) {
  UIButton* a = MakeButton(screen, "A", {});
  int clicks = 0;
  std::vector<std::string> events;
  UIDelegates::Add(a->onClick, UIDelegate(this, "c", [&](SceneObject*) { ++clicks; }));
  // The listener sits on the same object as the button, so it records the raw pointer events while
  // onClick counts what is judged to be a click.
  UIEventListener* l = UIEventListener::Get(&a->gameObject());
  l->onPress = [&](SceneObject*, bool d) { events.push_back(d ? "press" : "release"); };
  l->onDragStart = [&](SceneObject*) { events.push_back("dragstart"); };
  l->onDrag = [&](SceneObject*, Vector2 d) { events.push_back("drag " + std::to_string(static_cast<int>(d.x))); };
  l->onDragEnd = [&](SceneObject*) { events.push_back("dragend"); };
  Step();
  Vector2 c = ScreenOf(&a->gameObject());

  InputScript small;  // 3 pixels: neither a drag nor too far for a click
  small.At(0).MouseMove(c).At(1).MouseButton(0, true).At(2).MouseMove({c.x + 3, c.y}).At(3).MouseButton(0, false);
  Run(std::move(small));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));

  events.clear();
  InputScript far;  // 30 pixels: a drag, and no click
  far.At(0).MouseMove(c).At(1).MouseButton(0, true).At(2).MouseMove({c.x + 30, c.y}).At(3).MouseButton(0, false);
  Run(std::move(far));
  EXPECT_EQ(clicks, 1);
  // The release is delivered before the drag ends, so a handler for the release can still run
  // while the drag is open. The single drag event carries the whole 30 pixel move because the
  // script moves in one frame.
  EXPECT_EQ(events, (std::vector<std::string>{"press", "dragstart", "drag 30", "release", "dragend"}));

  InputScript off;  // released elsewhere: no click
  // The move and the release share frame 2, so the button goes up when the pointer is already at
  // {10, 10}, away from the object that was pressed.
  off.At(0).MouseMove(c).At(1).MouseButton(0, true).At(2).MouseMove({10, 10}).MouseButton(0, false);
  Run(std::move(off));
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsInput, HitsGoByDepthAndRespectCollidersClippingAndAlpha) {
  UIButton* low = MakeButton(screen, "Low", {}, 200, 60, 1);
  UIButton* high = MakeButton(screen, "High", {}, 100, 40, 5);
  Step();
  UICamera::Hit hit;
  ASSERT_TRUE(UICamera::Raycast({640, 360}, hit));
  EXPECT_EQ(hit.object, &high->gameObject()) << "the higher widget depth wins where both are hit";
  // High is 100 wide and covers x 590 to 690, while Low is 200 wide and covers 540 to 740. At x
  // 720 only Low is left to hit.
  ASSERT_TRUE(UICamera::Raycast({640 + 80, 360}, hit));
  EXPECT_EQ(hit.object, &low->gameObject());

  high->SetIsEnabled(false);
  EXPECT_FALSE(high->gameObject().GetComponent<BoxCollider>()->enabled());
  ASSERT_TRUE(UICamera::Raycast({640, 360}, hit));
  EXPECT_EQ(hit.object, &low->gameObject()) << "a disabled button cannot be hit";

  low->gameObject().GetComponent<UIWidget>()->SetAlpha(0);
  EXPECT_FALSE(UICamera::Raycast({640, 360}, hit)) << "an invisible widget is not hit";
  // Restored so that the clip region alone can explain the next miss.
  low->gameObject().GetComponent<UIWidget>()->SetAlpha(1);

  panel->clipping = UIClipping::Clip;
  // The region lies around 500 units left of the middle and is only 100 wide, so it does not reach
  // the point at the centre of the screen.
  panel->baseClipRegion = {-500, 0, 100, 100};
  EXPECT_FALSE(UICamera::Raycast({640, 360}, hit)) << "outside the clip region nothing is hit";

  // A panel of higher depth covers a lower one whatever the widget depths.
  panel->clipping = UIClipping::None;
  SceneObject* top = Child(root, "Top");
  top->AddComponent<UIPanel>()->SetDepth(3);
  // Cover has widget depth 0, below Low's 1, so it can only win through its panel's depth. High is
  // still disabled and takes no part.
  UIButton* cover = MakeButton(top, "Cover", {}, 300, 300, 0);
  ASSERT_TRUE(UICamera::Raycast({640, 360}, hit));
  EXPECT_EQ(hit.object, &cover->gameObject());
}

TEST_F(WidgetsInput, KeyNavigationAndSubmitUnderTheControllerScheme) {
  UIButton* a = MakeButton(screen, "A", {0, 100, 0});
  UIButton* b = MakeButton(screen, "B", {0, 0, 0});
  UIButton* c = MakeButton(screen, "C", {0, -100, 0});
  // Links one button to its neighbours above and below. A null neighbour marks an end of the A, B,
  // C column.
  auto link = [](UIButton* x, UIButton* up, UIButton* down) {
    auto* n = x->gameObject().AddComponent<UIKeyNavigation>();
    n->onUp = up ? &up->gameObject() : nullptr;
    n->onDown = down ? &down->gameObject() : nullptr;
  };
  link(a, nullptr, b);
  link(b, a, c);
  link(c, b, nullptr);
  a->gameObject().GetComponent<UIKeyNavigation>()->startsSelected = true;
  int clicksB = 0;
  UIDelegates::Add(b->onClick, UIDelegate(this, "b", [&](SceneObject*) { ++clicksB; }));
  std::vector<SceneObject*> reported;
  UICamera::onSelectionChanged = [&](SceneObject* o) { reported.push_back(o); };
  Step();

  // The first navigation key with nothing selected picks the control that starts selected.
  Press(KeyCode::DownArrow);
  EXPECT_EQ(UICamera::currentScheme(), UIControlScheme::Controller);
  EXPECT_EQ(UICamera::selectedObject(), &a->gameObject());
  Press(KeyCode::DownArrow);
  EXPECT_EQ(UICamera::selectedObject(), &b->gameObject());
  EXPECT_EQ(b->state(), UIButton::State::Hover) << "the selection shows as hover under the controller";

  // The pad's A button clicks the selection.
  InputScript pad;
  // The connection comes a frame before the press, so the pad is known when its button goes down.
  // The press and release on frames 1 and 2 make one click on B, which is the selection at this
  // point.
  pad.At(0).ConnectController(7, "Test Pad").At(1).ControllerButton(7, 0, true).At(2).ControllerButton(7, 0, false);
  Run(std::move(pad));
  EXPECT_EQ(clicksB, 1);

  // A stick held down moves once, then repeats on real time.
  InputScript stick;
  // The stick is held for 40 frames, long enough for repeats. C is the bottom of the column, so
  // the selection is expected to be there however many repeats arrive. The script only plays in
  // Run, after the axis has been defined.
  stick.At(0).ControllerAxis(7, ControllerAxis::LeftY, 1.0f).At(40).ControllerAxis(7, ControllerAxis::LeftY, 0);
  InputMap::Get().DefineButton("NavUp", "Joy Axis 2-");
  InputMap::Get().DefineButton("NavDown", "Joy Axis 2+");
  InputMap::Get().DefineAxis("Vertical", "NavDown", "NavUp");
  Run(std::move(stick));
  EXPECT_EQ(UICamera::selectedObject(), &c->gameObject());
  // A hidden target keeps the selection where it is.
  a->gameObject().SetActive(false);
  // The first press goes from C to B. The second would go to A, which is now inactive, so B stays
  // selected.
  Press(KeyCode::UpArrow);
  Press(KeyCode::UpArrow);
  EXPECT_EQ(UICamera::selectedObject(), &b->gameObject());
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), &b->gameObject());

  // Pointer movement hands the UI back to the mouse.
  InputScript mouse;
  mouse.At(0).MouseMove({5, 5});
  Run(std::move(mouse));
  EXPECT_EQ(UICamera::currentScheme(), UIControlScheme::Mouse);

  // With the UI input off, nothing moves.
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  UICamera::SetInputEnabled(false);
  Press(KeyCode::DownArrow);
  EXPECT_EQ(UICamera::selectedObject(), &b->gameObject());
  // The switch is static, so it is turned back on instead of being left off for whatever runs
  // next.
  UICamera::SetInputEnabled(true);
}

TEST_F(WidgetsInput, ASelectionForwardedWhileItChangesIsReportedOnce) {
  UIButton* list = MakeButton(screen, "List", {});
  UIButton* row = MakeButton(screen, "Row", {0, -100, 0});
  list->gameObject().AddComponent<SelectForward>()->to = &row->gameObject();
  std::vector<std::string> reported;
  UICamera::onSelectionChanged = [&](SceneObject* o) { reported.push_back(o ? o->name() : "none"); };
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  // Selecting List sends it OnSelect(true), which selects Row from within that call. When the
  // outer call resumes it must not report List as well, so the log holds "Row" alone.
  UICamera::SetSelectedObject(&list->gameObject());
  EXPECT_EQ(UICamera::selectedObject(), &row->gameObject());
  EXPECT_EQ(reported, (std::vector<std::string>{"Row"}));
  EXPECT_EQ(list->state(), UIButton::State::Normal) << "the list lost the selection it never kept";
  EXPECT_EQ(row->state(), UIButton::State::Hover);
  UICamera::SetSelectedObject(nullptr);
  EXPECT_EQ(reported.back(), "none");
  EXPECT_EQ(row->state(), UIButton::State::Normal);
}

TEST_F(WidgetsInput, CopiesOfAControlPointAtTheirOwnParts) {
  // A row template: a toggle whose check mark and click binding live inside it.
  UIButton* tmpl = MakeButton(screen, "Row", {});
  SceneObject* check = Child(&tmpl->gameObject(), "Check");
  auto* mark = check->AddComponent<UISprite>();
  auto* toggle = tmpl->gameObject().AddComponent<UIToggle>();
  // The toggle's sprite, the click target and the navigation target all refer to the template's
  // own child. A plain copy of those references would leave each duplicate driving the template's
  // Check.
  toggle->activeSprite = mark;
  UIDelegates::Add(tmpl->onClick, UIDelegate::Message(check, "OnClick"));
  auto* nav = tmpl->gameObject().AddComponent<UIKeyNavigation>();
  nav->onRight = check;
  tmpl->gameObject().SetActive(false);

  SceneObject* copy = UITools::AddChild(screen, tmpl->gameObject());
  // The template was deactivated before being copied, so the copy is switched on explicitly.
  copy->SetActive(true);
  SceneObject* copyCheck = &copy->transform().Find("Check")->gameObject();
  EXPECT_EQ(copy->GetComponent<UIToggle>()->activeSprite.Get(), copyCheck->GetComponent<UISprite>());
  EXPECT_EQ(copy->GetComponent<UIButton>()->onClick.at(0).target.Get(), copyCheck);
  EXPECT_EQ(copy->GetComponent<UIKeyNavigation>()->onRight.Get(), copyCheck);
  EXPECT_EQ(copy->layer(), kUILayer);
  EXPECT_EQ(copy->transform().localPosition(), Vector3{});
}

TEST_F(WidgetsInput, TouchSelectsOnlyWhatTakesTyping) {
  UIButton* a = MakeButton(screen, "A", {});
  int clicks = 0;
  UIDelegates::Add(a->onClick, UIDelegate(this, "a", [&](SceneObject*) { ++clicks; }));
  Step();
  Vector2 p = ScreenOf(&a->gameObject());
  InputScript s;
  // The finger goes down on frame 0 and up on frame 2 at the same point, which counts as a click
  // although no mouse is involved. The button takes no text, so it is not selected.
  s.At(0).TouchDown(1, p).At(2).TouchUp(1, p);
  Run(std::move(s));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(UICamera::currentScheme(), UIControlScheme::Touch);
  EXPECT_EQ(UICamera::selectedObject(), nullptr) << "touch shows no selection";
}

TEST_F(WidgetsInput, TogglesAndRadioGroups) {
  UIButton* a = MakeButton(screen, "A", {-200, 0, 0});
  UIButton* b = MakeButton(screen, "B", {200, 0, 0});
  auto* check = Child(&a->gameObject(), "Check")->AddComponent<UISprite>();
  auto* ta = a->gameObject().AddComponent<UIToggle>();
  ta->activeSprite = check;
  ta->group = 1;
  ta->startsActive = true;
  // Makes the check mark's alpha jump straight to its end value, so it can be compared with
  // exactly 1 or 0 without waiting for a fade.
  ta->instantTween = true;
  auto* tb = b->gameObject().AddComponent<UIToggle>();
  tb->group = 1;
  std::vector<std::string> changes;
  // Added before the first frame, yet the expected log has no "A+", so switching on through
  // startsActive must not be reported. Clicking A changes nothing; clicking B logs "A-" and then
  // "B+", so the old choice goes off first.
  for (UIToggle* t : {ta, tb})
    UIDelegates::Add(t->onChange, UIDelegate(t, "c", [&](SceneObject* s) {
      changes.push_back(s->name() + (UIToggle::current()->value() ? "+" : "-"));
    }));
  Step();
  EXPECT_TRUE(ta->value());
  EXPECT_FLOAT_EQ(check->alpha(), 1);
  Click(ScreenOf(&a->gameObject()));
  EXPECT_TRUE(ta->value()) << "the one that is on stays on";
  Click(ScreenOf(&b->gameObject()));
  EXPECT_FALSE(ta->value());
  EXPECT_TRUE(tb->value());
  EXPECT_FLOAT_EQ(check->alpha(), 0);
  EXPECT_EQ(changes, (std::vector<std::string>{"A-", "B+"}));
  EXPECT_EQ(UIToggle::GetActiveToggle(1), tb);
}

TEST_F(WidgetsInput, SliderFollowsThePointerAndTheArrowKeys) {
  SceneObject* s = Child(screen, "Slider");
  auto* bg = s->AddComponent<UISprite>();
  bg->SetDimensions(400, 20);
  // The collider is 40 tall against the sprite's 20, and as wide as the track, so every position
  // along the 400 units can be pressed.
  s->AddComponent<BoxCollider>()->SetSize({400, 40, 0});
  auto* slider = s->AddComponent<UISlider>();
  slider->backgroundWidget = bg;
  slider->numberOfSteps = 0;
  Step();
  Vector2 c = ScreenOf(s);
  InputScript drag;
  drag.At(0).MouseMove({c.x - 100, c.y}).At(1).MouseButton(0, true).At(2).MouseMove({c.x + 100, c.y}).At(3).MouseButton(0, false);
  input.SetScript(std::move(drag));
  // Stepping by hand instead of using Run stops the script halfway: two steps play frames 0 and 1,
  // which ends just after the press. The track starts 200 left of the centre, so pressing at -100
  // gives 100 / 400 = 0.25, and +100 later gives 300 / 400 = 0.75.
  Step(2);
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f) << "pressed a quarter along";
  Step(3);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f) << "dragged to three quarters";

  UICamera::SetSelectedObject(s);
  Press(KeyCode::LeftArrow);
  // 0.75 - 0.125 = 0.625. The slider uses the left key itself, so the key does not go on to
  // navigation.
  EXPECT_NEAR(slider->value(), 0.625f, 1e-4f) << "a key steps an eighth and does not move the selection";
  EXPECT_EQ(UICamera::selectedObject(), s);
}

TEST_F(WidgetsInput, TextFieldTakesTypingWhileFocused) {
  UIButton* b = MakeButton(screen, "Field", {});
  SceneObject* field = &b->gameObject();
  auto* label = Child(field, "Label")->AddComponent<UILabel>();
  auto* tf = field->AddComponent<UITextField>();
  tf->label = label;
  tf->defaultText = "Your name";
  tf->characterLimit = 8;
  std::string typed;
  std::vector<std::string> submitted;
  std::string fromInput = "";
  // Hands over the pending text once and empties it; without the clear, the same characters would
  // be typed again on each frame that asks for input.
  UICamera::SetTextInputFunction([&] {
    std::string t = fromInput;
    fromInput.clear();
    return t;
  });
  UIDelegates::Add(tf->onChange, UIDelegate(this, "c", [&](SceneObject*) { typed = UITextField::current()->value(); }));
  UIDelegates::Add(tf->onSubmit, UIDelegate(this, "s", [&](SceneObject*) { submitted.push_back(tf->value()); }));
  Step();
  EXPECT_EQ(label->text(), "Your name");
  Click(ScreenOf(field));
  ASSERT_EQ(UITextField::selection(), tf);
  // Focus replaces the default text with the caret alone, since the value is still empty.
  EXPECT_EQ(label->text(), "|");

  fromInput = "Ana\xC3\xAFs";  // five characters, one of two bytes
  Step();
  EXPECT_EQ(typed, "Ana\xC3\xAFs");
  Press(KeyCode::Backspace);
  // The second Backspace removes the two-byte character in one go; taking a single byte would
  // leave broken UTF-8 behind.
  Press(KeyCode::Backspace);
  EXPECT_EQ(tf->value(), "Ana") << "Backspace takes whole characters";
  Press(KeyCode::LeftArrow);
  // The caret stands before the last "a" of "Ana". Three of the eight characters are used, so only
  // the first five typed, "[x]yz", fit in and the digits are dropped.
  fromInput = "[x]yz123456";
  Step();
  EXPECT_EQ(tf->value(), "An[x]yza") << "typed at the caret, cut at eight characters";
  EXPECT_EQ(label->text(), "An[x]yz|a");
  EXPECT_FALSE(label->supportEncoding()) << "typed brackets are text";

  Press(KeyCode::Return);
  EXPECT_EQ(submitted, (std::vector<std::string>{"An[x]yza"}));
  EXPECT_EQ(UITextField::selection(), nullptr) << "submitting drops the focus";
  EXPECT_EQ(label->text(), "An[x]yza");

  tf->validation = UIInputValidation::Integer;
  tf->SetValue("");
  // Submitting dropped the focus, so the field is selected again before it can receive text.
  UICamera::SetSelectedObject(field);
  fromInput = "-1a2-";
  Step();
  // The minus is accepted at the start, the "a" is dropped, and the second minus is refused
  // because it is no longer in front.
  EXPECT_EQ(tf->value(), "-12");
  // The function refers to the local fromInput, so it has to be removed before the test returns.
  UICamera::SetTextInputFunction(nullptr);
}

}  // namespace
}  // namespace engine::test
