// The store catalogue: the ships and trails that can be bought with tris. Designer data in
// data/Store/Items.json, read once at start-up into GameState::mItemLibrary; the store screens show it and
// the inventory (PurchaseInventorySave) records what was bought, by type and index.
//
//   std::shared_ptr<const PurchasableItemLibrary> items = PurchasableItemLibrary::Load();
//   for (const auto& item : items->m_Items) ... item.m_Name, item.m_Cost ...
//   const auto* ship = items->Find(PurchasableItemLibrary::ItemType::SHIP, 2);
//
// The file is {"items": [ {"m_Name": ..., "m_Description": ..., "m_Cost": 150, "m_Type": "SHIP",
// "m_Index": 1, "m_Icon": ..., "m_DisplayTemplate": ...}, ... ]}; an entry may carry a "why" text for the
// designer, which the game ignores. A bad entry (a field of the wrong type or an unknown one, no name, a
// negative price or index, an unknown type, a type and index already listed) is skipped with an error
// naming the file, the entry and the fault; the rest of the catalogue loads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"

class PurchasableItemLibrary {
public:
  static constexpr const char* kCatalogueResource = "Store/Items";

  enum class ItemType : int32_t { SHIP = 0, TRAILS = 1, DECAL = 2 };

  struct ItemDefinition {
    static constexpr const char* kReflectName = "ItemDefinition";
    std::string m_Name;
    std::string m_Description;
    // The price in tris.
    int32_t m_Cost = 0;
    ItemType m_Type = ItemType::SHIP;
    // The sprite of the item in the UI atlas; empty until the store screens draw icons.
    std::string m_Icon;
    // The scene template that shows the item in the store; empty: the ship's or trail's own template.
    std::string m_DisplayTemplate;
    // The ship or trail index in the ownership keys and the templates.
    int32_t m_Index = 0;
    void Reflect(engine::FieldVisitor& v);
  };

  std::vector<ItemDefinition> m_Items;

  // The catalogue of a resource. Never null: a missing or unreadable file logs an error and gives an empty
  // catalogue, so the store opens empty rather than taking the game down.
  static std::shared_ptr<PurchasableItemLibrary> Load(const std::string& resource = kCatalogueResource);
  static std::shared_ptr<PurchasableItemLibrary> LoadFromText(const std::string& text, const std::string& label);

  // The first entry of that type and index, or null.
  const ItemDefinition* Find(ItemType type, int32_t index) const;
};

const engine::EnumNames& ReflectEnumNames(PurchasableItemLibrary::ItemType);
