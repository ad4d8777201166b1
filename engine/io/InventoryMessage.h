// The purchase inventory record as it is stored in "Inventory.bin": string and integer values by key, in
// the order they were added. Encoded with protocol buffers (engine/io/Inventory.proto):
//
//   top level      1: string entry (repeated)   2: integer entry (repeated)
//   string entry   1: key (text)                2: value (text)
//   integer entry  1: key (text)                2: value (int32 varint)
//
// Empty texts and zero values are left out, as proto3 does; a negative value takes ten bytes.
//
//   engine::InventoryMessage inv;
//   inv.intValues.Set("TriCount", 150);
//   std::string bytes = inv.Serialize();
//   engine::InventoryMessage back;
//   std::string why;
//   if (!back.ParseFrom(bytes, &why)) engine::Log::Warning(why);  // back still holds what was read
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/OrderedMap.h"

namespace engine {

class InventoryMessage {
public:
  OrderedMap<std::string> stringValues;
  OrderedMap<int32_t> intValues;

  // Every string entry, then every integer entry, each in map order. Top-level fields this program does
  // not know are never written back.
  std::string Serialize() const;

  // Replaces this message's entries with those of an encoded message (a later entry with a key seen before
  // replaces the value in place). Top-level fields may come in any order and interleaved; unknown fields
  // are skipped. On damaged input it answers false with a description in *error (naming the byte), and
  // keeps every entry read before the damage.
  bool ParseFrom(std::string_view bytes, std::string* error = nullptr);

  // The whole message, or nothing if any of it is damaged.
  static std::optional<InventoryMessage> Parse(std::string_view bytes);

  bool operator==(const InventoryMessage& o) const {
    return stringValues == o.stringValues && intValues == o.intValues;
  }
};

}  // namespace engine
