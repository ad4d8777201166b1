// Fuzz target for the game-services account file: whatever the file holds, opening the account never
// crashes; what was kept writes out, reads back without being called damaged, and writes the same account.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/io/File.h"
#include "engine/services/LocalGameServices.h"

namespace {
// A fixed day, so the daily boards prune alike on every run.
int64_t Clock() { return int64_t{1767225600000}; }

// Opens the account in folder and writes it out (a change and its undoing make it write).
std::optional<std::string> OpenAndWrite(const std::string& folder) {
  engine::LocalGameServices account(folder, Clock);
  account.SignIn([](const engine::ServiceResult&) {});
  account.Poll();
  account.SetStat("fuzz.roundtrip", int32_t{1});
  account.SetStat("fuzz.roundtrip", int32_t{2});
  if (!account.Save()) return std::nullopt;
  return engine::ReadFile(account.filePath());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  const std::string folder = fuzz::ScratchFolder("account");
  const std::string path = folder + "/" + engine::LocalGameServices::kFileName;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::optional<std::string> first = OpenAndWrite(folder);
  if (!first) fuzz::Fail("account", "the account could not be written");

  engine::LogCapture second;
  const std::optional<std::string> again = OpenAndWrite(folder);
  if (second.Count(engine::LogLevel::Error) || second.Count(engine::LogLevel::Warning))
    fuzz::Fail("account", "our own account file reads back with complaints", *first);
  // Statistics are read back in name order, so only the content is compared, not the order of keys.
  if (!again || nlohmann::json::parse(*again, nullptr, false) != nlohmann::json::parse(*first, nullptr, false))
    fuzz::Fail("account", "writing what was read gives another account", *first + "\n----\n" + again.value_or(""));
  return 0;
}
