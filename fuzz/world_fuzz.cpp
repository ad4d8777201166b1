// Fuzz target for the world file reader and writer: whatever the bytes, reading never crashes; a world that
// reads writes out, reads back, and settles: the second write gives the bytes of the first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "world/WorldSaveLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<WorldSaveData> first = WorldSaveLoad::ParseXMLFromStream(input);
  if (!first) return 0;
  std::string written;
  WorldSaveLoad::WriteXMLToStream(*first, written);
  std::unique_ptr<WorldSaveData> second = WorldSaveLoad::ParseXMLFromStream(written);
  if (!second) fuzz::Fail("world", "our own world file does not read back", written);
  std::string again;
  WorldSaveLoad::WriteXMLToStream(*second, again);
  if (again != written) fuzz::Fail("world", "writing what was read gives other bytes", written + "\n----\n" + again);
  return 0;
}
