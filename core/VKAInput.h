// The game's named inputs over the engine's remapping layer (engine::InputMap): every action and axis with
// its default keyboard key and, when a connected controller matches a controller profile, that profile's
// controller input as the secondary key. Axes are read once per frame through a small cache that also mutes
// them while the UI has taken the input. The five button tokens of the string table ("[BTN_ACTION]"...)
// are refreshed from the bound controls here.
//
//   VKAInput::InitializeInput();                       // once, early in the load sequence
//   float steer = VKAInput::GetAxis("Horiz");          // -1..1, the same value all frame
//   if (engine::InputMap::Get().GetButtonDown("Action")) ...
//   VKAInput::ResetAllInputs(true);                    // the options screen's reset, detecting the pad again
//
// The player's rebindings are kept by the remapping layer in the stored preferences ("VKAInput.bindings")
// and survive the start-up definitions. Main thread only; all members are static.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ControllerProfiles.h"

class VKAInput {
public:
  struct AxisCacheValue {
    float val = 0;
    int64_t cacheFrame = -1;
  };

  // Optional alternate axes added to "Horiz" and "Vert" (nothing sets them today).
  static inline std::optional<std::string> altHorizAxis, altVertAxis;
  static inline std::map<std::string, AxisCacheValue> axisCache;
  // The connected controllers' names as last read.
  static inline std::vector<std::string> joysticks;

  static constexpr const char* BTN_MENUBACK_STRING = "[BTN_MENUBACK]";
  static constexpr const char* BTN_MENUACTION_STRING = "[BTN_MENUACTION]";
  static constexpr const char* BTN_ACTION_STRING = "[BTN_ACTION]";
  static constexpr const char* BTN_MENUPAGELEFT_STRING = "[BTN_MENUPAGELEFT]";
  static constexpr const char* BTN_MENUPAGERIGHT_STRING = "[BTN_MENUPAGERIGHT]";

  // The stored preferences' keys: the chosen profile, and the remapping layer's bindings.
  static constexpr const char* kSavedProfileKey = "savedControllerProfile";
  static constexpr const char* kBindingsKey = "VKAInput.bindings";

  // The actions the player may rebind, in the order ChangeKeys treats them.
  static const std::array<const char*, 12> kRebindableActions;

  // Loads the controller profiles (once), restores saved bindings, defines every input, takes a saved
  // "Escape" off "MenuBack" and "Pause", and restricts bindings to the generic controller buttons.
  static void InitializeInput();
  static void InitDefaultInputs(bool forceDetectJoystickProfile);
  // Clears every binding (saved ones too) and defines the defaults again.
  static void ResetAllInputs(bool forceDetectControllerProfile);

  // The named axis, -1..1: read once per frame and cached; 0 while the UI input is off or a text field is
  // being typed into (neither reads nor refreshes the cache).
  static float GetAxis(const std::string& axisName);

  // Makes the profile with that ID current (none for an unknown ID, "None" included), applies its mapping
  // when asked, and stores the ID as the preferred profile.
  static void SetControllerProfile(const std::string& id, bool changeKeysNow);
  static void SetDefaultMappingForProfile(const std::string& profileName);
  static void SetDefaultMappingForController(const std::string& joystickName);
  // For each rebindable action: keeps its primary key, takes mappings[action] as its secondary key ("None",
  // logged, when the map lacks it).
  static void ChangeKeys(const std::map<std::string, std::string>& mappings);
  // Refreshes the five button tokens from the bound controls and processes the string table again.
  static void UpdateUIControllerStrings();
  // "[c][FFFFFF][<binding>][-][/c]" with a current profile, "" without one.
  static std::string GetStringReplacementForUICode(const std::string& actionName);
  // The primary key's name, else the secondary's (neither empty nor "None"), else "UNBOUND".
  static std::string GetAnyKeyBinding(const std::string& actionName);

  static std::shared_ptr<const ControllerProfile> CurrentProfile() { return currentProfile; }
  static std::string CurrentProfileID();
  static std::string CurrentProfileHumanReadableName();

  // Rereads the connected controllers' names; the game controller calls it every 30 frames.
  static void TestHotPlug();
  static void TestForNewController();
  // Resets the bindings, opens the options screen and selects its first input row. No caller today.
  static void GotoControllerMenu();
  // Input names in the remapping layer's naming: "JoystickButton3", "Joy Axis 2+", "Joy2 Axis 2+".
  static std::string JoyBtn(int joystickIdx, int btn);
  static std::string JoyAxis(int joystickIdx, int axisNum, bool positiveAxis);

  // Back to a fresh process: no profile, empty cache, nothing read. Tests use it.
  static void ResetProcessState();

private:
  static inline std::shared_ptr<const ControllerProfile> currentProfile;
};
