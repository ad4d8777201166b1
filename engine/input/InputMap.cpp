/*
 * Translates named buttons and axes into physical inputs and back to text. Each button has two
 * slots, and each slot holds a Binding that Parse made from a spelling such as "Mouse Wheel Up" or
 * "Joy2 Axis 3+". Queries find the button by name and evaluate both slots against an InputState;
 * an axis is the difference of two buttons. Update captures the next input for a slot that
 * ListenForInput marked. SaveBindings and LoadBindings carry the player's choices between runs,
 * and loading may come before or after DefineButton, because saved lines are kept by name and
 * consulted by both.
 */
#include "engine/input/InputMap.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/input/Input.h"
#include "engine/io/Log.h"

namespace engine {
namespace {

// Sticks rest a little off centre; below this an axis reads 0, above it the rest is rescaled to 0..1.
constexpr float kDeadZone = 0.2f;
// An axis counts as a pressed button (and can be captured) past half way.
constexpr float kPressThreshold = 0.5f;
// A saved slot that the player never changed: it takes whatever default the button is defined with, so a
// pad connected at a later start still gets its profile's inputs.
constexpr const char* kDefaultSlot = "Default";

// Takes one or two digits and no sign, so the sum cannot overflow. On failure `out` keeps its
// value.
bool ParseInt(std::string_view s, int& out) {
  if (s.empty() || s.size() > 2) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// Axes count from 0 in code and from 1 in text: controller 2, axis 2, positive gives "Joy2 Axis
// 3+". Controller 0 is written without a number, as in "Joy Axis 3+".
std::string AxisName(int controller, int axis, bool positive) {
  std::string s = controller == 0 ? "Joy Axis " : "Joy" + std::to_string(controller) + " Axis ";
  return s + std::to_string(axis + 1) + (positive ? "+" : "-");
}

}  // namespace

InputMap& InputMap::Get() {
  static InputMap map;
  return map;
}

// --- Input names --------------------------------------------------------------------------------------------

std::optional<InputMap::Binding> InputMap::Parse(const std::string& input) {
  // An empty string or "None" is a valid answer meaning unbound, and differs from nullopt, which
  // means the text could not be read.
  Binding b;
  if (input.empty() || input == "None") return b;
  b.text = input;
  if (auto k = KeyCodeFromName(input)) {
    b.kind = Binding::Kind::Key;
    b.key = *k;
    return b;
  }
  if (input == "Mouse Wheel Up") {
    b.kind = Binding::Kind::WheelUp;
    return b;
  }
  if (input == "Mouse Wheel Down") {
    b.kind = Binding::Kind::WheelDown;
    return b;
  }
  // "Joy Axis 3+" or "Joy2 Axis 3+".
  std::string_view s = input;
  // 11 is the length of the shortest form, "Joy Axis 1+".
  if (s.substr(0, 3) != "Joy" || s.size() < 11) return std::nullopt;
  char sign = s.back();
  if (sign != '+' && sign != '-') return std::nullopt;
  size_t axisAt = s.find(" Axis ");
  // Position 3 means no controller number, which leaves controller at 0. An earlier match would
  // make the length of the number below wrap around.
  if (axisAt == std::string_view::npos || axisAt < 3) return std::nullopt;
  int controller = 0, axis = 0;
  std::string_view number = s.substr(3, axisAt - 3);
  // "Joy0" is refused: controller 0 is spelled by leaving the number out.
  if (!number.empty() && (!ParseInt(number, controller) || controller < 1 || controller > kMaxControllers))
    return std::nullopt;
  // The text between " Axis " and the sign. In "Joy2 Axis 3+" the match is at 4, so it starts at
  // 10 and has 12 - 1 - 10 = 1 character, "3". The last character is known to be a sign, so the
  // length cannot drop below zero.
  std::string_view axisText = s.substr(axisAt + 6, s.size() - 1 - (axisAt + 6));
  if (!ParseInt(axisText, axis) || axis < 1 || axis > kControllerAxisCount) return std::nullopt;
  b.kind = Binding::Kind::Axis;
  b.controller = controller;
  b.axis = axis - 1;
  b.positive = sign == '+';
  // "Joy02 Axis 03+" becomes "Joy2 Axis 3+". Update and SaveBindings compare bindings by this
  // text, so two spellings of one input must end up equal.
  b.text = AxisName(controller, axis - 1, b.positive);  // canonical spelling
  return b;
}

InputMap::Binding InputMap::ParseOrWarn(const std::string& input, const std::string& button) const {
  if (auto b = Parse(input)) return *b;
  Log::Warning("InputMap: unknown input \"" + Log::Excerpt(input) + "\" for \"" + Log::Excerpt(button) +
               "\"; left unbound");
  return Binding{};
}

// --- Values ---------------------------------------------------------------------------------------------------

namespace {
// Flips the sign for the negative direction, so pushing the way the binding names reads positive:
// -0.7 becomes 0.7 for "-" and stays -0.7 for "+".
float RawAxis(const InputState& s, int controller, int axis, bool positive, bool previous) {
  auto a = static_cast<ControllerAxis>(axis);
  float v = previous ? s.GetPreviousAxis(controller, a) : s.GetAxis(controller, a);
  return positive ? v : -v;
}
// Rescaling avoids a jump at the edge of the dead zone: 0.2 gives 0, 0.6 gives 0.4 / 0.8 = 0.5 and
// 1 gives 1. The opposite direction is negative and gives 0.
float Shaped(float v) { return v <= kDeadZone ? 0.0f : std::min(1.0f, (v - kDeadZone) / (1.0f - kDeadZone)); }
}  // namespace

// Strength from 0 to 1. Several wheel notches in one frame count as one full press, and a turn the
// other way clamps to 0.
float InputMap::Value(const Binding& b, const InputState& s) {
  switch (b.kind) {
    case Binding::Kind::None: return 0;
    case Binding::Kind::Key: return s.GetKey(b.key) ? 1.0f : 0.0f;
    case Binding::Kind::WheelUp: return std::clamp(s.mouseScrollDelta().y, 0.0f, 1.0f);
    case Binding::Kind::WheelDown: return std::clamp(-s.mouseScrollDelta().y, 0.0f, 1.0f);
    case Binding::Kind::Axis: return Shaped(RawAxis(s, b.controller, b.axis, b.positive, false));
  }
  return 0;
}

// Last frame's strength, which Down and Up need for the wheel. Keys end in the default case
// because their edges come straight from InputState.
float InputMap::PreviousValue(const Binding& b, const InputState& s) {
  switch (b.kind) {
    case Binding::Kind::WheelUp: return std::clamp(s.previousScrollDelta().y, 0.0f, 1.0f);
    case Binding::Kind::WheelDown: return std::clamp(-s.previousScrollDelta().y, 0.0f, 1.0f);
    case Binding::Kind::Axis: return Shaped(RawAxis(s, b.controller, b.axis, b.positive, true));
    default: return 0;
  }
}

// Axes are tested on the raw reading, not the shaped one. A stick at 0.4 is therefore not held
// although Value already returns 0.25.
bool InputMap::Held(const Binding& b, const InputState& s) {
  switch (b.kind) {
    case Binding::Kind::None: return false;
    case Binding::Kind::Key: return s.GetKey(b.key);
    case Binding::Kind::WheelUp:
    case Binding::Kind::WheelDown: return Value(b, s) > 0;
    case Binding::Kind::Axis: return RawAxis(s, b.controller, b.axis, b.positive, false) >= kPressThreshold;
  }
  return false;
}

// True in the frame an input crosses into pressed. An axis going from 0.4 to 0.6 counts once, and
// a wheel turned over several frames in a row is a single press.
bool InputMap::Down(const Binding& b, const InputState& s) {
  switch (b.kind) {
    case Binding::Kind::None: return false;
    case Binding::Kind::Key: return s.GetKeyDown(b.key);
    case Binding::Kind::WheelUp:
    case Binding::Kind::WheelDown: return Value(b, s) > 0 && PreviousValue(b, s) <= 0;
    case Binding::Kind::Axis:
      return RawAxis(s, b.controller, b.axis, b.positive, false) >= kPressThreshold &&
             RawAxis(s, b.controller, b.axis, b.positive, true) < kPressThreshold;
  }
  return false;
}

// The mirror of Down. A wheel has no release of its own, so it counts as let go in the first frame
// without a turn in that direction.
bool InputMap::Up(const Binding& b, const InputState& s) {
  switch (b.kind) {
    case Binding::Kind::None: return false;
    case Binding::Kind::Key: return s.GetKeyUp(b.key);
    case Binding::Kind::WheelUp:
    case Binding::Kind::WheelDown: return Value(b, s) <= 0 && PreviousValue(b, s) > 0;
    case Binding::Kind::Axis:
      return RawAxis(s, b.controller, b.axis, b.positive, false) < kPressThreshold &&
             RawAxis(s, b.controller, b.axis, b.positive, true) >= kPressThreshold;
  }
  return false;
}

const InputState& InputMap::state() const { return mStateOverride ? *mStateOverride : Input::state(); }

// Expects b.defaults and b.name to be filled in already, since a slot saved as "Default" is
// resolved through them. `slot` counts from 0 here.
InputMap::Binding InputMap::SlotFor(const std::string& saved, const Button& b, int slot) const {
  return ParseOrWarn(saved == kDefaultSlot ? b.defaults[slot] : saved, b.name);
}

// The pointer leads into mButtons, which DefineButton may reallocate, so it is for use at once and
// not for keeping.
const InputMap::Button* InputMap::FindButton(const std::string& name, const char* caller) const {
  auto it = mButtonIndex.find(name);
  if (it != mButtonIndex.end()) return &mButtons[it->second];
  // Asked every frame by whoever got the name wrong: say it once.
  if (mWarned.insert(name).second)
    Log::Warning(std::string("InputMap::") + caller + ": no button named \"" + name +
                 "\" (was it defined with DefineButton?)");
  return nullptr;
}

bool InputMap::GetButton(const std::string& name) const {
  const Button* b = FindButton(name, "GetButton");
  return b && (Held(b->slots[0], state()) || Held(b->slots[1], state()));
}

bool InputMap::GetButtonDown(const std::string& name) const {
  const Button* b = FindButton(name, "GetButtonDown");
  // Each slot is judged alone: pressing the second input while the first is held reports another
  // press.
  return b && (Down(b->slots[0], state()) || Down(b->slots[1], state()));
}

bool InputMap::GetButtonUp(const std::string& name) const {
  const Button* b = FindButton(name, "GetButtonUp");
  return b && (Up(b->slots[0], state()) || Up(b->slots[1], state()));
}

float InputMap::GetButtonValue(const std::string& name) const {
  const Button* b = FindButton(name, "GetButtonValue");
  // The stronger slot wins; the two are not added.
  return b ? std::max(Value(b->slots[0], state()), Value(b->slots[1], state())) : 0.0f;
}

float InputMap::GetAxisRaw(const std::string& name) const {
  auto it = mAxes.find(name);
  if (it == mAxes.end()) {
    if (mWarned.insert(name).second)
      Log::Warning("InputMap::GetAxisRaw: no axis named \"" + name + "\" (was it defined with DefineAxis?)");
    return 0;
  }
  // An axis is made of two buttons, so holding both gives 1 - 1 = 0. If one of them is not
  // defined, it counts as 0 and is reported by GetButtonValue.
  float v = GetButtonValue(it->second.positive) - GetButtonValue(it->second.negative);
  return std::clamp(v, -1.0f, 1.0f);
}

// --- Definitions ----------------------------------------------------------------------------------------------

void InputMap::DefineButton(const std::string& name, const std::string& primary, const std::string& secondary) {
  // Tabs and line breaks separate fields and lines in the saved text, so a name containing them
  // could not be read back.
  if (name.empty() || name.find_first_of("\t\n\r") != std::string::npos) {
    Log::Warning("InputMap::DefineButton: \"" + name + "\" is not a usable button name");
    return;
  }
  auto it = mButtonIndex.find(name);
  if (it == mButtonIndex.end()) {
    // The size before push_back is the index the new button will get. Defining a name again reuses
    // its place, and buttons leave the list only through Clear, so stored indices stay right.
    it = mButtonIndex.emplace(name, mButtons.size()).first;
    mButtons.push_back({});
  }
  Button& b = mButtons[it->second];
  b.name = name;
  b.defaults[0] = primary;
  b.defaults[1] = secondary;
  // Bindings loaded earlier win over the defaults. The slots are worked out afresh on each call,
  // so defining a button again also replaces what Rebind put there.
  auto saved = mSaved.find(name);
  if (saved == mSaved.end()) {
    b.slots[0] = ParseOrWarn(primary, name);
    b.slots[1] = ParseOrWarn(secondary, name);
  } else {
    b.slots[0] = SlotFor(saved->second.first, b, 0);
    b.slots[1] = SlotFor(saved->second.second, b, 1);
  }
  mWarned.erase(name);
}

void InputMap::DefineAxis(const std::string& name, const std::string& negativeButton,
                          const std::string& positiveButton) {
  // Stores names, not bindings: the buttons may be defined later, and rebinding them moves the
  // axis along.
  mAxes[name] = {negativeButton, positiveButton};
  mWarned.erase(name);
}

std::vector<std::string> InputMap::ButtonNames() const {
  std::vector<std::string> names;
  for (const Button& b : mButtons) names.push_back(b.name);
  return names;
}

void InputMap::Clear() {
  mButtons.clear();
  mButtonIndex.clear();
  mAxes.clear();
  mSaved.clear();
  mSavedOrder.clear();
  mListening.reset();
  mWarned.clear();
  Changed();
}

bool InputMap::Rebind(const std::string& name, const std::string& primary, const std::string& secondary) {
  auto it = mButtonIndex.find(name);
  if (it == mButtonIndex.end()) {
    Log::Warning("InputMap::Rebind: no button named \"" + name + "\"");
    return false;
  }
  Button& b = mButtons[it->second];
  // Both slots are replaced, and text that cannot be read leaves its slot unbound while the call
  // still succeeds. The defaults stay as they were, which is how SaveBindings tells that something
  // changed.
  b.slots[0] = ParseOrWarn(primary, name);
  b.slots[1] = ParseOrWarn(secondary, name);
  Changed();
  return true;
}

std::string InputMap::GetText(const std::string& name, int slot) const {
  // Callers count slots from 1; the array counts from 0.
  if (slot != 1 && slot != 2) {
    Log::Warning("InputMap::GetText: slot " + std::to_string(slot) + " (slots are 1 and 2)");
    return "";
  }
  const Button* b = FindButton(name, "GetText");
  return b ? b->slots[slot - 1].text : "";
}

// --- Capture --------------------------------------------------------------------------------------------------

bool InputMap::ListenForInput(const std::string& name, int slot) {
  if (slot != 1 && slot != 2) {
    Log::Warning("InputMap::ListenForInput: slot " + std::to_string(slot) + " (slots are 1 and 2)");
    return false;
  }
  if (!mButtonIndex.count(name)) {
    Log::Warning("InputMap::ListenForInput: no button named \"" + name + "\"");
    return false;
  }
  // Only marks the slot, replacing any capture still waiting. The input is taken by a later
  // Update.
  mListening = Listening{name, slot};
  return true;
}

// Looks for an input that started in this frame, in the order keys, controller buttons, axes, and
// returns the first. Something already held when listening began is not taken until it is pressed
// anew.
std::optional<std::string> InputMap::DetectInput(const InputState& s) const {
  for (int i = 1; i < kNamedKeyCount; ++i) {
    auto k = static_cast<KeyCode>(i);
    if (s.GetKeyDown(k) && !IsForbidden(k)) return std::string(KeyCodeName(k));
  }
  for (int number = 1; number <= kMaxControllers; ++number) {
    const ControllerState* c = s.Controller(number);
    if (!c) continue;
    for (int button = 0; button < kControllerButtonCount; ++button) {
      // One bit per button: button 3 is tested with 8.
      if (!(c->pressed & (1u << button))) continue;
      // With generic controllers the number becomes 0, so the captured input is not tied to the
      // pad it came from.
      KeyCode k = JoystickButtonKey(mGenericControllers ? 0 : number, button);
      if (!IsForbidden(k)) return std::string(KeyCodeName(k));
    }
  }
  // An axis must cross half way in this frame, so a stick that was already pushed does not bind
  // itself. If two cross together, the lower axis number is taken.
  for (int number = 1; number <= kMaxControllers; ++number) {
    if (!s.Controller(number)) continue;
    for (int axis = 0; axis < kControllerAxisCount; ++axis)
      for (bool positive : {true, false})
        if (RawAxis(s, number, axis, positive, false) >= kPressThreshold &&
            RawAxis(s, number, axis, positive, true) < kPressThreshold)
          return AxisName(mGenericControllers ? 0 : number, axis, positive);
  }
  return std::nullopt;
}

// Meant to see each frame's state, since DetectInput reports only the frame in which an input
// starts. Until one does, the capture stays open.
void InputMap::Update(const InputState& s) {
  if (!mListening) return;
  auto it = mButtonIndex.find(mListening->button);
  if (it == mButtonIndex.end()) {  // cleared while waiting
    mListening.reset();
    return;
  }
  std::optional<std::string> input = DetectInput(s);
  if (!input) return;
  // Dereferenced without a check, so whatever DetectInput returns must be a spelling that Parse
  // accepts.
  Binding bound = *Parse(*input);
  int slot = mListening->slot;
  // Takes the input away from every slot that has it, including this button's other one. This has
  // to come before the assignment below, or the new binding would be erased as well.
  if (!mAllowDuplicates)
    for (Button& other : mButtons)
      for (Binding& b : other.slots)
        if (b.text == bound.text) b = Binding{};
  mButtons[it->second].slots[slot - 1] = bound;
  // Reads mListening, so it must come before the reset.
  mLastCapture = Capture{mListening->button, slot, bound.text};
  mListening.reset();
  Changed();
}

// --- Saved bindings -------------------------------------------------------------------------------------------

std::string InputMap::SaveBindings() const {
  // One line per changed button: name, first slot, second slot, separated by tabs. With only the
  // second slot changed, the first is written as "Default" and keeps following the button's
  // definition.
  std::string out;
  for (const Button& b : mButtons) {
    std::string slot[2];
    bool changed = false;
    for (int i = 0; i < 2; ++i) {
      // Spelled as a binding's text is; an unreadable default was left unbound.
      std::optional<Binding> def = Parse(b.defaults[i]);
      const std::string defText = def ? def->text : std::string("None");
      if (b.slots[i].text == defText) {
        slot[i] = kDefaultSlot;
      } else {
        slot[i] = b.slots[i].text;
        changed = true;
      }
    }
    // A button with both slots at their defaults gets no line.
    if (changed) out += b.name + "\t" + slot[0] + "\t" + slot[1] + "\n";
  }
  // Saved bindings of buttons this run has not defined are kept, so a build that defines fewer buttons
  // does not throw the player's choices away.
  for (const std::string& name : mSavedOrder) {
    // Defined buttons were dealt with above, even those that got no line, so an old saved entry is
    // not written back for them.
    if (mButtonIndex.count(name)) continue;
    // Names enter mSavedOrder and mSaved together and are cleared together, so at() finds each
    // one.
    const auto& [p, s] = mSaved.at(name);
    out += name + "\t" + p + "\t" + s + "\n";
  }
  return out;
}

// Bad lines are reported and skipped while the rest still apply, so false means at least one line
// was dropped. Buttons the text does not mention keep their current bindings.
bool InputMap::LoadBindings(const std::string& text) {
  bool ok = true;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Accepts text with Windows line ends, where getline leaves the carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    // The piece after the last tab, possibly empty. A line that ends in a tab still has three
    // fields, and its empty last one means unbound.
    fields.push_back(line.substr(start));
    auto readable = [](const std::string& f) { return f == kDefaultSlot || Parse(f).has_value(); };
    if (fields.size() != 3 || fields[0].empty() || !readable(fields[1]) || !readable(fields[2])) {
      Log::Warning("InputMap::LoadBindings: line " + std::to_string(lineNo) + " is not a binding: \"" +
                   Log::Excerpt(line) + "\"");
      ok = false;
      continue;
    }
    const std::string& name = fields[0];
    // A name's place is fixed by its first line; if it is repeated, the later line's bindings win.
    if (!mSaved.count(name)) mSavedOrder.push_back(name);
    // Kept as written, "Default" included, so a button defined later resolves it against its own
    // defaults.
    mSaved[name] = {fields[1], fields[2]};
    // Already defined buttons take the new bindings at once; for the others DefineButton picks
    // them up from mSaved.
    if (auto it = mButtonIndex.find(name); it != mButtonIndex.end()) {
      Button& b = mButtons[it->second];
      for (int i = 0; i < 2; ++i) b.slots[i] = SlotFor(fields[1 + i], b, i);
    }
  }
  return ok;
}

}  // namespace engine
