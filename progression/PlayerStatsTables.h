// The designer tables of the progression: level rows, objectives, items and abilities. They are data in
// data/Progression/ (one JSON file per table, loaded through the reflected fields below); what a player has
// earned lives in the save keys, never here.
//
//   {"mLevelDefs": [{"mUnlocks": ["Pickup_SpeedBoost"], "requiredXP": 2, "triReward": 100}, ...]}
//   {"mAllObjectives": [{"mType": "CoinsCollected", "mIsCounterValue": true, "mValue": 25, "mXPReward": 1}]}
//   {"mItemDefs": [{"mItemID": "Pickup_SpeedBoost", "mItemTexture": "..."}]}
//   {"mAbilityDefs": [{"SpriteName": "ability_magnet", "Item": "Ability_Magnet", "ReplaceItem": "Undefined"}]}
//
// Items and statistic kinds are written by name. A bad entry is logged with its file and index and made
// harmless; it never stops the game. A top-level "notes" list is the designers' own and is not read. Objectives and abilities are known by their index (save keys hold
// it), so a bad one is kept in place, never dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "progression/ItemID.h"
#include "progression/PlayerStatType.h"

// One row of the level table. Row r is the step to level r + 2: the experience it takes from level r + 1,
// the items it grants and the tris the level-up screen pays.
class PlayerLevelDefinition {
public:
  static constexpr const char* kReflectName = "PlayerLevelDefinition";
  std::vector<ItemID> mUnlocks;
  int32_t requiredXP = 3;
  int32_t triReward = 200;
  void Reflect(engine::FieldVisitor& v);
};

// One objective: reach mValue of a statistic kind, in one run or (a counter) over any number of runs since
// the objective was assigned.
class PlayerObjective {
public:
  static constexpr const char* kReflectName = "PlayerObjective";
  PlayerStatType mType = PlayerStatType::Undefined;
  bool mIsCounterValue = false;
  int32_t mValue = 0;
  // Also steers the choice: slot 0 favours a reward of 1, slot 1 of 2, slot 2 of 3.
  int32_t mXPReward = 100;
  void Reflect(engine::FieldVisitor& v);
};

// An item that can be unlocked or shown. Its name and description are the string-table entries keyed by
// the item's name and by that name followed by "_desc".
class ItemUnlock {
public:
  static constexpr const char* kReflectName = "ItemUnlock";
  ItemID mItemID = ItemID::Undefined;
  // The picture the level-up screen shows for the item (a texture resource).
  std::string mItemTexture;
  std::string mItemName() const;
  std::string mItemDesc() const;
  void Reflect(engine::FieldVisitor& v);
};

// An ability that can go into an ability slot; ReplaceItem names the ability it upgrades.
class PlayerAbility {
public:
  static constexpr const char* kReflectName = "PlayerAbility";
  std::string SpriteName;
  ItemID Item = ItemID::Undefined;
  ItemID ReplaceItem = ItemID::Undefined;
  // "player_" followed by the item's name, and the same followed by "_desc", in the string table.
  std::string Name() const;
  std::string Description() const;
  void Reflect(engine::FieldVisitor& v);
};

// The four tables as loaded, with the checks that make bad entries harmless.
class PlayerStatsTables {
public:
  std::vector<PlayerLevelDefinition> mLevelDefs;
  std::vector<PlayerObjective> mAllObjectives;
  std::vector<ItemUnlock> mItemDefs;
  std::vector<PlayerAbility> mAbilityDefs;

  // The number of level rows the game expects: levels 2 to 24.
  static constexpr size_t kLevelRows = 23;

  // Where each table came from, for messages ("Progression/Levels"); empty for a table never loaded.
  std::string mLevelsFile, mObjectivesFile, mItemsFile, mAbilitiesFile;

  // Reads the tables that the text holds (any of "mLevelDefs", "mAllObjectives", "mItemDefs",
  // "mAbilityDefs"); `label` names the file in every message. Answers the number of problems logged.
  int LoadFromText(const std::string& text, const std::string& label);
  // The same from a data resource ("Progression/Levels"); a missing or unreadable file is one problem.
  int LoadResource(const std::string& resource);
  // Checks what the reader cannot: rows, targets, rewards and items that make no sense together. Every
  // problem is logged as an error naming the file and the entry, and the entry is made harmless. Answers
  // the number of problems.
  int Validate();
};
