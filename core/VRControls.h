// The VR steering mode, kept in the player's progress ("VRControlMode"), and the VR device names. Nothing in
// this build supplies VR steering or a VR device; the switch exists so the HUD's controls button and the
// options have something to show.
#pragma once

#include <cstdint>
#include <string>

class VRControls {
public:
  enum class VRControlMode : int32_t { Default = 0, HeadTilt = 1, HeadLook = 2 };

  static inline VRControlMode currentControlMode = VRControlMode::Default;
  // Head tilt and head turn limits in degrees; nothing reads them yet.
  static constexpr float HEAD_TILT_MAX_DEG = 10;
  static constexpr float HEAD_TURN_MAX_DEG = 15;

  // No VR steering is supplied: steering 0, false.
  static bool GetVRSteering(float& steering);
  static void LoadControlMode();
  // Default, HeadTilt, HeadLook, Default...; stored in the progress store (saved with its next save).
  static void ToggleControls();
  // "Default", "Head tilt", "Head look"; empty for a stored mode outside 0..2.
  static std::string GetControlModeDesc();
};

namespace VRDeviceNames {
inline constexpr const char* None = "None";
inline constexpr const char* Unknown = "Unknown";
inline constexpr const char* Oculus = "Oculus";
inline constexpr const char* OpenVR = "OpenVR";
inline constexpr const char* PlayStationVR = "PlayStationVR";
}  // namespace VRDeviceNames
