/*
 * Keeps the spelling of the statistic kinds in one place and serves it two ways: as a single name
 * for a value, and as a name-to-number list for the reflection code.
 */
#include "progression/PlayerStatType.h"

namespace {
// The position in the list is the enum value, so a new name goes in at the same place as in
// PlayerStatType. The array bound rejects a surplus name but lets a missing one through as a null
// pointer.
constexpr const char* kNames[kPlayerStatTypeCount] = {
    "Undefined",
    "CoinsCollected",
    "Score",
    "RegionsCleared",
    "Collisions",
    "SunsetsReached",
    "RoundsPlayed",
    "Regions_NoCollisions",
    "SpeedBoosts_Collected",
    "JumpPowerupsUsed",
    "SecondsPlayed",
    "CoinsCollected_Region",
    "CoinsCollected_InAir",
    "SpeedBoostsCollected_Region",
    "SpeedBoostsCollected_InAir",
    "WarpsUsed",
    "DistanceTraveled",
    "DistanceTraveled_InAir",
    "Regions_NoTris",
    "Score_Region",
    "Score_NoAttachments",
    "MultiplierReached",
    "ShieldsUsed",
    "CloudsTouched",
    "BarrelRolls",
    "DoubleJumps",
    "RegionsCleared_TurnRight",
    "RegionsCleared_TurnLeft",
    "RegionsCleared_Apocalypse",
    "BarrelRolls_Region",
    "UserPortalsUsed",
};
}  // namespace

// A value outside the enum gives an empty text; a negative one turns into a huge size_t and fails
// the same test.
const char* PlayerStatTypeName(PlayerStatType type) {
  size_t i = static_cast<size_t>(type);
  return i < kPlayerStatTypeCount ? kNames[i] : "";
}

// The parameter only selects the overload; the list is built on the first call and shared
// afterwards.
const engine::EnumNames& ReflectEnumNames(PlayerStatType) {
  static const engine::EnumNames names = [] {
    engine::EnumNames n{"PlayerStatType", {}};
    for (size_t i = 0; i < kPlayerStatTypeCount; ++i) n.members.push_back({kNames[i], static_cast<int32_t>(i)});
    return n;
  }();
  return names;
}
