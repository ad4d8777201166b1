// The kinds of statistic. Their names are also the save keys of the lifetime totals, so they are spelled
// exactly as stored.
#pragma once

#include <cstddef>

#include "engine/reflect/Reflect.h"

enum class PlayerStatType {
  Undefined = 0,
  CoinsCollected,
  Score,
  RegionsCleared,
  Collisions,
  SunsetsReached,
  RoundsPlayed,
  Regions_NoCollisions,
  SpeedBoosts_Collected,
  JumpPowerupsUsed,
  SecondsPlayed,
  CoinsCollected_Region,
  CoinsCollected_InAir,
  SpeedBoostsCollected_Region,
  SpeedBoostsCollected_InAir,
  WarpsUsed,
  DistanceTraveled,
  DistanceTraveled_InAir,
  Regions_NoTris,
  Score_Region,
  Score_NoAttachments,
  MultiplierReached,
  ShieldsUsed,
  CloudsTouched,
  BarrelRolls,
  DoubleJumps,
  RegionsCleared_TurnRight,
  RegionsCleared_TurnLeft,
  RegionsCleared_Apocalypse,
  BarrelRolls_Region,
  UserPortalsUsed,
};

// The number of values, Undefined included (31).
constexpr size_t kPlayerStatTypeCount = static_cast<size_t>(PlayerStatType::UserPortalsUsed) + 1;

const char* PlayerStatTypeName(PlayerStatType type);
// Designer tables name statistic kinds by these names.
const engine::EnumNames& ReflectEnumNames(PlayerStatType);
