/*
 * Turns a JSON document into the shared list of controller profiles and answers lookups on it.
 * Text from a resource or from the caller goes through one parser, which drops unusable entries
 * and replaces the list only once at least one profile has been accepted. Lookups walk that list
 * in order, by keyword score or by exact ID, and hand out shared pointers, so a profile already
 * held survives a later reload. Until a load succeeds the list is empty: name lookups give null or
 * "None", and the option lists hold "None" alone.
 */
#include "core/ControllerProfiles.h"

#include <algorithm>
#include <cctype>

#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/io/Json.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"

using engine::Log;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Reads one string-to-string object; entries of another type are logged and skipped.
std::map<std::string, std::string> ReadTextMap(const nlohmann::json& parent, const char* key,
                                               const std::string& where) {
  std::map<std::string, std::string> out;
  auto it = parent.find(key);
  // A missing key is not an error: the map is optional and simply comes back empty, without a log
  // line.
  if (it == parent.end()) return out;
  if (!it->is_object()) {
    Log::Warning(where + ": \"" + key + "\" is not an object; ignored");
    return out;
  }
  for (auto e = it->begin(); e != it->end(); ++e) {
    if (e.value().is_string()) {
      out[e.key()] = e.value().get<std::string>();
    } else {
      Log::Warning(where + ": \"" + key + "\" entry \"" + e.key() + "\" is not a text; ignored");
    }
  }
  return out;
}

// Only a non-empty ID is required. Everything else may be missing, and a bad entry inside a map
// costs just that entry, not the profile.
std::optional<ControllerProfile> ReadProfile(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) {
    Log::Warning(where + " is not an object; skipped");
    return std::nullopt;
  }
  ControllerProfile p;
  if (!engine::JsonRead(j, "ID", p.ID) || p.ID.empty()) {
    Log::Warning(where + " has no \"ID\"; skipped");
    return std::nullopt;
  }
  if (!engine::JsonRead(j, "HumanReadableName", p.HumanReadableName)) p.HumanReadableName = p.ID;
  // A profile without keywords is kept. It can never be matched by controller name, but it can
  // still be found by its ID.
  if (auto k = j.find("Keywords"); k != j.end() && k->is_array()) {
    for (const auto& word : *k)
      if (word.is_string()) p.Keywords.push_back(word.get<std::string>());
  }
  for (const auto& [name, text] : ReadTextMap(j, "ButtonMappings", where + " (" + p.ID + ")")) {
    // Button names become key codes here, so a misspelt name shows up in the log at load time.
    // Axis names and default mappings stay text and are not checked.
    std::optional<engine::KeyCode> code = engine::KeyCodeFromName(name);
    if (!code) {
      Log::Warning(where + " (" + p.ID + "): \"" + name + "\" is not a key code; its button text is ignored");
      continue;
    }
    p.ButtonMappings[*code] = text;
  }
  p.AxisMappings = ReadTextMap(j, "AxisMappings", where + " (" + p.ID + ")");
  p.DefaultMapping = ReadTextMap(j, "DefaultMapping", where + " (" + p.ID + ")");
  return p;
}

}  // namespace

bool ControllerProfiles::LoadProfiles(const std::string& resource) {
  std::optional<std::string> text = engine::Resources::LoadText(resource);
  if (!text) {
    Log::Warning("No controller profiles at Resources path " + resource + "; controllers get keyboard defaults only");
    return false;
  }
  return LoadProfilesFromText(*text, resource);
}

bool ControllerProfiles::LoadProfilesFromText(const std::string& text, const std::string& label) {
  std::string error;
  std::optional<nlohmann::json> doc = engine::ParseJson(text, &error);
  if (!doc) {
    Log::Error("Controller profiles " + label + " are not JSON: " + error);
    return false;
  }
  // list points into doc, or is null when an object has no "profiles" member, so doc must stay
  // alive until the loop below is done.
  const nlohmann::json* list = &*doc;
  if (doc->is_object()) {
    auto it = doc->find("profiles");
    list = it == doc->end() ? nullptr : &*it;
  }
  if (!list || !list->is_array()) {
    Log::Error("Controller profiles " + label + " hold no list of profiles");
    return false;
  }
  // Profiles are gathered aside and moved into the registry at the end, so an early return leaves
  // the old registry untouched.
  std::vector<std::shared_ptr<const ControllerProfile>> loaded;
  for (size_t i = 0; i < list->size(); ++i) {
    std::optional<ControllerProfile> p = ReadProfile((*list)[i], label + " profile " + std::to_string(i));
    if (!p) continue;
    // The first profile with an ID wins. IDs are compared exactly, so two that differ only in case
    // both stay.
    if (std::any_of(loaded.begin(), loaded.end(), [&](const auto& q) { return q->ID == p->ID; })) {
      Log::Warning("Controller profiles " + label + ": a second profile \"" + p->ID + "\" is skipped");
      continue;
    }
    loaded.push_back(std::make_shared<const ControllerProfile>(std::move(*p)));
  }
  if (loaded.empty()) {
    Log::Error("Controller profiles " + label + " hold no usable profile");
    return false;
  }
  Profiles = std::move(loaded);
  return true;
}

std::string ControllerProfiles::GetPlayerJoystickName() {
  std::vector<std::string> names = engine::Input::GetJoystickNames();
  return names.empty() ? std::string(None) : names.back();
}

// Each keyword counts once, however often it occurs. For the name "Pro Pad", a profile with the
// keyword "pad" scores 1 and one with "pro" and "pad" scores 2 and is chosen.
std::shared_ptr<const ControllerProfile> ControllerProfiles::GetProfileForJoystick(const std::string& joystickName) {
  const std::string name = Lower(joystickName);
  std::shared_ptr<const ControllerProfile> best;
  int bestCount = 0;
  for (const auto& p : Profiles) {
    int count = 0;
    for (const std::string& k : p->Keywords)
      if (name.find(Lower(k)) != std::string::npos) ++count;
    // The strict comparison keeps the earlier profile on a tie and, as bestCount starts at 0,
    // rejects a profile with no match.
    if (count > bestCount) {
      best = p;
      bestCount = count;
    }
  }
  return best;
}

std::string ControllerProfiles::GetProfileIDForJoystick(const std::string& joystickName) {
  auto p = GetProfileForJoystick(joystickName);
  return p ? p->ID : std::string(None);
}

std::shared_ptr<const ControllerProfile> ControllerProfiles::GetProfileByID(const std::string& profileID) {
  for (const auto& p : Profiles)
    if (p->ID == profileID) return p;
  return nullptr;
}

const std::map<std::string, std::string>& ControllerProfiles::GetDefaultMappingForProfile(
    const ControllerProfile& profile) {
  // Returns a reference into the profile, so the caller must keep the profile alive while using
  // the map.
  return profile.DefaultMapping;
}

std::string ControllerProfiles::GetUIImageForProfile(const ControllerProfile* profile, const std::string& input,
                                                     bool warnIfMissing) {
  if (!profile) return input;
  std::string text = input;
  // The input is tried as a key-code name first. A key code without a button text does not go on
  // to the axis table; it keeps its own name as the text. With "JoystickButton0" mapped to "A",
  // the result is "[c][FFFFFF]A[-][/c]".
  if (std::optional<engine::KeyCode> code = engine::KeyCodeFromName(input)) {
    if (auto it = profile->ButtonMappings.find(*code); it != profile->ButtonMappings.end()) {
      text = it->second;
    } else if (warnIfMissing && input != None) {
      Log::Warning("Profile for " + profile->HumanReadableName + " does not contain a mapping for keycode " +
                   std::string(engine::KeyCodeName(*code)));
    }
  } else if (auto it = profile->AxisMappings.find(input); it != profile->AxisMappings.end()) {
    text = it->second;
  } else if (warnIfMissing && input != None) {
    Log::Warning("Profile for " + profile->HumanReadableName + " does not contain a mapping for axis " + input);
  }
  return "[c][FFFFFF]" + text + "[-][/c]";
}

std::vector<std::string> ControllerProfiles::GetAllProfileIDs() {
  std::vector<std::string> out{None};
  for (const auto& p : Profiles) out.push_back(p->ID);
  return out;
}

std::vector<std::string> ControllerProfiles::GetAllProfileHumanReadableNames() {
  // Built in the same order as GetAllProfileIDs, so one index refers to the same profile in both
  // lists while the registry is unchanged.
  std::vector<std::string> out{None};
  for (const auto& p : Profiles) out.push_back(p->HumanReadableName);
  return out;
}

// Key codes without "Joystick" in their name are passed over, so this forbids no keyboard key. The
// length test comes before the look at index 8, which keeps that access within the name.
void ControllerProfiles::RestrictToGenericJoystickButtons() {
  engine::InputMap& map = engine::InputMap::Get();
  for (engine::KeyCode k : engine::AllKeyCodes()) {
    std::string_view name = engine::KeyCodeName(k);
    // "JoystickButton3" has its 'B' at index 8; "Joystick2Button3" has the controller number there.
    if (name.find("Joystick") != std::string_view::npos && name.size() > 8 && name[8] != 'B') map.ForbidKey(k);
  }
}
