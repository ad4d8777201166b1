// The engine's key enumeration: keyboard keys, mouse buttons and controller buttons under one set of stable
// names. The names are what bindings are saved as and what the remapping layer shows, so they never change.
//
//   engine::KeyCodeName(engine::KeyCode::LeftArrow)   // "LeftArrow"
//   engine::KeyCodeFromName("JoystickButton3")        // KeyCode for button 3 of any controller
//
// Controller buttons follow SDL's game-controller layout (0 A, 1 B, 2 X, 3 Y, 4 Back, 5 Guide, 6 Start,
// 7 left stick, 8 right stick, 9 left shoulder, 10 right shoulder, 11-14 d-pad up, down, left, right,
// 15 misc, 16-19 paddles). "JoystickButtonN" is button N of any controller; "JoystickMButtonN" is button N
// of controller M (1-8, in the order the controllers were connected).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// clang-format off
// X-macro of the keyboard and mouse keys in enumeration order; the controller buttons follow them.
#define ENGINE_KEYCODES(KEY)                                                                                    \
  KEY(None) KEY(Backspace) KEY(Tab) KEY(Clear) KEY(Return) KEY(Pause) KEY(Escape) KEY(Space) KEY(Exclaim)       \
  KEY(DoubleQuote) KEY(Hash) KEY(Dollar) KEY(Percent) KEY(Ampersand) KEY(Quote) KEY(LeftParen)                  \
  KEY(RightParen) KEY(Asterisk) KEY(Plus) KEY(Comma) KEY(Minus) KEY(Period) KEY(Slash) KEY(Alpha0)              \
  KEY(Alpha1) KEY(Alpha2) KEY(Alpha3) KEY(Alpha4) KEY(Alpha5) KEY(Alpha6) KEY(Alpha7) KEY(Alpha8) KEY(Alpha9)   \
  KEY(Colon) KEY(Semicolon) KEY(Less) KEY(Equals) KEY(Greater) KEY(Question) KEY(At) KEY(LeftBracket)           \
  KEY(Backslash) KEY(RightBracket) KEY(Caret) KEY(Underscore) KEY(BackQuote) KEY(A) KEY(B) KEY(C) KEY(D)        \
  KEY(E) KEY(F) KEY(G) KEY(H) KEY(I) KEY(J) KEY(K) KEY(L) KEY(M) KEY(N) KEY(O) KEY(P) KEY(Q) KEY(R) KEY(S)      \
  KEY(T) KEY(U) KEY(V) KEY(W) KEY(X) KEY(Y) KEY(Z) KEY(LeftCurlyBracket) KEY(Pipe) KEY(RightCurlyBracket)       \
  KEY(Tilde) KEY(Delete) KEY(Keypad0) KEY(Keypad1) KEY(Keypad2) KEY(Keypad3) KEY(Keypad4) KEY(Keypad5)          \
  KEY(Keypad6) KEY(Keypad7) KEY(Keypad8) KEY(Keypad9) KEY(KeypadPeriod) KEY(KeypadDivide) KEY(KeypadMultiply)   \
  KEY(KeypadMinus) KEY(KeypadPlus) KEY(KeypadEnter) KEY(KeypadEquals) KEY(UpArrow) KEY(DownArrow)               \
  KEY(RightArrow) KEY(LeftArrow) KEY(Insert) KEY(Home) KEY(End) KEY(PageUp) KEY(PageDown) KEY(F1) KEY(F2)       \
  KEY(F3) KEY(F4) KEY(F5) KEY(F6) KEY(F7) KEY(F8) KEY(F9) KEY(F10) KEY(F11) KEY(F12) KEY(F13) KEY(F14)          \
  KEY(F15) KEY(Numlock) KEY(CapsLock) KEY(ScrollLock) KEY(RightShift) KEY(LeftShift) KEY(RightControl)          \
  KEY(LeftControl) KEY(RightAlt) KEY(LeftAlt) KEY(RightCommand) KEY(LeftCommand) KEY(LeftWindows)               \
  KEY(RightWindows) KEY(AltGr) KEY(Help) KEY(Print) KEY(SysReq) KEY(Break) KEY(Menu) KEY(Mouse0) KEY(Mouse1)    \
  KEY(Mouse2) KEY(Mouse3) KEY(Mouse4) KEY(Mouse5) KEY(Mouse6)

// Controller buttons 0-19: of any controller, then of controllers 1 to 8.
#define ENGINE_KEYCODE_BUTTONS(KEY, prefix)                                                                     \
  KEY(prefix##0) KEY(prefix##1) KEY(prefix##2) KEY(prefix##3) KEY(prefix##4) KEY(prefix##5) KEY(prefix##6)      \
  KEY(prefix##7) KEY(prefix##8) KEY(prefix##9) KEY(prefix##10) KEY(prefix##11) KEY(prefix##12)                  \
  KEY(prefix##13) KEY(prefix##14) KEY(prefix##15) KEY(prefix##16) KEY(prefix##17) KEY(prefix##18)               \
  KEY(prefix##19)
#define ENGINE_KEYCODE_CONTROLLERS(KEY)                                                                         \
  ENGINE_KEYCODE_BUTTONS(KEY, JoystickButton) ENGINE_KEYCODE_BUTTONS(KEY, Joystick1Button)                      \
  ENGINE_KEYCODE_BUTTONS(KEY, Joystick2Button) ENGINE_KEYCODE_BUTTONS(KEY, Joystick3Button)                     \
  ENGINE_KEYCODE_BUTTONS(KEY, Joystick4Button) ENGINE_KEYCODE_BUTTONS(KEY, Joystick5Button)                     \
  ENGINE_KEYCODE_BUTTONS(KEY, Joystick6Button) ENGINE_KEYCODE_BUTTONS(KEY, Joystick7Button)                     \
  ENGINE_KEYCODE_BUTTONS(KEY, Joystick8Button)
// clang-format on

inline constexpr int kControllerButtonCount = 20;  // buttons per controller that have key codes
inline constexpr int kMaxControllers = 8;          // numbered controllers "Joystick1".."Joystick8"

enum class KeyCode : int32_t {
#define ENGINE_KEYCODE_ENUM(name) name,
  ENGINE_KEYCODES(ENGINE_KEYCODE_ENUM) ENGINE_KEYCODE_CONTROLLERS(ENGINE_KEYCODE_ENUM)
#undef ENGINE_KEYCODE_ENUM
};

inline constexpr int kNamedKeyCount = static_cast<int>(KeyCode::JoystickButton0);  // keyboard and mouse
inline constexpr int kKeyCodeCount = kNamedKeyCount + kControllerButtonCount * (1 + kMaxControllers);
static_assert(static_cast<int>(KeyCode::Joystick8Button19) == kKeyCodeCount - 1);

// Mouse button 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
inline KeyCode MouseButtonKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }
// controller 0 is "any controller"; 1..8 a numbered one.
KeyCode JoystickButtonKey(int controller, int button);
// For a controller button key: which controller (0 any, 1..8) and button. False for other keys.
bool IsJoystickButton(KeyCode key, int* controller = nullptr, int* button = nullptr);
inline bool IsMouseButton(KeyCode key) { return key >= KeyCode::Mouse0 && key <= KeyCode::Mouse6; }

// The key's stable name ("LeftArrow", "Joystick2Button5"); "None" for values outside the enumeration.
std::string_view KeyCodeName(KeyCode key);
// Exact, case-sensitive match of a name from KeyCodeName.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// Every value of the enumeration in order, None first.
const std::vector<KeyCode>& AllKeyCodes();

}  // namespace engine
