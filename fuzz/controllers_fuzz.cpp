// Fuzz target for controller profiles: whatever the text, loading never crashes, and every profile that
// was kept answers matching and label lookups. Profiles have no writer, so there is no round trip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/ControllerProfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  ControllerProfiles::Profiles.clear();
  if (!ControllerProfiles::LoadProfilesFromText(input, "fuzz")) {
    if (!ControllerProfiles::Profiles.empty()) fuzz::Fail("controllers", "a refused text left profiles behind");
    return 0;
  }
  if (ControllerProfiles::Profiles.empty()) fuzz::Fail("controllers", "a text that loads holds no profile");
  for (const auto& p : ControllerProfiles::Profiles) {
    if (!p || p->ID.empty()) fuzz::Fail("controllers", "a kept profile has no ID");
    if (ControllerProfiles::GetProfileByID(p->ID) == nullptr) fuzz::Fail("controllers", "a kept profile is not found");
    for (const std::string& k : p->Keywords) ControllerProfiles::GetProfileForJoystick("Pad " + k);
    for (const auto& [action, input] : ControllerProfiles::GetDefaultMappingForProfile(*p))
      ControllerProfiles::GetUIImageForProfile(p.get(), input, true);
    ControllerProfiles::GetUIImageForProfile(p.get(), "JoystickButton0", true);
  }
  ControllerProfiles::GetAllProfileIDs();
  ControllerProfiles::GetAllProfileHumanReadableNames();
  ControllerProfiles::Profiles.clear();
  return 0;
}
