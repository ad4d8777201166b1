/*
 * Gives every item value its name, both for single lookups and for the reflection tables that
 * designer data is read with. Both answers come from one array indexed by the numeric value, so
 * its order must follow the enumeration exactly.
 */
#include "progression/ItemID.h"

namespace {
constexpr const char* kNames[kItemIDCount] = {
    "Undefined",
    "Pickup_SpeedBoost",
    "Feature_Multiplier",
    "Pickup_Jump",
    "Ability_JumpMaster",
    "Ability_Magnet",
    "Item_ObjectiveSlot0",
    "Item_AbilitySlot2",
    "Item_AbilitySlot3",
    "Feature_RelayShare",
    "Ability_JumpMaster2",
    "Pickup_Shield",
    "Ability_ShieldMaster",
    "Ability_ShieldMaster2",
    "Ability_TurningJets",
    "Ability_Battery",
    "Ability_Battery2",
    "Ability_Magnet2",
    "Item_MaxLevel",
    "Feature_UserWorldPortals",
    "Feature_ApocalypseMode",
    "Feature_BadgeArea1",
    "Feature_BadgeArea2",
    "Pickup_RegionWarp",
    "StartingMultiplier1",
    "StartingMultiplier2",
    "StartingMultiplier3",
    "StartingMultiplier4",
    "StartingMultiplier5",
    "Hint_1",
    "Hint_2",
    "Hint_3",
    "Hint_4",
    "Hint_5",
    "Hint_6",
    "Hint_7",
    "Decal_1",
    "Decal_2",
    "Decal_3",
    "Decal_4",
    "Decal_5",
    "Decal_6",
    "Decal_7",
    "Decal_8",
    "Decal_9",
    "Decal_10",
    "Feature_LabyrinthMode",
    "Hint_IOSControls",
    "Social_1",
    "Social_2",
    "Social_3",
    "Social_4",
    "Level_tri_reward",
};
// A change in the number of items stops the build here, a prompt to extend the names as well.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 53);
}  // namespace

const char* ItemIDName(ItemID id) {
  // A negative value wraps to a huge size_t, so the one comparison below also rejects -1.
  const auto i = static_cast<size_t>(id);
  return i < kItemIDCount ? kNames[i] : "";
}

// The argument only selects the overload by its type; its value is ignored.
const engine::EnumNames& ReflectEnumNames(ItemID) {
  static const engine::EnumNames names = [] {
    engine::EnumNames n{"ItemID", {}};
    for (size_t i = 0; i < kItemIDCount; ++i) n.members.push_back({kNames[i], static_cast<int32_t>(i)});
    return n;
  }();
  return names;
}
