// Controller profiles: one per family of game controllers. A profile names the words that identify a
// controller by its name, the text shown for each of its buttons and axes, and the controller input bound
// by default to each named action as its secondary key. ControllerProfiles is the registry: it matches a
// connected controller to a profile, lists the profiles for the options screen and turns a bound input into
// the label text of a button token.
//
//   ControllerProfiles::LoadProfiles();                     // data/ControllerProfiles/Profiles.json
//   auto profile = ControllerProfiles::GetProfileForJoystick(ControllerProfiles::GetPlayerJoystickName());
//   std::string label = ControllerProfiles::GetUIImageForProfile(profile.get(), "JoystickButton0", true);
//
// Every pad reaches the game in SDL's standard game-controller layout, so the shipped file holds one profile
// for that layout. Main thread only; all members are static.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"

struct ControllerProfile {
  // Stored as the preferred profile ("savedControllerProfile").
  std::string ID;
  // Shown in the options screen and in log lines.
  std::string HumanReadableName;
  // Looked for, case-insensitively, in a controller's name.
  std::vector<std::string> Keywords;
  // Display text per controller button.
  std::map<engine::KeyCode, std::string> ButtonMappings;
  // Display text per controller axis input ("Joy Axis 1-").
  std::map<std::string, std::string> AxisMappings;
  // Action name to the controller input that becomes the action's secondary key.
  std::map<std::string, std::string> DefaultMapping;
};

class ControllerProfiles {
public:
  static constexpr const char* None = "None";
  static constexpr const char* kProfilesResource = "ControllerProfiles/Profiles";

  // The registry, in match order (ties go to the earlier profile).
  static inline std::vector<std::shared_ptr<const ControllerProfile>> Profiles;

  // Replaces the registry with the profiles of a resource (a JSON array of profiles, or an object holding
  // one under "profiles"). Bad entries are logged and skipped; false when the resource is missing or holds
  // no usable profile, and the registry is then left as it was.
  static bool LoadProfiles(const std::string& resource = kProfilesResource);
  // The same from a text already in hand.
  static bool LoadProfilesFromText(const std::string& text, const std::string& label);

  // The name of the last connected controller in the engine's list, or "None".
  static std::string GetPlayerJoystickName();
  // The profile with most keywords in the name (lower-cased substrings); the earlier one on a tie; null
  // when no keyword of any profile occurs.
  static std::shared_ptr<const ControllerProfile> GetProfileForJoystick(const std::string& joystickName);
  static std::string GetProfileIDForJoystick(const std::string& joystickName);
  // The first profile whose ID equals profileID exactly, or null.
  static std::shared_ptr<const ControllerProfile> GetProfileByID(const std::string& profileID);
  static const std::map<std::string, std::string>& GetDefaultMappingForProfile(const ControllerProfile& profile);
  // The profile's text for a key-code name or an axis input, wrapped in white-text markup that ignores the
  // label's tint; the input itself when the profile has no text for it (with a warning when asked, never
  // for "None"); the input unchanged, without markup, when there is no profile.
  static std::string GetUIImageForProfile(const ControllerProfile* profile, const std::string& input,
                                          bool warnIfMissing);
  // "None" first, then every profile in registry order.
  static std::vector<std::string> GetAllProfileIDs();
  static std::vector<std::string> GetAllProfileHumanReadableNames();
  // Forbids binding the buttons of one numbered controller ("Joystick2Button3"): bindings name the buttons
  // of any controller ("JoystickButton3"), so a pad works whichever number it was given.
  static void RestrictToGenericJoystickButtons();
};
