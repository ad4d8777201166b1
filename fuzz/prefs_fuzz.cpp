// Fuzz target for the stored preferences: whatever the file holds, reading never crashes; what was read
// saves, reads back without being called corrupt, and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/io/File.h"
#include "engine/io/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  const std::string folder = fuzz::ScratchFolder("prefs");
  const std::string path = folder + "/prefs.json";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::Prefs::Open(path);
  engine::Prefs::GetString("savedControllerProfile");
  engine::Prefs::GetInt("Level", 1);
  engine::Prefs::GetFloat("option_MusicVolume", 1.0f);
  if (!engine::Prefs::Save()) fuzz::Fail("prefs", "what was read could not be saved");
  const std::optional<std::string> first = engine::ReadFile(path);
  if (!first) fuzz::Fail("prefs", "the saved file is not there");

  engine::LogCapture second;
  engine::Prefs::Reload();
  engine::Prefs::HasKey("Level");
  if (second.Count(engine::LogLevel::Error) || second.Count(engine::LogLevel::Warning))
    fuzz::Fail("prefs", "our own preferences file reads back with complaints", *first);
  if (!engine::Prefs::Save()) fuzz::Fail("prefs", "what was read back could not be saved");
  const std::optional<std::string> again = engine::ReadFile(path);
  if (!again || *again != *first) fuzz::Fail("prefs", "saving what was read gives other bytes", *first);
  engine::Prefs::Open("");
  return 0;
}
