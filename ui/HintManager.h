// The in-run hints: short texts in the HUD's centre message that teach the controls. The craft asks for one
// by type; the manager picks the text and hands it to the craft's message queue, which drops it while a
// more important message shows.
//
//   HintManager::TryHint(HintType::Steer);
//
// The end-of-run hints (the objectives and abilities highlights) belong to the end-of-run screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/scene/Component.h"

enum class HintType : int32_t { Steer = 0, Jump = 1, AvoidClouds = 2 };

class HintManager : public engine::Component {
  ENGINE_COMPONENT(HintManager)
  HintManager() = default;
  HintManager(const HintManager&) = default;

  // Shows the hint on the current game's craft for 3 seconds at priority 0; nothing for an unknown type or
  // a missing string.
  static void TryHint(HintType type);
  // The hint's text, or none.
  static std::optional<std::string> HintText(HintType type);
  // "Steer", "Jump", "AvoidClouds": the names the craft asks by; none for any other.
  static std::optional<HintType> FromName(const std::string& name);
};
