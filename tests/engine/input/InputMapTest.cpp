/*
 * Drives an InputMap from a hand-fed InputState and checks how named buttons and axes are defined,
 * read, captured and saved. Events enter through the fixture's Frame, which updates the state and
 * then the map, so a test's expectations describe the frame just run. Bindings are text names in
 * two slots per button, numbered from 1, and axes are built from the names of two buttons. A
 * capture waits across frames for a new press, and saved text can be loaded before or after the
 * buttons it names are defined.
 */
#include <gtest/gtest.h>

#include "engine/input/InputMap.h"
#include "engine/io/Log.h"

using namespace engine;

namespace {

// A map reading a state the test drives by hand, one frame at a time.
class InputMapTest : public ::testing::Test {
protected:
  void SetUp() override { map.SetState(&s); }
  // Runs one frame in a fixed order: BeginFrame ends the last frame's down and up edges, the
  // events are applied, then the map reads the result. With no events, held keys stay held and
  // only the edges go.
  void Frame(std::initializer_list<InputEvent> events = {}) {
    s.BeginFrame();
    for (const InputEvent& e : events) s.Apply(e);
    map.Update(s);
  }
  static InputEvent Press(KeyCode k) { return InputEvent::Key(k, true); }
  static InputEvent Release(KeyCode k) { return InputEvent::Key(k, false); }

  // Declared before map, which keeps a pointer to it, so the state is destroyed after the map.
  InputState s;
  InputMap map;
};

TEST_F(InputMapTest, Button_EitherInputPressesIt) {
  map.DefineButton("Action", "Space", "JoystickButton0");
  // The pad has to be connected before its buttons count; the state ignores events from an id it
  // has not been told of.
  Frame({InputEvent::ControllerAdded(3, "Pad")});
  EXPECT_EQ(map.GetText("Action", 1), "Space");
  EXPECT_EQ(map.GetText("Action", 2), "JoystickButton0");

  Frame({Press(KeyCode::Space)});
  EXPECT_TRUE(map.GetButtonDown("Action"));
  EXPECT_TRUE(map.GetButton("Action"));
  Frame({Release(KeyCode::Space)});
  EXPECT_TRUE(map.GetButtonUp("Action"));
  EXPECT_FALSE(map.GetButton("Action"));

  Frame({InputEvent::ControllerButton(3, 0, true)});
  EXPECT_TRUE(map.GetButtonDown("Action"));
  EXPECT_FLOAT_EQ(map.GetButtonValue("Action"), 1);
  // An empty frame keeps the button held but ends its down edge.
  Frame();
  EXPECT_TRUE(map.GetButton("Action"));
  EXPECT_FALSE(map.GetButtonDown("Action"));
}

TEST_F(InputMapTest, Button_NumberedControllerInputOnlyHearsThatController) {
  map.DefineButton("Fire", "None", "Joystick2Button1");
  // Pads are numbered from 1 in the order they connect, whatever their ids: id 3 becomes
  // controller 1 and id 4 becomes controller 2. Joystick2Button1 is therefore button 1 on id 4.
  Frame({InputEvent::ControllerAdded(3, "First"), InputEvent::ControllerAdded(4, "Second")});
  Frame({InputEvent::ControllerButton(3, 1, true)});
  EXPECT_FALSE(map.GetButton("Fire"));
  Frame({InputEvent::ControllerButton(4, 1, true)});
  EXPECT_TRUE(map.GetButtonDown("Fire"));
}

TEST_F(InputMapTest, Axis_FromTwoKeyButtons) {
  map.DefineButton("Left", "LeftArrow");
  map.DefineButton("Right", "RightArrow");
  // The negative button comes first. The axis is the right value minus the left: 0 - 1 = -1 with
  // Left held, 1 - 1 = 0 with both, 1 - 0 = 1 with Right alone.
  map.DefineAxis("Horiz", "Left", "Right");
  Frame();
  EXPECT_FLOAT_EQ(map.GetAxisRaw("Horiz"), 0);
  Frame({Press(KeyCode::LeftArrow)});
  EXPECT_FLOAT_EQ(map.GetAxisRaw("Horiz"), -1);
  Frame({Press(KeyCode::RightArrow)});
  EXPECT_FLOAT_EQ(map.GetAxisRaw("Horiz"), 0);  // both held cancel out
  Frame({Release(KeyCode::LeftArrow)});
  EXPECT_FLOAT_EQ(map.GetAxisRaw("Horiz"), 1);
}

// Sticks: a dead zone near the centre, the rest rescaled to 0..1; as a button, pressed past half way.
TEST_F(InputMapTest, Axis_StickHasADeadZoneAndPressesPastHalfWay) {
  map.DefineButton("Left", "LeftArrow", "Joy Axis 1-");
  map.DefineButton("Right", "RightArrow", "Joy Axis 1+");
  map.DefineAxis("Horiz", "Left", "Right");
  Frame({InputEvent::ControllerAdded(1, "Pad")});
  // The values fit a dead zone of 0.2: a stick at 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5, and 1.0
  // still reaches 1. At 0.6 the button already counts as held although the axis reads only 0.5.
  struct Case {
    float stick;
    float axis;
    bool rightHeld;
  } cases[] = {
      {0.1f, 0.0f, false}, {0.2f, 0.0f, false},   {0.6f, 0.5f, true},
      {1.0f, 1.0f, true},  {-0.6f, -0.5f, false}, {-1.0f, -1.0f, false},
  };
  for (const Case& c : cases) {
    Frame({InputEvent::ControllerAxisMoved(1, ControllerAxis::LeftX, c.stick)});
    EXPECT_NEAR(map.GetAxisRaw("Horiz"), c.axis, 1e-6f) << c.stick;
    EXPECT_EQ(map.GetButton("Right"), c.rightHeld) << c.stick;
  }
  // Back to the centre, so the push to 0.7 starts from rest and is a new press. Moving on to 0.9
  // stays in the same press, and 0.1 falls inside the dead zone and releases it.
  Frame({InputEvent::ControllerAxisMoved(1, ControllerAxis::LeftX, 0.0f)});
  Frame({InputEvent::ControllerAxisMoved(1, ControllerAxis::LeftX, 0.7f)});
  EXPECT_TRUE(map.GetButtonDown("Right"));
  Frame({InputEvent::ControllerAxisMoved(1, ControllerAxis::LeftX, 0.9f)});
  EXPECT_FALSE(map.GetButtonDown("Right"));
  Frame({InputEvent::ControllerAxisMoved(1, ControllerAxis::LeftX, 0.1f)});
  EXPECT_TRUE(map.GetButtonUp("Right"));
}

TEST_F(InputMapTest, Axis_MouseWheelButtonsMakeAZoomAxis) {
  map.DefineButton("MouseUp", "Mouse Wheel Up");
  map.DefineButton("MouseDown", "Mouse Wheel Down");
  map.DefineAxis("MouseZoom", "MouseDown", "MouseUp");
  Frame({InputEvent::MouseWheel(1)});
  EXPECT_FLOAT_EQ(map.GetAxisRaw("MouseZoom"), 1);
  EXPECT_TRUE(map.GetButtonDown("MouseUp"));
  // Two notches still read as -1, because the axis follows the buttons and not the distance
  // turned. Reversing the wheel also releases MouseUp and presses MouseDown in the same frame.
  Frame({InputEvent::MouseWheel(-2)});
  EXPECT_FLOAT_EQ(map.GetAxisRaw("MouseZoom"), -1);
  EXPECT_TRUE(map.GetButtonUp("MouseUp"));
  EXPECT_TRUE(map.GetButtonDown("MouseDown"));
  // A wheel has no release event; a frame without wheel movement is what lets its button go.
  Frame();
  EXPECT_FLOAT_EQ(map.GetAxisRaw("MouseZoom"), 0);
  EXPECT_TRUE(map.GetButtonUp("MouseDown"));
}

TEST_F(InputMapTest, Names_InputNamesAreReadOrRefusedWithALogLine) {
  // The refused rows sit just outside what is accepted: pad numbers 0 and 9, axis numbers 0 and 7,
  // a missing sign, and a key name in the wrong case.
  struct Case {
    const char* input;
    const char* text;  // as GetText reports it; "None" when refused
  } cases[] = {
      {"Joy Axis 1+", "Joy Axis 1+"},
      {"Joy2 Axis 6-", "Joy2 Axis 6-"},
      {"Joy8 Axis 3+", "Joy8 Axis 3+"},
      {"Mouse Wheel Up", "Mouse Wheel Up"},
      {"", "None"},
      {"None", "None"},
      {"Joy9 Axis 1+", "None"},
      {"Joy Axis 7+", "None"},
      {"Joy Axis 0+", "None"},
      {"Joy Axis 1", "None"},
      {"Joy0 Axis 1+", "None"},
      {"space", "None"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each row keeps a warning from an earlier row from counting for this one.
    LogCapture cap;
    map.DefineButton("B", c.input);
    EXPECT_EQ(map.GetText("B", 1), c.text) << c.input;
    // An empty string and "None" are both proper ways to leave a slot unbound, so they read back
    // as "None" without a warning. Other rows that read back as "None" were refused.
    bool refused = std::string(c.text) == "None" && std::string(c.input) != "" && std::string(c.input) != "None";
    EXPECT_EQ(cap.Contains(LogLevel::Warning, "unknown input"), refused) << c.input;
  }
}

TEST_F(InputMapTest, Names_UnknownButtonIsReportedOnce) {
  LogCapture cap;
  Frame();
  EXPECT_FALSE(map.GetButton("Jump"));
  EXPECT_FALSE(map.GetButtonDown("Jump"));
  EXPECT_FLOAT_EQ(map.GetAxisRaw("Nope"), 0);
  EXPECT_FLOAT_EQ(map.GetAxisRaw("Nope"), 0);
  // Four questions about two unknown names give two warnings: one for the button, though it was
  // asked through two different methods, and one for the axis.
  EXPECT_EQ(cap.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(cap.Contains("no button named \"Jump\""));
}

TEST_F(InputMapTest, Capture_NextKeyBecomesTheSlotsInput) {
  map.DefineButton("Action", "Space", "None");
  map.ForbidKey(KeyCode::Mouse0);
  int changes = 0;
  map.SetChangedCallback([&] { ++changes; });

  // Slots count from 1, so this replaces the second input and leaves "Space" in the first.
  EXPECT_TRUE(map.ListenForInput("Action", 2));
  Frame();
  EXPECT_TRUE(map.isListening());
  Frame({Press(KeyCode::Mouse0)});  // forbidden: passed over
  EXPECT_TRUE(map.isListening());
  Frame({Press(KeyCode::J)});
  EXPECT_FALSE(map.isListening());
  EXPECT_EQ(map.GetText("Action", 1), "Space");
  EXPECT_EQ(map.GetText("Action", 2), "J");
  ASSERT_TRUE(map.lastCapture().has_value());
  EXPECT_EQ(map.lastCapture()->button, "Action");
  EXPECT_EQ(map.lastCapture()->slot, 2);
  EXPECT_EQ(map.lastCapture()->input, "J");
  EXPECT_EQ(changes, 1);
  // The captured key works at once, in the frame it was captured.
  EXPECT_TRUE(map.GetButtonDown("Action"));

  map.AllowKey(KeyCode::Mouse0);
  map.ListenForInput("Action", 1);
  // Mouse0 is still down from the press that was passed over. It has to be released and pressed
  // again, because a capture takes only a new press.
  Frame({Release(KeyCode::Mouse0)});
  Frame({Press(KeyCode::Mouse0)});
  EXPECT_EQ(map.GetText("Action", 1), "Mouse0");
}

TEST_F(InputMapTest, Capture_KeyHeldBeforeListeningIsNotTaken) {
  map.DefineButton("Action", "Space");
  Frame({Press(KeyCode::Return)});  // the key that opened the capture is still down
  // Listening starts with Return already down. Neither the frame in which it stays held nor its
  // release completes the capture; the next press does.
  map.ListenForInput("Action", 1);
  Frame();
  Frame({Release(KeyCode::Return)});
  EXPECT_TRUE(map.isListening());
  Frame({Press(KeyCode::Return)});
  EXPECT_EQ(map.GetText("Action", 1), "Return");
}

TEST_F(InputMapTest, Capture_ControllerButtonsGenericOrNumbered) {
  // The game's set-up: generic names, numbered controller buttons forbidden.
  for (KeyCode k : AllKeyCodes()) {
    int pad = 0;
    // Only names tied to a numbered pad are forbidden, which leaves the generic JoystickButton
    // names free to be captured.
    if (IsJoystickButton(k, &pad) && pad > 0) map.ForbidKey(k);
  }
  map.DefineButton("Action", "Space");
  // Ids 5 and 6 become controllers 1 and 2, so button 2 on id 6 has the numbered name
  // Joystick2Button2.
  Frame({InputEvent::ControllerAdded(5, "A"), InputEvent::ControllerAdded(6, "B")});

  map.SetGenericControllerInputs(true);
  map.ListenForInput("Action", 2);
  // The press comes from the second pad, but generic capture drops the pad number from the stored
  // name.
  Frame({InputEvent::ControllerButton(6, 3, true)});
  EXPECT_EQ(map.GetText("Action", 2), "JoystickButton3");

  // Not generic: the numbered name, which is forbidden here, so the capture goes on.
  map.SetGenericControllerInputs(false);
  map.ListenForInput("Action", 2);
  Frame({InputEvent::ControllerButton(6, 3, false)});
  Frame({InputEvent::ControllerButton(6, 2, true)});
  EXPECT_TRUE(map.isListening());
  // The arguments are the controller number and then the button. Allowing the key does not pick up
  // the press already held, so the button is released and pressed once more.
  map.AllowKey(JoystickButtonKey(2, 2));
  Frame({InputEvent::ControllerButton(6, 2, false)});
  Frame({InputEvent::ControllerButton(6, 2, true)});
  EXPECT_EQ(map.GetText("Action", 2), "Joystick2Button2");
}

TEST_F(InputMapTest, Capture_StickPushedPastHalfWay) {
  map.DefineButton("Left", "LeftArrow");
  Frame({InputEvent::ControllerAdded(1, "Pad")});
  map.SetGenericControllerInputs(true);
  map.ListenForInput("Left", 2);
  // A stick at -0.3 is outside the dead zone but short of half way, so a light touch does not end
  // the capture. At -0.8 it does, and the direction of the push gives the name its minus sign.
  Frame({InputEvent::ControllerAxisMoved(1, ControllerAxis::LeftX, -0.3f)});
  EXPECT_TRUE(map.isListening());
  Frame({InputEvent::ControllerAxisMoved(1, ControllerAxis::LeftX, -0.8f)});
  EXPECT_EQ(map.GetText("Left", 2), "Joy Axis 1-");
}

TEST_F(InputMapTest, Capture_DuplicatesAreTakenAwayUnlessAllowed) {
  map.DefineButton("Action", "Space");
  // "Space" is now on both buttons. Definitions may share an input; only a capture takes
  // duplicates away, and only for the input it captured.
  map.DefineButton("MenuAction", "Return", "Space");
  {
    LogCapture cap;
    map.ListenForInput("Pause", 1);  // not defined: refused
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "no button named \"Pause\""));
  }
  EXPECT_FALSE(map.isListening());

  map.ListenForInput("Action", 2);
  // The captured Return leaves MenuAction's first slot, while its second slot keeps "Space" even
  // though Action has that too.
  Frame({Press(KeyCode::Return)});
  EXPECT_EQ(map.GetText("Action", 2), "Return");
  EXPECT_EQ(map.GetText("MenuAction", 1), "None");  // taken away
  EXPECT_EQ(map.GetText("MenuAction", 2), "Space");

  map.SetAllowDuplicates(true);
  map.ListenForInput("MenuAction", 1);
  // Return is still down from the first capture and must come up before it can be a new press.
  Frame({Release(KeyCode::Return)});
  Frame({Press(KeyCode::Return)});
  EXPECT_EQ(map.GetText("MenuAction", 1), "Return");
  EXPECT_EQ(map.GetText("Action", 2), "Return");  // kept
}

TEST_F(InputMapTest, Saved_BindingsSurviveARestartsDefinitions) {
  map.SetGenericControllerInputs(true);
  map.DefineButton("Action", "Space", "JoystickButton0");
  map.DefineButton("Left", "LeftArrow", "Joy Axis 1-");
  map.DefineButton("Pause", "None");
  // Rebind sets both slots in one call, without listening for a press.
  map.Rebind("Pause", "Escape", "Joy2 Axis 5+");
  map.ListenForInput("Action", 1);
  Frame({Press(KeyCode::K)});
  std::string saved = map.SaveBindings();

  // The next start: bindings loaded first, then the game defines its defaults.
  InputMap next;
  InputState fresh;
  next.SetState(&fresh);
  // No button is defined yet, so the loaded bindings wait and are applied as each DefineButton
  // names its button.
  ASSERT_TRUE(next.LoadBindings(saved));
  next.DefineButton("Action", "Space", "JoystickButton0");
  // The second default differs from the first run's "Joy Axis 1-" on purpose: had the old default
  // been saved as a binding, it would come back here.
  next.DefineButton("Left", "LeftArrow", "None");
  next.DefineButton("Pause", "None");
  next.DefineButton("Screenshot", "Slash");  // new in this version: its default stands
  EXPECT_EQ(next.GetText("Action", 1), "K");
  EXPECT_EQ(next.GetText("Action", 2), "JoystickButton0");
  EXPECT_EQ(next.GetText("Left", 2), "None") << "never changed, so this start's default stands";
  EXPECT_EQ(next.GetText("Pause", 1), "Escape");
  EXPECT_EQ(next.GetText("Pause", 2), "Joy2 Axis 5+");
  EXPECT_EQ(next.GetText("Screenshot", 1), "Slash");

  // Clear is a reset to defaults: saved bindings are forgotten too.
  next.Clear();
  // Without the Clear, the saved "K" would take slot 1 again, as it did above.
  next.DefineButton("Action", "Space", "JoystickButton0");
  EXPECT_EQ(next.GetText("Action", 1), "Space");
}

TEST_F(InputMapTest, Saved_LoadingAppliesToDefinedButtonsAndKeepsUnknownOnes) {
  map.DefineButton("Action", "Space");
  LogCapture cap;
  EXPECT_FALSE(map.LoadBindings("Action\tX\tNone\r\nbroken line\nOld\tF1\tNone\nLeft\tNoSuchKey\tNone\n\n"));
  EXPECT_EQ(cap.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(cap.Contains("line 2"));
  EXPECT_TRUE(cap.Contains("line 4"));
  // Action's second slot equals its default of "None", so it is written as "Default" below. The
  // refused "Left" line is not kept.
  EXPECT_EQ(map.GetText("Action", 1), "X");
  // A button this build does not define keeps its saved line.
  EXPECT_EQ(map.SaveBindings(), "Action\tX\tDefault\nOld\tF1\tNone\n");
  // A slot saved as "Default" takes the definition's default, whatever it is at that start.
  ASSERT_TRUE(map.LoadBindings("Action\tDefault\tJoystickButton4\n"));
  // Redefining changes both defaults. Slot 1 was loaded as "Default" and follows to "Return",
  // while slot 2 has its own saved input and ignores the new default.
  map.DefineButton("Action", "Return", "None");
  EXPECT_EQ(map.GetText("Action", 1), "Return");
  EXPECT_EQ(map.GetText("Action", 2), "JoystickButton4");
  // Both slots now match the current definition, so Action drops out of the saved text and only
  // the line for "Old" is left.
  map.Rebind("Action", "Return", "None");
  EXPECT_EQ(map.SaveBindings(), "Old\tF1\tNone\n") << "a button back at its defaults is not written";
}

TEST_F(InputMapTest, Saved_ADamagedLineIsQuotedOnlyInPart) {
  map.DefineButton("Action", "Space");
  LogCapture cap;
  EXPECT_FALSE(map.LoadBindings("Action\tX\tNone\n" + std::string(5'000'000, 'Z') + "\n"));
  ASSERT_EQ(cap.Count(LogLevel::Warning), 1u);
  const std::string& line = cap.Lines()[0].text;
  EXPECT_NE(line.find("line 2 is not a binding: \"ZZZ"), std::string::npos);
  // The extra 100 characters leave room for the message's own words around the excerpt.
  EXPECT_LE(line.size(), Log::kExcerptLength + 100) << "the line is quoted in part, not written out whole";
  EXPECT_EQ(map.GetText("Action", 1), "X");
}

TEST_F(InputMapTest, Saved_ChangedCallbackFollowsPlayerChangesOnly) {
  int changes = 0;
  map.SetChangedCallback([&] { ++changes; });
  map.DefineButton("Action", "Space");
  map.DefineAxis("Horiz", "Left", "Right");
  // Defining and loading put bindings in place without calling back, so code that saves on the
  // callback is not triggered by its own loading.
  map.LoadBindings("Action\tQ\tNone\n");
  EXPECT_EQ(changes, 0);
  map.Rebind("Action", "W", "None");
  EXPECT_EQ(changes, 1);
  // A refused Rebind returns false and changes nothing, so the count stays at 1.
  EXPECT_FALSE(map.Rebind("Missing", "W", "None"));
  EXPECT_EQ(changes, 1);
  // Clear counts as a change as well, since it drops the bindings.
  map.Clear();
  EXPECT_EQ(changes, 2);
}

}  // namespace
