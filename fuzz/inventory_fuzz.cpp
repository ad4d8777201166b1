// Fuzz target for the inventory reader: whatever the bytes, reading never crashes, and what was read
// (all of it, or the entries before the damage) writes out and reads back to the same thing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/io/InventoryMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::InventoryMessage first;
  first.ParseFrom(bytes);

  const std::string written = first.Serialize();
  engine::InventoryMessage second;
  if (!second.ParseFrom(written)) std::abort();  // our own output must always read back
  if (!(second == first)) std::abort();
  if (second.Serialize() != written) std::abort();
  return 0;
}
