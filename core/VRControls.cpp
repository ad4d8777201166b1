/*
 * Cycles a mode through 0, 1 and 2 and writes each change to SaveGame under one key, which
 * LoadControlMode reads back.
 */
#include "core/VRControls.h"

#include "progression/SaveGame.h"

namespace {
constexpr const char* kModeKey = "VRControlMode";
}

bool VRControls::GetVRSteering(float& steering) {
  steering = 0;
  return false;
}

// The stored integer is cast without a range check, so 7 stays 7 here; ToggleControls then moves
// it to 0, and GetControlModeDesc gives an empty string.
void VRControls::LoadControlMode() { currentControlMode = static_cast<VRControlMode>(SaveGame::GetInt(kModeKey, 0)); }

void VRControls::ToggleControls() {
  const auto mode = static_cast<int32_t>(currentControlMode);
  // A stored mode outside the known ones starts over at Default.
  const int32_t next = (mode >= 0 && mode < 2) ? mode + 1 : 0;
  currentControlMode = static_cast<VRControlMode>(next);
  SaveGame::SetInt(kModeKey, next);
}

std::string VRControls::GetControlModeDesc() {
  switch (currentControlMode) {
    case VRControlMode::Default: return "Default";
    case VRControlMode::HeadTilt: return "Head tilt";
    case VRControlMode::HeadLook: return "Head look";
  }
  return "";
}
