// The remapping layer: named buttons with a primary and a secondary input each, axes built from two named
// buttons, rebinding by waiting for the player's next input, and saved bindings.
//
//   auto& map = engine::InputMap::Get();
//   map.DefineButton("Action", "Space", "JoystickButton0");
//   map.DefineButton("Left", "LeftArrow", "Joy Axis 1-");
//   map.DefineButton("Right", "RightArrow", "Joy Axis 1+");
//   map.DefineAxis("Horiz", "Left", "Right");
//   if (map.GetButtonDown("Action")) ...
//   float steer = map.GetAxisRaw("Horiz");       // -1..1
//   map.ListenForInput("Action", 2);             // the next key or button pressed becomes the secondary
//
// Input names: every KeyCode name ("Space", "Mouse0", "JoystickButton3", "Joystick2Button3"), "None" (or
// "") for nothing, "Mouse Wheel Up" and "Mouse Wheel Down", and controller axes by 1-based axis number and
// direction: "Joy Axis 1+" (any controller) or "Joy2 Axis 1+" (controller 2). Axes 1-6 are left stick x,
// left stick y (+ is down), right stick x, right stick y (+ down), left trigger, right trigger.
//
// Saved bindings: defining a button that the saved bindings already hold keeps the saved inputs (so a
// player's rebinding survives the game's start-up definitions); Clear forgets both. Bindings are a plain
// text (SaveBindings / LoadBindings); the game decides where it is kept. The changed callback runs after
// every rebinding, capture and Clear, so the game can store the new text.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/InputState.h"

namespace engine {

class InputMap {
public:
  // The game's map; the input system updates it every frame.
  static InputMap& Get();

  // A controller button pressed during a capture is recorded as "JoystickButtonN" (any controller) when
  // on, as "JoystickMButtonN" for the controller that pressed it when off (the default).
  void SetGenericControllerInputs(bool generic) { mGenericControllers = generic; }
  bool genericControllerInputs() const { return mGenericControllers; }
  // When off (the default), a captured input is taken away from every other button that had it.
  void SetAllowDuplicates(bool allow) { mAllowDuplicates = allow; }
  bool allowDuplicates() const { return mAllowDuplicates; }

  // --- Definitions ---------------------------------------------------------------------------------------
  // Defines or redefines a named button with its default inputs. Unknown input names are logged and left
  // unbound.
  void DefineButton(const std::string& name, const std::string& primary, const std::string& secondary = "None");
  // An axis reads positive's value minus negative's value, clamped to -1..1.
  void DefineAxis(const std::string& name, const std::string& negativeButton, const std::string& positiveButton);
  bool IsButtonDefined(const std::string& name) const { return mButtonIndex.count(name) != 0; }
  bool IsAxisDefined(const std::string& name) const { return mAxes.count(name) != 0; }
  // Button names in the order they were first defined.
  std::vector<std::string> ButtonNames() const;
  // Forgets every button, axis and saved binding (the flags and forbidden keys stay).
  void Clear();

  // --- Bindings ------------------------------------------------------------------------------------------
  // Sets both inputs of a defined button (false, with a log line, for an unknown button).
  bool Rebind(const std::string& name, const std::string& primary, const std::string& secondary);
  // The input's name in slot 1 (primary) or 2 (secondary); "None" when unbound. Empty for an unknown
  // button or slot.
  std::string GetText(const std::string& name, int slot) const;

  // --- Reading (this frame) -----------------------------------------------------------------------------
  bool GetButton(const std::string& name) const;
  bool GetButtonDown(const std::string& name) const;
  bool GetButtonUp(const std::string& name) const;
  // 0..1: 1 for a held key, the deflection for a controller axis.
  float GetButtonValue(const std::string& name) const;
  float GetAxisRaw(const std::string& name) const;

  // --- Capture -------------------------------------------------------------------------------------------
  // Waits for the next key, mouse button, controller button or controller axis pushed past half way, and
  // binds it to the button's slot (1 primary, 2 secondary). Forbidden keys are passed over.
  bool ListenForInput(const std::string& name, int slot);
  bool isListening() const { return mListening.has_value(); }
  void CancelListening() { mListening.reset(); }
  struct Capture {
    std::string button;
    int slot = 0;
    std::string input;
  };
  // The last capture made, if any.
  const std::optional<Capture>& lastCapture() const { return mLastCapture; }

  void ForbidKey(KeyCode k) { mForbidden.insert(k); }
  void AllowKey(KeyCode k) { mForbidden.erase(k); }
  bool IsForbidden(KeyCode k) const { return mForbidden.count(k) != 0; }

  // --- Saved bindings ------------------------------------------------------------------------------------
  // One line per button the player changed: name, primary and secondary input separated by tabs, a slot
  // left as defined written "Default" (it takes the definition's default when loaded, whatever that is then:
  // a pad connected at a later start gets its inputs). Buttons left as defined are not written.
  std::string SaveBindings() const;
  // Applies the text to the buttons defined now and keeps it for buttons defined later. Lines that cannot
  // be read are logged and skipped; false if there was any.
  bool LoadBindings(const std::string& text);
  void SetChangedCallback(std::function<void()> fn) { mChanged = std::move(fn); }

  // Once per frame, after the frame's input is in: completes a pending capture.
  void Update(const InputState& state);
  // The state buttons are read from (the input system's by default; tests may point it elsewhere).
  void SetState(const InputState* state) { mStateOverride = state; }

private:
  struct Binding {
    enum class Kind { None, Key, WheelUp, WheelDown, Axis };
    Kind kind = Kind::None;
    KeyCode key = KeyCode::None;
    int controller = 0;  // axes: 0 any, 1..8
    int axis = 0;        // 0-based
    bool positive = true;
    std::string text = "None";
  };
  struct Button {
    std::string name;
    Binding slots[2];
    std::string defaults[2];
  };
  struct Axis {
    std::string negative, positive;
  };

  static std::optional<Binding> Parse(const std::string& input);
  static float Value(const Binding& b, const InputState& s);
  static float PreviousValue(const Binding& b, const InputState& s);
  static bool Held(const Binding& b, const InputState& s);
  static bool Down(const Binding& b, const InputState& s);
  static bool Up(const Binding& b, const InputState& s);
  Binding ParseOrWarn(const std::string& input, const std::string& button) const;
  // A saved slot's input for the button: the saved one, or the button's default where the save says so.
  Binding SlotFor(const std::string& saved, const Button& b, int slot) const;
  const Button* FindButton(const std::string& name, const char* caller) const;
  const InputState& state() const;
  std::optional<std::string> DetectInput(const InputState& s) const;
  void Changed() {
    if (mChanged) mChanged();
  }

  std::vector<Button> mButtons;
  std::unordered_map<std::string, size_t> mButtonIndex;
  std::unordered_map<std::string, Axis> mAxes;
  // Saved inputs by button name, from LoadBindings (kept until Clear).
  std::unordered_map<std::string, std::pair<std::string, std::string>> mSaved;
  std::vector<std::string> mSavedOrder;
  std::set<KeyCode> mForbidden;
  bool mGenericControllers = false;
  bool mAllowDuplicates = false;
  struct Listening {
    std::string button;
    int slot;
  };
  std::optional<Listening> mListening;
  std::optional<Capture> mLastCapture;
  std::function<void()> mChanged;
  const InputState* mStateOverride = nullptr;
  mutable std::set<std::string> mWarned;  // unknown names already reported
};

}  // namespace engine
