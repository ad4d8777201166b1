/*
 * Plays program starts with and without a game controller and checks which keys and pad inputs the
 * actions end up with, what is saved in the preferences, and how button names are put into the
 * game's strings. VKAInput, the input map, the strings and the preferences are global, so a test
 * imitates a restart by resetting the input and the strings while the preferences stay.
 * InitializeInput comes before other input calls, and a pad that should get its profile at the
 * start must be connected before it. The axis tests then follow one reading through the per-frame
 * cache and the cases in which the UI holds the input.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/io/Log.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UITextField.h"

using engine::InputMap;
using engine::KeyCode;
using engine::LogCapture;
using engine::LogLevel;

namespace {

using core_test::CoreTest;

// Loads two strings with button tokens, one with a single token and one with several, so that both
// the replacement and the plain text around it can be checked.
class VKAInputTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    LogCapture quiet;
    StringManager::LoadStringsFromText(
        "<resources><string name=\"jump\">Jump [BTN_ACTION]</string>"
        "<string name=\"back\">[BTN_MENUBACK] back, [BTN_MENUPAGELEFT]/[BTN_MENUPAGERIGHT] pages, "
        "[BTN_MENUACTION] choose</string></resources>",
        SystemLanguage::English);
  }
  // Slot 1 of a binding is the keyboard or mouse input and slot 2 the pad's. An empty slot reads
  // "None".
  static std::string Primary(const char* action) { return InputMap::Get().GetText(action, 1); }
  static std::string Secondary(const char* action) { return InputMap::Get().GetText(action, 2); }
};

// One table serves both kinds of start: the primary input must be the same in each, while
// padSecondary is expected only with a pad and "None" without one.
struct Defaults {
  const char* action;
  const char* primary;
  const char* padSecondary;  // with the shipped profile matched
};
const Defaults kDefaults[] = {
    {"Left", "LeftArrow", "Joy Axis 1-"},
    {"Right", "RightArrow", "Joy Axis 1+"},
    {"Up", "UpArrow", "Joy Axis 2-"},
    {"Down", "DownArrow", "Joy Axis 2+"},
    {"MouseUp", "Mouse Wheel Up", "None"},
    {"MouseDown", "Mouse Wheel Down", "None"},
    {"Action", "Space", "JoystickButton0"},
    {"MenuAction", "Return", "JoystickButton0"},
    {"MenuBack", "None", "JoystickButton1"},
    {"Pause", "None", "JoystickButton6"},
    {"Screenshot", "Slash", "None"},
    {"MenuPageLeft", "LeftBracket", "JoystickButton9"},
    {"MenuPageRight", "RightBracket", "JoystickButton10"},
    {"CameraToggle", "C", "JoystickButton3"},
    {"VRCamReset", "R", "JoystickButton8"},
};

TEST_F(VKAInputTest, Init_WithoutAControllerKeyboardOnlyAndEmptyTokens) {
  LogCapture cap;
  VKAInput::InitializeInput();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "InitializeInput"));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Connected Joysticks: 0"));
  EXPECT_EQ(VKAInput::CurrentProfile(), nullptr);
  EXPECT_EQ(VKAInput::CurrentProfileID(), "None");
  EXPECT_EQ(VKAInput::CurrentProfileHumanReadableName(), "None");
  for (const Defaults& d : kDefaults) {
    SCOPED_TRACE(d.action);
    EXPECT_EQ(Primary(d.action), d.primary);
    EXPECT_EQ(Secondary(d.action), "None");
  }
  EXPECT_TRUE(InputMap::Get().IsAxisDefined("Horiz"));
  EXPECT_TRUE(InputMap::Get().IsAxisDefined("Vert"));
  EXPECT_TRUE(InputMap::Get().IsAxisDefined("MouseZoom"));

  // Without a profile a token becomes empty text, and the characters around it stay, so "Jump "
  // keeps its trailing space.
  VKAInput::UpdateUIControllerStrings();
  EXPECT_EQ(StringManager::GetString("jump"), "Jump ");
  EXPECT_EQ(StringManager::GetString("back"), " back, / pages,  choose");
}

TEST_F(VKAInputTest, Init_WithAPadTheShippedProfileGivesSecondaryKeysAndTokens) {
  // The pad is connected before InitializeInput, which reads the controllers and picks a profile
  // for them. The chosen profile's id is then saved to the preferences.
  ConnectPad(7, "Xbox 360 Controller");
  LogCapture cap;
  VKAInput::InitializeInput();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Connected Joysticks: 1"));
  EXPECT_TRUE(cap.Contains(LogLevel::Info,
                           "Setting controller profile: Game Controller for connected joystick: Xbox 360 Controller"));
  EXPECT_EQ(VKAInput::CurrentProfileID(), "SDLStandard");
  EXPECT_EQ(engine::Prefs::GetString(VKAInput::kSavedProfileKey), "SDLStandard");
  for (const Defaults& d : kDefaults) {
    SCOPED_TRACE(d.action);
    EXPECT_EQ(Primary(d.action), d.primary);
    EXPECT_EQ(Secondary(d.action), d.padSecondary);
  }

  VKAInput::UpdateUIControllerStrings();
  EXPECT_EQ(StringManager::GetString("jump"), "Jump [c][FFFFFF](A)[-][/c]");
  EXPECT_EQ(StringManager::GetString("back"),
            "[c][FFFFFF](B)[-][/c] back, [c][FFFFFF](LB)[-][/c]/[c][FFFFFF](RB)[-][/c] pages, "
            "[c][FFFFFF](A)[-][/c] choose");

  // The pad's buttons and stick drive the actions and the steering axis.
  engine::InputScript s;
  // Both inputs belong to frame 0 of the script, so the one frame run below delivers them
  // together. One button press must trigger two actions, because Action and MenuAction share it.
  s.At(0).ControllerButton(7, 0, true).ControllerAxis(7, engine::ControllerAxis::LeftX, -1.0f);
  mInput->SetScript(std::move(s));
  Frames(1);
  EXPECT_TRUE(InputMap::Get().GetButtonDown("Action"));
  EXPECT_TRUE(InputMap::Get().GetButtonDown("MenuAction")) << "MenuAction shares Action's pad button";
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), -1.0f);
}

TEST_F(VKAInputTest, Init_ASavedEscapeLeavesPauseAndMenuBackButTheirSecondaryStays) {
  // The saved form is one line for each action: name, primary and secondary, separated by tabs.
  // Only the Escape in the primary slot is dropped at the start. The secondary is kept, although
  // no pad is connected.
  engine::Prefs::SetString(VKAInput::kBindingsKey,
                           "Pause\tEscape\tJoystickButton6\nMenuBack\tEscape\tJoystickButton1\n");
  LogCapture cap;
  VKAInput::InitializeInput();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Removing 'escape' key binding for pause..."));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Removing up 'escape' key binding for MenuBack..."));
  EXPECT_EQ(Primary("Pause"), "None");
  EXPECT_EQ(Secondary("Pause"), "JoystickButton6");
  EXPECT_EQ(Primary("MenuBack"), "None");
  EXPECT_EQ(Secondary("MenuBack"), "JoystickButton1");
}

TEST_F(VKAInputTest, Bindings_APlayersRebindingSurvivesARestartAndAResetForgetsIt) {
  VKAInput::InitializeInput();
  InputMap::Get().Rebind("Action", "X", "JoystickButton2");
  EXPECT_NE(engine::Prefs::GetString(VKAInput::kBindingsKey).find("Action\tX\tJoystickButton2"), std::string::npos);

  // A new program over the same preferences.
  core_test::ResetInputAndStrings();
  VKAInput::InitializeInput();
  EXPECT_EQ(Primary("Action"), "X");
  EXPECT_EQ(Secondary("Action"), "JoystickButton2");

  // The reset goes back to the definitions and drops the saved line too, so the old rebinding
  // would not return at the next start. The secondary becomes "None" because no pad is connected.
  VKAInput::ResetAllInputs(true);
  EXPECT_EQ(Primary("Action"), "Space");
  EXPECT_EQ(Secondary("Action"), "None");
  EXPECT_EQ(engine::Prefs::GetString(VKAInput::kBindingsKey).find("Action\tX"), std::string::npos);
}

TEST_F(VKAInputTest, Bindings_OnlyWhatThePlayerChangedIsSavedSoAPadConnectedLaterGetsItsDefaults) {
  // First start keyboard only; the player moves one key.
  VKAInput::InitializeInput();
  // Rebind takes both slots, so the present secondary is passed back unchanged. Saving it as
  // "Default" and not as "None" is what lets the later start fill it from the profile.
  InputMap::Get().Rebind("Left", "A", Secondary("Left"));
  EXPECT_EQ(engine::Prefs::GetString(VKAInput::kBindingsKey), "Left\tA\tDefault\n")
      << "one line, for the one button changed, its untouched slot left to the definition";

  // The next start, a pad connected: every untouched binding takes the profile's input.
  core_test::ResetInputAndStrings();
  ConnectPad(7, "Xbox 360 Controller");
  {
    LogCapture quiet;
    VKAInput::InitializeInput();
  }
  EXPECT_EQ(Primary("Left"), "A");
  EXPECT_EQ(Secondary("Left"), "Joy Axis 1-");
  for (const Defaults& d : kDefaults) {
    // Left keeps the player's own key and was checked above, so it is left out of the comparison
    // with the defaults.
    if (std::string(d.action) == "Left") continue;
    SCOPED_TRACE(d.action);
    EXPECT_EQ(Primary(d.action), d.primary);
    EXPECT_EQ(Secondary(d.action), d.padSecondary);
  }
  EXPECT_EQ(Secondary("Action"), "JoystickButton0") << "not \"None\" from the keyboard-only start";
}

TEST_F(VKAInputTest, Axis_CachedForTheFrameAndMutedWhileTheUIHasTheInput) {
  VKAInput::InitializeInput();
  engine::InputState state;
  // The map now reads a state owned by this test, which can change in the middle of a frame. Real
  // frames would deliver one reading each and could not show the cache at work.
  InputMap::Get().SetState(&state);
  state.Apply(engine::InputEvent::Key(KeyCode::RightArrow, true));
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), 1.0f);

  // The device changes within the frame: the frame keeps its first reading.
  state.Apply(engine::InputEvent::Key(KeyCode::RightArrow, false));
  state.Apply(engine::InputEvent::Key(KeyCode::LeftArrow, true));
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), 1.0f);

  // UI input off: 0, and the cache keeps its value.
  engine::UICamera::SetInputEnabled(false);
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), 0.0f);
  EXPECT_FLOAT_EQ(VKAInput::axisCache["Horiz"].val, 1.0f);
  engine::UICamera::SetInputEnabled(true);
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), 1.0f);

  // Next frame: read afresh.
  Frames(1);
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), -1.0f);
  EXPECT_EQ(VKAInput::axisCache["Horiz"].cacheFrame, mWorld->frameCount());

  // A text field being typed into takes the keys: 0, and nothing cached.
  Frames(1);
  engine::SceneObject* field = engine::SceneObject::Create("Field");
  field->AddComponent<engine::UITextField>();
  engine::UICamera::SetSelectedObject(field);
  ASSERT_NE(engine::UITextField::selection(), nullptr);
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), 0.0f);
  // The cache still carries an earlier frame's number, so once the field loses the focus the axis
  // is read from the device in this same frame and gives -1 for the left arrow still held.
  EXPECT_NE(VKAInput::axisCache["Horiz"].cacheFrame, mWorld->frameCount());
  engine::UICamera::SetSelectedObject(nullptr);
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), -1.0f);

  // An alternate axis adds to "Horiz", clamped.
  Frames(1);
  InputMap::Get().DefineButton("AltL", "A");
  InputMap::Get().DefineButton("AltR", "D");
  InputMap::Get().DefineAxis("Alt", "AltL", "AltR");
  VKAInput::altHorizAxis = "Alt";
  // Left arrow and A now each pull by -1, and the sum of -2 is clamped to -1.
  state.Apply(engine::InputEvent::Key(KeyCode::A, true));
  EXPECT_FLOAT_EQ(VKAInput::GetAxis("Horiz"), -1.0f);
  // The state is a local variable, so the map has to let go of it before the test returns.
  InputMap::Get().SetState(nullptr);
}

TEST_F(VKAInputTest, Bindings_AnyKeyBindingAndTheNoProfileReplacement) {
  VKAInput::InitializeInput();
  // The primary input is preferred, the secondary is used when there is no primary, and "UNBOUND"
  // is returned when both slots are empty.
  EXPECT_EQ(VKAInput::GetAnyKeyBinding("Action"), "Space");
  EXPECT_EQ(VKAInput::GetAnyKeyBinding("MenuBack"), "UNBOUND");
  InputMap::Get().Rebind("MenuBack", "None", "JoystickButton1");
  EXPECT_EQ(VKAInput::GetAnyKeyBinding("MenuBack"), "JoystickButton1");
  EXPECT_EQ(VKAInput::GetStringReplacementForUICode("Action"), "") << "no profile, no replacement";

  ControllerProfiles::Profiles.clear();
  ControllerProfiles::LoadProfiles();
  // With false the profile becomes current but its mapping is not applied, so Action has only its
  // keyboard key. The replacement text then shows that key in brackets instead of a pad button.
  VKAInput::SetControllerProfile("SDLStandard", false);
  EXPECT_EQ(VKAInput::GetStringReplacementForUICode("Action"), "[c][FFFFFF][Space][-][/c]");
}

TEST_F(VKAInputTest, Profile_SetByIdAppliesItsMappingAndAnUnknownIdResets) {
  VKAInput::InitializeInput();
  InputMap::Get().Rebind("Action", "X", "None");
  LogCapture cap;
  // With true the profile's mapping is applied as well and the strings are rebuilt at once, with
  // no separate call to UpdateUIControllerStrings.
  VKAInput::SetControllerProfile("SDLStandard", true);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Set default map: Game Controller"));
  EXPECT_EQ(Primary("Action"), "X") << "the mapping keeps the primary key";
  EXPECT_EQ(Secondary("Action"), "JoystickButton0");
  EXPECT_EQ(Secondary("VRCamReset"), "None") << "only the twelve rebindable actions change";
  EXPECT_EQ(StringManager::GetString("jump"), "Jump [c][FFFFFF](A)[-][/c]");

  cap.Clear();
  // An unknown id leaves no current profile and resets the bindings, so the player's X is lost and
  // Action is back on Space. The id is saved all the same.
  VKAInput::SetControllerProfile("NoSuchPad", true);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "RESET ALL INPUTS"));
  EXPECT_EQ(VKAInput::CurrentProfile(), nullptr);
  EXPECT_EQ(engine::Prefs::GetString(VKAInput::kSavedProfileKey), "NoSuchPad");
  EXPECT_EQ(Primary("Action"), "Space");
  EXPECT_EQ(StringManager::GetString("jump"), "Jump ");
}

TEST_F(VKAInputTest, ChangeKeys_AMappingWithoutAnActionClearsItsSecondaryWithAWarning) {
  VKAInput::InitializeInput();
  std::map<std::string, std::string> partial;
  // Every rebindable action gets the same button, so the one left out stands out. Pause has both
  // slots filled beforehand, to show that only its secondary is cleared.
  for (const char* a : VKAInput::kRebindableActions) partial[a] = "JoystickButton4";
  partial.erase("Pause");
  InputMap::Get().Rebind("Pause", "P", "JoystickButton6");
  LogCapture cap;
  VKAInput::ChangeKeys(partial);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Controller mapping has no entry for Pause"));
  EXPECT_EQ(Primary("Pause"), "P");
  EXPECT_EQ(Secondary("Pause"), "None");
  EXPECT_EQ(Secondary("Screenshot"), "JoystickButton4");
}

TEST_F(VKAInputTest, HotPlug_RereadsTheConnectedControllers) {
  VKAInput::InitializeInput();
  EXPECT_TRUE(VKAInput::joysticks.empty());
  ConnectPad(3, "PS4 Controller");
  // Rereads the list of names, which was empty because the pad came only after the start.
  VKAInput::TestHotPlug();
  EXPECT_EQ(VKAInput::joysticks, std::vector<std::string>{"PS4 Controller"});
}

// Button names leave out the joystick number: joystick 3 and button 5 give "JoystickButton5". Axis
// names carry it unless it is 0, and the last argument picks the plus or the minus direction.
TEST(CoreVKAInput, InputNames) {
  EXPECT_EQ(VKAInput::JoyBtn(3, 5), "JoystickButton5");
  EXPECT_EQ(VKAInput::JoyAxis(0, 2, true), "Joy Axis 2+");
  EXPECT_EQ(VKAInput::JoyAxis(2, 1, false), "Joy2 Axis 1-");
}

}  // namespace
