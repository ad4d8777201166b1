/*
 * Checks the record key before handing the bytes to the record's own parser, which reports damage
 * through the same error text.
 */
#include "progression/PurchaseInventorySerializer.h"

bool PurchaseInventorySerializer::Deserialize(std::string_view bytes, int key, PurchaseInventory& record,
                                              std::string* error) {
  if (key != kPurchaseInventoryKey) {
    if (error) *error = "no record type has the key " + std::to_string(key);
    return false;
  }
  return record.ParseFrom(bytes, error);
}
