// Fuzz target for the save document, in both the text form the local save keeps and the byte form of cloud
// blobs: whatever the bytes, reading never crashes; what reads becomes the store's map, writes out, reads
// back with the same entries and writes the same document again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "progression/SaveGame.h"

namespace {
void RoundTrip(const std::optional<SaveGame::KeyList>& list) {
  if (!list) return;
  SaveDataPtr map = SaveGame::KeyListToDictionary(list);
  if (!map) fuzz::Fail("save", "a document that reads gives no map");
  const std::string text = SaveGame::ConvertKeysToText(*map);
  std::string error;
  std::optional<SaveGame::KeyList> back = SaveGame::ParseLoadedText(text, &error);
  if (!back) fuzz::Fail("save", "our own document does not read back", error + "\n" + text);
  if (back->size() != map->size()) fuzz::Fail("save", "entries were lost or added on the way", text);
  SaveDataPtr again = SaveGame::KeyListToDictionary(back);
  const std::string text2 = SaveGame::ConvertKeysToText(*again);
  if (text2 != text) fuzz::Fail("save", "writing what was read gives another document", text + "\n----\n" + text2);
  if (SaveGame::ConvertKeysToBytes(*again) != text2) fuzz::Fail("save", "the byte form differs from the text form");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  RoundTrip(SaveGame::ParseLoadedText(input));
  RoundTrip(SaveGame::ParseLoadedBytes(input));
  return 0;
}
