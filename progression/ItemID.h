// The unlockable items: pickup kinds, features, starting multipliers, abilities, ability slots, wing-decal
// areas and decals, a few that nothing tests (hints, social), and the entry that stands for a level's tri
// reward. The values are stored in designer data (level rows, world catalogue entries) and in the decal
// save keys, so they never change; new items go at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/reflect/Reflect.h"

enum class ItemID : int32_t {
  Undefined = 0,
  Pickup_SpeedBoost,
  Feature_Multiplier,
  Pickup_Jump,
  Ability_JumpMaster,
  Ability_Magnet,
  Item_ObjectiveSlot0,
  Item_AbilitySlot2,
  Item_AbilitySlot3,
  Feature_RelayShare,
  Ability_JumpMaster2,
  Pickup_Shield,
  Ability_ShieldMaster,
  Ability_ShieldMaster2,
  Ability_TurningJets,
  Ability_Battery,
  Ability_Battery2,
  Ability_Magnet2,
  Item_MaxLevel,
  Feature_UserWorldPortals,
  Feature_ApocalypseMode,
  Feature_BadgeArea1,
  Feature_BadgeArea2,
  Pickup_RegionWarp,
  StartingMultiplier1,
  StartingMultiplier2,
  StartingMultiplier3,
  StartingMultiplier4,
  StartingMultiplier5,
  Hint_1,
  Hint_2,
  Hint_3,
  Hint_4,
  Hint_5,
  Hint_6,
  Hint_7,
  Decal_1,
  Decal_2,
  Decal_3,
  Decal_4,
  Decal_5,
  Decal_6,
  Decal_7,
  Decal_8,
  Decal_9,
  Decal_10,
  Feature_LabyrinthMode,
  Hint_IOSControls,
  Social_1,
  Social_2,
  Social_3,
  Social_4,
  Level_tri_reward,
};

// The number of values, Undefined included (53).
constexpr size_t kItemIDCount = static_cast<size_t>(ItemID::Level_tri_reward) + 1;

// The value's name ("Pickup_SpeedBoost"), which is also the string-table key of the item's name; "" for a
// value outside the enumeration.
const char* ItemIDName(ItemID id);
// Designer tables name items by these names.
const engine::EnumNames& ReflectEnumNames(ItemID);
