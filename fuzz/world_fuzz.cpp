// Fuzz target for the world file reader and writer: whatever the bytes, reading never crashes; a world that
// reads writes out, reads back, and settles. An absent list is written as nothing and read back empty (the
// one change a trip through a file may make), so the bytes settle one save later: the second and third
// writes must be the same.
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
  std::unique_ptr<WorldSaveData> third = WorldSaveLoad::ParseXMLFromStream(again);
  if (!third) fuzz::Fail("world", "our own world file does not read back the second time", again);
  std::string settled;
  WorldSaveLoad::WriteXMLToStream(*third, settled);
  if (settled != again) fuzz::Fail("world", "writing what was read gives other bytes", again + "\n----\n" + settled);
  return 0;
}
