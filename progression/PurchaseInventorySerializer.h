// The encoder and decoder of the inventory file's one record. The record is the engine's inventory message
// (engine/io/InventoryMessage.h), whose bytes follow the protocol-buffers layout the file has always had.
//
// The serialiser knows one record type and gives it the key 0; a request for any other key is ignored, as
// a generated serialiser for one message would do.
//
//   PurchaseInventory record;
//   std::string bytes = PurchaseInventorySerializer::Serialize(record);
//   std::string why;
//   PurchaseInventorySerializer::Deserialize(bytes, PurchaseInventorySerializer::kPurchaseInventoryKey, record, &why);
#pragma once

#include <string>
#include <string_view>

#include "engine/io/InventoryMessage.h"

// What "Inventory.bin" holds: string and integer values by key, in the order they were added.
using PurchaseInventory = engine::InventoryMessage;

class PurchaseInventorySerializer {
public:
  static constexpr int kPurchaseInventoryKey = 0;

  static std::string Serialize(const PurchaseInventory& record) { return record.Serialize(); }
  // Reads bytes into record. On damaged bytes it answers false, with what went wrong and where in *error,
  // and record keeps every entry read before the damage. A key other than kPurchaseInventoryKey reads
  // nothing and leaves record as it was.
  static bool Deserialize(std::string_view bytes, int key, PurchaseInventory& record, std::string* error = nullptr);
};
