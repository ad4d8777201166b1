/*
 * Checks that key codes and their text names map to each other, and that a controller number and a
 * button number fold into one joystick code. The first two tests cover names in both directions, a
 * full walk followed by chosen spellings and refusals. The last two start from joystick codes and
 * compare their names with the numbers IsJoystickButton hands back. The tests share no state, so
 * their order doesn't matter.
 */
#include <gtest/gtest.h>

#include "engine/input/KeyCode.h"

using namespace engine;

namespace {

// Every value has a distinct name that reads back to it: saved bindings depend on it.
TEST(KeyCode_Names, EveryCodeRoundTripsThroughItsName) {
  const auto& all = AllKeyCodes();
  ASSERT_EQ(static_cast<int>(all.size()), kKeyCodeCount);
  EXPECT_EQ(all.front(), KeyCode::None);
  for (KeyCode k : all) {
    // Two codes sharing a name would fail here, since that name can read back to just one of them.
    auto back = KeyCodeFromName(KeyCodeName(k));
    ASSERT_TRUE(back.has_value()) << KeyCodeName(k);
    EXPECT_EQ(*back, k) << KeyCodeName(k);
  }
}

// The names the game's bindings and screens use.
TEST(KeyCode_Names, GameBindingNamesExist) {
  struct Case {
    const char* name;
    KeyCode key;
  } cases[] = {
      {"LeftArrow", KeyCode::LeftArrow},
      {"RightArrow", KeyCode::RightArrow},
      {"UpArrow", KeyCode::UpArrow},
      {"DownArrow", KeyCode::DownArrow},
      {"Space", KeyCode::Space},
      {"Return", KeyCode::Return},
      {"Slash", KeyCode::Slash},
      {"LeftBracket", KeyCode::LeftBracket},
      {"RightBracket", KeyCode::RightBracket},
      {"C", KeyCode::C},
      {"R", KeyCode::R},
      {"Escape", KeyCode::Escape},
      {"None", KeyCode::None},
      {"Mouse0", KeyCode::Mouse0},
      {"Alpha1", KeyCode::Alpha1},
      {"F12", KeyCode::F12},
      {"X", KeyCode::X},
      {"Joystick3Button7", KeyCode::Joystick3Button7},
  };
  for (const Case& c : cases) {
    auto k = KeyCodeFromName(c.name);
    ASSERT_TRUE(k.has_value()) << c.name;
    EXPECT_EQ(*k, c.key) << c.name;
    EXPECT_EQ(KeyCodeName(c.key), c.name);
  }
  EXPECT_FALSE(KeyCodeFromName("leftarrow").has_value());  // case matters
  // Controllers end at 8 and buttons at 19, so these two names are one step past. The answer is no
  // value rather than None, because "None" is itself a valid name.
  EXPECT_FALSE(KeyCodeFromName("Joystick9Button0").has_value());
  EXPECT_FALSE(KeyCodeFromName("JoystickButton20").has_value());
  EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(kKeyCodeCount)), "None");
}

TEST(KeyCode_Controllers, ButtonKeysEncodeControllerAndButton) {
  EXPECT_EQ(KeyCodeName(JoystickButtonKey(0, 0)), "JoystickButton0");
  EXPECT_EQ(KeyCodeName(JoystickButtonKey(0, 19)), "JoystickButton19");
  EXPECT_EQ(KeyCodeName(JoystickButtonKey(1, 0)), "Joystick1Button0");
  EXPECT_EQ(KeyCodeName(JoystickButtonKey(8, 19)), "Joystick8Button19");
  EXPECT_EQ(JoystickButtonKey(9, 0), KeyCode::None);
  EXPECT_EQ(JoystickButtonKey(0, 20), KeyCode::None);
  // Neither number can be -1, so the checks below show that both were written.
  int pad = -1, button = -1;
  ASSERT_TRUE(IsJoystickButton(JoystickButtonKey(3, 7), &pad, &button));
  EXPECT_EQ(pad, 3);
  EXPECT_EQ(button, 7);
  EXPECT_FALSE(IsJoystickButton(KeyCode::Mouse6));
}

// The game forbids every "Joystick..." key whose ninth character is not 'B': exactly the numbered ones.
TEST(KeyCode_Controllers, NinthCharacterSeparatesAnyControllerFromNumbered) {
  int generic = 0, numbered = 0;
  for (KeyCode k : AllKeyCodes()) {
    std::string_view n = KeyCodeName(k);
    if (n.find("Joystick") == std::string_view::npos) continue;
    int pad = -1;
    ASSERT_TRUE(IsJoystickButton(k, &pad));
    // "Joystick" fills indexes 0 to 7, so index 8 is 'B' in "JoystickButton0" and '3' in
    // "Joystick3Button7".
    if (n[8] == 'B') {
      ++generic;
      EXPECT_EQ(pad, 0) << n;
    } else {
      ++numbered;
      EXPECT_GE(pad, 1) << n;
    }
  }
  EXPECT_EQ(generic, kControllerButtonCount);
  EXPECT_EQ(numbered, kControllerButtonCount * kMaxControllers);
}

}  // namespace
