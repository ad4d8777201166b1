/*
 * Checks how a connected pad's name picks a controller profile, how a profile turns input names
 * into display text, and how profiles are loaded from text or from the shipped data. The profiles
 * live in one process-wide list, ControllerProfiles::Profiles, which the tests fill by hand or
 * through a load and then query. CoreTest empties that list and allows the forbidden keys again
 * around each test, so no test sees another's profiles or key restrictions. Logged warnings and
 * errors are captured and checked along with the returned values.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/io/Log.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

using core_test::CoreTest;

// The readable name is derived from the id, so "a" gives "a pad", which the list test relies on.
std::shared_ptr<const ControllerProfile> Profile(std::string id, std::vector<std::string> keywords) {
  auto p = std::make_shared<ControllerProfile>();
  p->ID = id;
  p->HumanReadableName = id + " pad";
  p->Keywords = std::move(keywords);
  return p;
}

// The profile with the most keywords found in the pad's name wins, and list order settles a tie.
// "Sony DualShock Wireless" scores two for "ps" (sony, wireless) and two for "tie" (sony,
// dualshock), so the earlier "ps" is chosen. A score of zero matches nothing.
TEST_F(CoreTest, ControllerProfiles_MatchByKeywordCount) {
  ControllerProfiles::Profiles = {Profile("xbox", {"Xbox", "360"}), Profile("ps", {"sony", "wireless"}),
                                  Profile("generic", {"controller"}), Profile("tie", {"sony", "dualshock"})};
  struct Case {
    const char* name;
    const char* expected;  // null: no profile
  };
  const Case cases[] = {
      {"XBOX 360 Controller", "xbox"},       // two keywords beat one; case does not matter
      {"Sony Wireless Controller", "ps"},    // two against one
      {"Sony DualShock Controller", "tie"},  // a later profile with more keywords wins
      {"Sony DualShock Wireless", "ps"},     // two each: the earlier profile wins
      {"Some Controller", "generic"},       {"Arcade Stick", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = ControllerProfiles::GetProfileForJoystick(c.name);
    if (!c.expected) {
      EXPECT_EQ(p, nullptr);
      // No match is a null profile in one lookup but the text "None" in the other.
      EXPECT_EQ(ControllerProfiles::GetProfileIDForJoystick(c.name), "None");
    } else {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->ID, c.expected);
    }
  }
}

TEST_F(CoreTest, ControllerProfiles_PlayerJoystickIsTheLastConnected) {
  EXPECT_EQ(ControllerProfiles::GetPlayerJoystickName(), "None");
  engine::InputScript s;
  s.At(0).ConnectController(11, "First Pad").ConnectController(12, "Second Pad");
  mInput->SetScript(std::move(s));
  // The script takes effect only when the world steps; both pads connect in this one frame, in
  // script order.
  Frames(1);
  EXPECT_EQ(ControllerProfiles::GetPlayerJoystickName(), "Second Pad");
}

TEST_F(CoreTest, ControllerProfiles_UIImageText) {
  auto p = std::make_shared<ControllerProfile>();
  p->HumanReadableName = "Test Pad";
  // Buttons are keyed by key code but axes by their text, so the cases below cover both lookups.
  p->ButtonMappings[engine::KeyCode::JoystickButton0] = "(A)";
  p->AxisMappings["Joy Axis 1-"] = "(Stick Left)";
  struct Case {
    const ControllerProfile* profile;
    const char* input;
    const char* expected;
    const char* warning;  // null: none
  };
  // Without a profile the input name comes back bare. With one it is wrapped in colour tags, and
  // an unmapped input keeps its raw name inside them. "None" is wrapped too but is no missing
  // mapping, so it must not warn.
  const Case cases[] = {
      {nullptr, "JoystickButton0", "JoystickButton0", nullptr},
      {p.get(), "JoystickButton0", "[c][FFFFFF](A)[-][/c]", nullptr},
      {p.get(), "JoystickButton1", "[c][FFFFFF]JoystickButton1[-][/c]",
       "Profile for Test Pad does not contain a mapping for keycode JoystickButton1"},
      {p.get(), "Joy Axis 1-", "[c][FFFFFF](Stick Left)[-][/c]", nullptr},
      {p.get(), "Joy Axis 2+", "[c][FFFFFF]Joy Axis 2+[-][/c]",
       "Profile for Test Pad does not contain a mapping for axis Joy Axis 2+"},
      {p.get(), "None", "[c][FFFFFF]None[-][/c]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    LogCapture cap;
    EXPECT_EQ(ControllerProfiles::GetUIImageForProfile(c.profile, c.input, true), c.expected);
    if (c.warning) {
      EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.warning));
    } else {
      EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
    }
    // Drops the first call's warning, so the count below belongs to the call with warnings
    // switched off.
    cap.Clear();
    ControllerProfiles::GetUIImageForProfile(c.profile, c.input, false);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
  }
}

TEST_F(CoreTest, ControllerProfiles_ListsStartWithNone) {
  EXPECT_EQ(ControllerProfiles::GetAllProfileIDs(), std::vector<std::string>{"None"});
  ControllerProfiles::Profiles = {Profile("a", {}), Profile("b", {})};
  EXPECT_EQ(ControllerProfiles::GetAllProfileIDs(), (std::vector<std::string>{"None", "a", "b"}));
  EXPECT_EQ(ControllerProfiles::GetAllProfileHumanReadableNames(),
            (std::vector<std::string>{"None", "a pad", "b pad"}));
  EXPECT_EQ(ControllerProfiles::GetProfileByID("b")->ID, "b");
  // Ids are matched with case, unlike keywords. "None" heads the lists as a choice but has no
  // profile behind it.
  EXPECT_EQ(ControllerProfiles::GetProfileByID("B"), nullptr);
  EXPECT_EQ(ControllerProfiles::GetProfileByID("None"), nullptr);
}

// Buttons tied to a numbered joystick are forbidden, while the generic joystick buttons, keyboard
// and mouse stay bindable.
TEST_F(CoreTest, ControllerProfiles_OnlyGenericControllerButtonsCanBeBound) {
  ControllerProfiles::RestrictToGenericJoystickButtons();
  const engine::InputMap& map = engine::InputMap::Get();
  EXPECT_FALSE(map.IsForbidden(engine::KeyCode::JoystickButton3));
  EXPECT_FALSE(map.IsForbidden(engine::KeyCode::JoystickButton19));
  EXPECT_TRUE(map.IsForbidden(engine::KeyCode::Joystick2Button3));
  EXPECT_TRUE(map.IsForbidden(engine::KeyCode::Joystick8Button0));
  EXPECT_FALSE(map.IsForbidden(engine::KeyCode::Space));
  EXPECT_FALSE(map.IsForbidden(engine::KeyCode::Mouse0));
}

TEST_F(CoreTest, ControllerProfiles_BadFilesAreLoggedAndKeepTheRegistry) {
  // A profile already in place shows that a failed load neither clears nor replaces the list.
  ControllerProfiles::Profiles = {Profile("kept", {})};
  struct Case {
    const char* what;
    const char* text;
  };
  const Case cases[] = {
      {"not JSON", "{"},
      {"no list", "{\"nothing\": 1}"},
      {"nothing usable", "[{\"HumanReadableName\": \"no id\"}, 5]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture cap;
    EXPECT_FALSE(ControllerProfiles::LoadProfilesFromText(c.text, "test"));
    EXPECT_GT(cap.Count(LogLevel::Error), 0u);
    ASSERT_EQ(ControllerProfiles::Profiles.size(), 1u);
    EXPECT_EQ(ControllerProfiles::Profiles[0]->ID, "kept");
  }
  // Good profiles load even beside bad entries, which are named in the log.
  LogCapture cap;
  EXPECT_TRUE(ControllerProfiles::LoadProfilesFromText(
      R"j([{"ID": "p", "ButtonMappings": {"NotAKey": "x", "JoystickButton2": "(X)"}, "DefaultMapping": {"Action": 3}},
          {"ID": "p"}])j",
      "test"));
  // A successful load replaces the list: "kept" is gone and only the first "p" remains. Its
  // unknown key and its non-string default mapping are dropped without losing the profile.
  ASSERT_EQ(ControllerProfiles::Profiles.size(), 1u);
  EXPECT_EQ(ControllerProfiles::Profiles[0]->ButtonMappings.size(), 1u);
  EXPECT_TRUE(ControllerProfiles::Profiles[0]->DefaultMapping.empty());
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "\"NotAKey\" is not a key code"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "a second profile \"p\" is skipped"));
}

// The shipped profile: every pad's name matches it, and its mapping covers every action with inputs the
// remapping layer can bind.
TEST_F(CoreTest, ControllerProfiles_ShippedProfileServesEveryPad) {
  LogCapture cap;
  ASSERT_TRUE(ControllerProfiles::LoadProfiles());
  EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
  ASSERT_EQ(ControllerProfiles::Profiles.size(), 1u);
  for (const char* name : {"Xbox 360 Controller", "PS5 Controller", "Nintendo Switch Pro Controller",
                           "Logitech Dual Action", "HORI Fighting Commander", "Some Pad Nobody Has Heard Of"}) {
    auto p = ControllerProfiles::GetProfileForJoystick(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->ID, "SDLStandard");
  }
  const ControllerProfile& p = *ControllerProfiles::Profiles[0];
  // A local map, so these definitions leave the process-wide one alone.
  engine::InputMap map;
  for (const char* action : VKAInput::kRebindableActions) {
    auto it = p.DefaultMapping.find(action);
    ASSERT_NE(it, p.DefaultMapping.end()) << action;
    // The mapping goes into the second slot and is read back from there as text.
    map.DefineButton(action, "None", it->second);
    EXPECT_EQ(map.GetText(action, 2), it->second) << action << " maps to an input the remapping layer knows";
    if (it->second != "None") {
      // An unmapped input would fall back to its raw name, so the name's absence shows that a
      // display text was found.
      EXPECT_EQ(ControllerProfiles::GetUIImageForProfile(&p, it->second, true).find(it->second), std::string::npos)
          << action << " has a display text";
    }
  }
  EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
}

}  // namespace
