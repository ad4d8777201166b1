// Fuzz target for the string table: whatever the text, loading it never crashes, and the table answers
// lookups and button-token processing afterwards. The table has no writer, so there is no round trip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/StringManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  StringManager::Unload();
  StringManager::LoadStringsFromText(input, SystemLanguage::English, "fuzz");
  StringManager::SetReplacement("[BTN_Action]", "Space");
  StringManager::ProcessStringReplacements();
  for (const char* key : {"menu_play", "promptHdr_SaveFileReset", "", "[BTN_Action]"}) StringManager::GetString(key);
  StringManager::Unload();
  return 0;
}
