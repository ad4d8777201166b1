/*
 * Converts key codes to and from their names, and controller buttons to and from a controller and
 * button number. The name tables are built once, on first use, from the same macros that define
 * the enumeration.
 */
#include "engine/input/KeyCode.h"

#include <string>
#include <unordered_map>

namespace engine {
namespace {

struct Names {
  std::vector<std::string> byCode;
  std::unordered_map<std::string, KeyCode> byName;
  std::vector<KeyCode> all;
};

const Names& Table() {
  static const Names names = [] {
    Names n;
    n.byCode.reserve(kKeyCodeCount);
#define ENGINE_KEYCODE_NAME(name) n.byCode.emplace_back(#name);
    ENGINE_KEYCODES(ENGINE_KEYCODE_NAME)
    ENGINE_KEYCODE_CONTROLLERS(ENGINE_KEYCODE_NAME)
#undef ENGINE_KEYCODE_NAME
        for (int i = 0; i < kKeyCodeCount; ++i) {
      // The index doubles as the enumeration value because both expand the macros in the same
      // order.
      n.byName.emplace(n.byCode[static_cast<size_t>(i)], static_cast<KeyCode>(i));
      n.all.push_back(static_cast<KeyCode>(i));
    }
    return n;
  }();
  return names;
}

}  // namespace

KeyCode JoystickButtonKey(int controller, int button) {
  // The upper controller bound is inclusive because 0 stands for any controller.
  if (controller < 0 || controller > kMaxControllers || button < 0 || button >= kControllerButtonCount)
    return KeyCode::None;
  return static_cast<KeyCode>(kNamedKeyCount + controller * kControllerButtonCount + button);
}

bool IsJoystickButton(KeyCode key, int* controller, int* button) {
  // Reverses JoystickButtonKey: an offset of 45 gives controller 2, button 5. On false the outputs
  // stay untouched.
  int k = static_cast<int>(key) - kNamedKeyCount;
  if (k < 0 || static_cast<int>(key) >= kKeyCodeCount) return false;
  if (controller) *controller = k / kControllerButtonCount;
  if (button) *button = k % kControllerButtonCount;
  return true;
}

std::string_view KeyCodeName(KeyCode key) {
  int i = static_cast<int>(key);
  if (i < 0 || i >= kKeyCodeCount) return "None";
  // The view stays valid because the table is static.
  return Table().byCode[static_cast<size_t>(i)];
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  const auto& m = Table().byName;
  auto it = m.find(std::string(name));
  if (it == m.end()) return std::nullopt;
  return it->second;
}

const std::vector<KeyCode>& AllKeyCodes() { return Table().all; }

}  // namespace engine
