/*
 * Sets up the game's inputs in engine::InputMap, where binding 1 of an action is its primary key
 * and binding 2 its secondary, usually a controller's. InitializeInput restores the saved
 * bindings, then InitDefaultInputs picks a controller profile and defines the buttons and axes.
 * Later profile changes go through ChangeKeys, which swaps secondary keys only, or through
 * ResetAllInputs, which starts from an empty map. currentProfile is shared by all of this and
 * decides how the button tokens in the UI text are written. GetAxis stands apart: it reads the map
 * through a cache that holds for one frame.
 */
#include "core/VKAInput.h"

#include <algorithm>

#include "core/GameSeams.h"
#include "core/StringManager.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/scene/World.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"

using engine::InputMap;
using engine::Log;

// "VRCamReset" is not listed, so ChangeKeys leaves its binding alone although InitDefaultInputs
// takes it from the profile.
const std::array<const char*, 12> VKAInput::kRebindableActions = {
    "Left",   "Right", "Up",         "Down",         "MenuAction",    "MenuBack",
    "Action", "Pause", "Screenshot", "MenuPageLeft", "MenuPageRight", "CameraToggle"};

namespace {

bool IsBound(const std::string& name) { return !name.empty() && name != "None"; }

int64_t CurrentFrame() {
  engine::World* w = engine::World::TryGet();
  return w ? w->frameCount() : 0;
}

// A missing entry comes back as "None", the name for no binding, so the result can go straight
// into a definition.
std::string MappingFor(const std::map<std::string, std::string>& mapping, const char* action) {
  auto it = mapping.find(action);
  return it == mapping.end() ? std::string("None") : it->second;
}

}  // namespace

void VKAInput::InitializeInput() {
  Log::Info("InitializeInput");
  joysticks = engine::Input::GetJoystickNames();

  InputMap& map = InputMap::Get();
  map.SetGenericControllerInputs(true);
  map.SetAllowDuplicates(true);
  // The player's rebindings from the last run; defining an input they name keeps the saved keys.
  const std::string saved = engine::Prefs::GetString(kBindingsKey);
  if (!saved.empty() && !map.LoadBindings(saved))
    Log::Warning("Some saved input bindings could not be read; they were skipped");
  // Set after the load, so this callback cannot write a half-read set of bindings over the saved
  // one.
  map.SetChangedCallback([] { engine::Prefs::SetString(kBindingsKey, InputMap::Get().SaveBindings()); });

  // Has to come before InitDefaultInputs, which looks up the controller's profile in this list.
  if (ControllerProfiles::Profiles.empty()) ControllerProfiles::LoadProfiles();
  InitDefaultInputs(false);

  // Escape belongs to the program (it quits from the launch screen); a binding saved by an older build
  // must not also pause or go back.
  for (const char* action : {"MenuBack", "Pause"}) {
    if (map.GetText(action, 1) != "Escape") continue;
    Log::Info(std::string(action) == "MenuBack" ? "Removing up 'escape' key binding for MenuBack..."
                                                : "Removing 'escape' key binding for pause...");
    // Rebind takes both keys, so the secondary is read and handed back to keep the controller's
    // button.
    map.Rebind(action, "None", map.GetText(action, 2));
  }
  ControllerProfiles::RestrictToGenericJoystickButtons();
}

void VKAInput::InitDefaultInputs(bool forceDetectJoystickProfile) {
  // Drops the stored choice of profile before the joystick is looked up. The flag must stay false:
  // with true, "None" would lead through SetDefaultMappingForProfile and ResetAllInputs back to
  // this line without end.
  if (forceDetectJoystickProfile) SetControllerProfile(ControllerProfiles::None, false);
  const std::string name = ControllerProfiles::GetPlayerJoystickName();

  const std::vector<std::string> connected = engine::Input::GetJoystickNames();
  Log::Info("Connected Joysticks: " + std::to_string(connected.size()));
  for (const std::string& n : connected) Log::Info(n);

  std::map<std::string, std::string> secondary;
  std::shared_ptr<const ControllerProfile> profile =
      name != ControllerProfiles::None ? ControllerProfiles::GetProfileForJoystick(name) : nullptr;
  if (profile) {
    Log::Info("Setting controller profile: " + profile->HumanReadableName + " for connected joystick: " + name);
    engine::Prefs::SetString(kSavedProfileKey, profile->ID);
    // No key change is needed here, as the profile's mapping goes in with the definitions below.
    SetControllerProfile(profile->ID, false);
    for (const char* action : {"Action", "MenuBack", "Pause", "Left", "Right", "Up", "Down", "MenuPageLeft",
                               "MenuPageRight", "CameraToggle", "VRCamReset"})
      secondary[action] = MappingFor(profile->DefaultMapping, action);
  } else if (name != ControllerProfiles::None) {
    Log::Info("No profile found for joystick: " + name);
  }
  // Without a matching profile the map is empty and every secondary key becomes "None".
  auto sec = [&](const char* action) { return MappingFor(secondary, action); };

  InputMap& map = InputMap::Get();
  map.DefineButton("Left", "LeftArrow", sec("Left"));
  map.DefineButton("Right", "RightArrow", sec("Right"));
  map.DefineButton("Up", "UpArrow", sec("Up"));
  map.DefineButton("Down", "DownArrow", sec("Down"));
  // An axis is made of two button names, not of keys, so "Horiz" rests on whatever "Left" and
  // "Right" are bound to.
  map.DefineAxis("Horiz", "Left", "Right");
  map.DefineAxis("Vert", "Down", "Up");
  map.DefineButton("MouseUp", "Mouse Wheel Up", "None");
  map.DefineButton("MouseDown", "Mouse Wheel Down", "None");
  map.DefineAxis("MouseZoom", "MouseDown", "MouseUp");
  map.DefineButton("Action", "Space", sec("Action"));
  // Takes the profile's "Action" control, so the same controller button acts in play and confirms
  // in menus. ChangeKeys differs: it looks up the mapping's own "MenuAction" entry.
  map.DefineButton("MenuAction", "Return", sec("Action"));
  // No keyboard key by default, here and for "Pause"; only a profile's control or a saved binding
  // gives them one.
  map.DefineButton("MenuBack", "None", sec("MenuBack"));
  map.DefineButton("Pause", "None", sec("Pause"));
  map.DefineButton("Screenshot", "Slash", "None");
  map.DefineButton("MenuPageLeft", "LeftBracket", sec("MenuPageLeft"));
  map.DefineButton("MenuPageRight", "RightBracket", sec("MenuPageRight"));
  map.DefineButton("CameraToggle", "C", sec("CameraToggle"));
  map.DefineButton("VRCamReset", "R", sec("VRCamReset"));
}

void VKAInput::ResetAllInputs(bool forceDetectControllerProfile) {
  // Clearing comes first because a definition keeps keys already held for its name, which would
  // leave the old bindings in place.
  InputMap::Get().Clear();
  InitDefaultInputs(forceDetectControllerProfile);
}

float VKAInput::GetAxis(const std::string& axisName) {
  // Tested ahead of the cache, so switching the UI input off mutes an axis at once, even one
  // already read this frame.
  if (UIInput::disabled()) return 0;
  const int64_t frame = CurrentFrame();
  if (auto it = axisCache.find(axisName); it != axisCache.end() && it->second.cacheFrame == frame)
    return it->second.val;
  // Tested after the cache, so an axis already read this frame keeps its value until the next
  // frame when a text field gains focus.
  if (UIInput::textFieldHasFocus()) return 0;

  const InputMap& map = InputMap::Get();
  // An axis the map does not know reads as 0.
  auto raw = [&map](const std::string& name) { return map.IsAxisDefined(name) ? map.GetAxisRaw(name) : 0.0f; };
  float x = raw(axisName);
  // The sum is clamped because two sources can exceed the range: 0.8 + 0.7 gives 1, not 1.5.
  if (axisName == "Horiz" && altHorizAxis) x = std::clamp(x + raw(*altHorizAxis), -1.0f, 1.0f);
  if (axisName == "Vert" && altVertAxis) x = std::clamp(x + raw(*altVertAxis), -1.0f, 1.0f);
  axisCache[axisName] = AxisCacheValue{x, frame};
  return x;
}

void VKAInput::SetControllerProfile(const std::string& id, bool changeKeysNow) {
  // Set before any key change, since refreshing the UI strings reads currentProfile.
  currentProfile = ControllerProfiles::GetProfileByID(id);
  if (changeKeysNow) SetDefaultMappingForProfile(id);
  engine::Prefs::SetString(kSavedProfileKey, id);
}

// An ID without a profile leads to a full reset with fresh detection, which may make another
// profile current. The UI strings are refreshed on both paths.
void VKAInput::SetDefaultMappingForProfile(const std::string& profileName) {
  if (auto profile = ControllerProfiles::GetProfileByID(profileName)) {
    Log::Info("Set default map: " + profile->HumanReadableName);
    ChangeKeys(profile->DefaultMapping);
  } else {
    Log::Info("RESET ALL INPUTS");
    ResetAllInputs(true);
  }
  UpdateUIControllerStrings();
}

// Changes keys only: the current profile and the stored preference stay as they were. A joystick
// without a profile leaves the keys alone as well.
void VKAInput::SetDefaultMappingForController(const std::string& joystickName) {
  if (auto profile = ControllerProfiles::GetProfileForJoystick(joystickName)) ChangeKeys(profile->DefaultMapping);
  UpdateUIControllerStrings();
}

void VKAInput::ChangeKeys(const std::map<std::string, std::string>& mappings) {
  InputMap& map = InputMap::Get();
  // Walks the fixed list, not the mapping, so entries for other actions are ignored. If the
  // mapping gives "Action" as "JoystickButton0", "Action" keeps its primary key, say "Space", and
  // gets that button as its secondary.
  for (const char* action : kRebindableActions) {
    auto it = mappings.find(action);
    if (it == mappings.end())
      Log::Warning(std::string("Controller mapping has no entry for ") + action + "; its secondary key is cleared");
    map.Rebind(action, map.GetText(action, 1), it == mappings.end() ? std::string("None") : it->second);
  }
}

void VKAInput::UpdateUIControllerStrings() {
  struct Token {
    const char* token;
    const char* action;
  };
  const Token tokens[] = {{BTN_ACTION_STRING, "Action"},
                          {BTN_MENUBACK_STRING, "MenuBack"},
                          {BTN_MENUACTION_STRING, "MenuAction"},
                          {BTN_MENUPAGELEFT_STRING, "MenuPageLeft"},
                          {BTN_MENUPAGERIGHT_STRING, "MenuPageRight"}};
  const InputMap& map = InputMap::Get();
  for (const Token& t : tokens) {
    // With a profile the token stands for the secondary binding, the controller's, even when a
    // keyboard key is bound. Without one the replacement is empty and the token disappears from
    // the text.
    const std::string text =
        currentProfile ? ControllerProfiles::GetUIImageForProfile(currentProfile.get(), map.GetText(t.action, 2), true)
                       : GetStringReplacementForUICode(t.action);
    StringManager::SetReplacement(t.token, text);
  }
  // Run once, after all the tokens have their new values.
  StringManager::ProcessStringReplacements();
}

std::string VKAInput::GetStringReplacementForUICode(const std::string& actionName) {
  if (!currentProfile) return "";
  return "[c][FFFFFF][" + GetAnyKeyBinding(actionName) + "][-][/c]";
}

std::string VKAInput::GetAnyKeyBinding(const std::string& actionName) {
  const InputMap& map = InputMap::Get();
  const std::string primary = map.GetText(actionName, 1);
  // "MenuBack" shows why the second lookup is needed: by default its primary is "None", so the
  // controller's control is the one reported.
  if (IsBound(primary)) return primary;
  const std::string secondary = map.GetText(actionName, 2);
  if (IsBound(secondary)) return secondary;
  return "UNBOUND";
}

std::string VKAInput::CurrentProfileID() { return currentProfile ? currentProfile->ID : ControllerProfiles::None; }

std::string VKAInput::CurrentProfileHumanReadableName() {
  return currentProfile ? currentProfile->HumanReadableName : ControllerProfiles::None;
}

void VKAInput::TestHotPlug() { joysticks = engine::Input::GetJoystickNames(); }

void VKAInput::TestForNewController() {
  Log::Info("Connected controller changed, configuring input...");
  joysticks = engine::Input::GetJoystickNames();
  (void)ControllerProfiles::GetPlayerJoystickName();
}

void VKAInput::GotoControllerMenu() {
  // The bindings are reset even if there turns out to be no options screen to open.
  ResetAllInputs(true);
  VantorManager* screens = VantorManager::InstanceOrNull();
  VantorScreen_Options* options = screens ? screens->screen_Options.Get() : nullptr;
  if (!options) return;
  options->EnableScreen();
  // Selecting the first input row's "btn_1" waits for the options screen's list of inputs.
  seam::NotBuilt("VantorScreen_Options.inputButtonList");
}

// The joystick index is ignored, so the name is the same for every controller: JoyBtn(2, 3) gives
// "JoystickButton3".
std::string VKAInput::JoyBtn(int /*joystickIdx*/, int btn) { return "JoystickButton" + std::to_string(btn); }

std::string VKAInput::JoyAxis(int joystickIdx, int axisNum, bool positiveAxis) {
  const char* sign = positiveAxis ? "+" : "-";
  // An index below 1 means no particular joystick: (0, 2, true) gives "Joy Axis 2+", while (2, 2,
  // false) gives "Joy2 Axis 2-".
  if (joystickIdx < 1) return "Joy Axis " + std::to_string(axisNum) + sign;
  return "Joy" + std::to_string(joystickIdx) + " Axis " + std::to_string(axisNum) + sign;
}

// Clears only this class's own state; the bindings in InputMap and the stored preferences are left
// as they are.
void VKAInput::ResetProcessState() {
  currentProfile.reset();
  axisCache.clear();
  joysticks.clear();
  altHorizAxis.reset();
  altVertAxis.reset();
}
