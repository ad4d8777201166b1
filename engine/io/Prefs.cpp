/*
 * Holds the process-wide map of preferences and moves it between memory and one JSON file. Each
 * lookup or change of a value reaches the map through Loaded, which runs Load on the first use
 * after start-up, Open or Reload. Load also records in two flags why a file could not be taken in,
 * and Save consults them before it replaces anything. Numbers are converted on the way in and out,
 * so the map itself holds nothing but text.
 */
#include "engine/io/Prefs.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"

namespace engine {
namespace {

using json = nlohmann::json;

// explicitPath is what Open asked for, path is what Load settled on. Save writes to path, so a
// load and the save after it concern the same file.
struct State {
  std::string explicitPath;
  std::string path;
  std::map<std::string, std::string> values;
  bool loaded = false;
  // The file on disk could not be loaded nor moved aside; writing would destroy it.
  bool unreadableInPlace = false;
  // The file is there but can't be read (permissions, a read error): it may hold the player's progress, so it
  // is never moved nor saved over.
  bool cantRead = false;
};

// Built on the first call, so the state is ready however early in the program a preference is
// asked for.
State& S() {
  static State s;
  return s;
}

std::string ResolvePath() {
  State& s = S();
  return s.explicitPath.empty() ? Application::persistentDataPath() + "/prefs.json" : s.explicitPath;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames the bad file out of the way, never over an earlier one kept aside in the same second.
bool KeepAside(const std::string& path, std::string& asidePath) {
  const std::string base = path + ".corrupt-" + TimeStamp();
  asidePath = base;
  // A taken name gets "-2", then "-3" and so on. The check matters because rename replaces an
  // existing file without complaint.
  for (int n = 2; FileExists(asidePath) || DirectoryExists(asidePath); ++n) asidePath = base + "-" + std::to_string(n);
  return std::rename(path.c_str(), asidePath.c_str()) == 0;
}

// Returns the reason the text is not a prefs file, or "" if it parsed into values.
std::string Parse(const std::string& text, std::map<std::string, std::string>& values) {
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return "not valid JSON";
  if (!doc.is_object()) return "not a JSON object";
  for (auto& [key, value] : doc.items()) {
    // One value of another type rejects the whole file: {"Level": 3} fails where {"Level": "3"}
    // passes. Entries read before it are already in values, so the caller must drop the map when a
    // reason comes back.
    if (!value.is_string()) return "the value of \"" + key + "\" is not a string";
    values[key] = value.get<std::string>();
  }
  return {};
}

void Load() {
  State& s = S();
  s.path = ResolvePath();
  s.values.clear();
  s.unreadableInPlace = false;
  s.cantRead = false;
  // Set before any of the returns below, so a missing or bad file is tried once and not again on
  // every lookup.
  s.loaded = true;
  const bool isFolder = DirectoryExists(s.path);
  if (!FileExists(s.path) && !isFolder) return;  // first start

  std::string reason;
  // Cleared so that a code left by some earlier call is not logged as the cause; if it is still 0
  // after the read, the log just says "read error".
  errno = 0;
  auto text = ReadFile(s.path);
  std::map<std::string, std::string> values;
  // A folder gives no text either, but it goes on to be moved aside. Only something that is not a
  // folder sets cantRead and stays put.
  if (!text && !isFolder) {
    const int err = errno;
    s.cantRead = true;
    Log::Error("Couldn't read the preferences file " + s.path + " (" + (err ? std::strerror(err) : "read error") +
               "); it is left as it is, this session starts with empty preferences and they are not saved");
    return;
  }
  if (!text) {
    reason = "a folder, not a file";
  } else {
    reason = Parse(*text, values);
  }
  if (reason.empty()) {
    s.values = std::move(values);
    return;
  }

  std::string aside;
  if (KeepAside(s.path, aside)) {
    Log::Error("Preferences file " + s.path + " is corrupt (" + reason + "); kept it as " + aside +
               " and starting with empty preferences");
  } else {
    s.unreadableInPlace = true;
    Log::Error("Preferences file " + s.path + " is corrupt (" + reason +
               ") and couldn't be moved aside; starting with empty preferences and not saving over it");
  }
}

State& Loaded() {
  if (!S().loaded) Load();
  return S();
}

// Both containers sort by key, so the file lists its keys in sorted order whatever order they were
// set in.
std::string Serialise(const std::map<std::string, std::string>& values) {
  json doc = json::object();
  for (const auto& [k, v] : values) doc[k] = v;
  try {
    return doc.dump(2);
  } catch (const json::type_error&) {
    // Only invalid UTF-8 makes dump throw. Name the culprits, then write them with the bad bytes replaced
    // rather than losing every other value.
    for (const auto& [k, v] : values) {
      // Key and value are dumped by themselves because the exception from the whole document does
      // not tell which pair caused it.
      try {
        (void)json(k).dump();
        (void)json(v).dump();
      } catch (const json::type_error&) {
        Log::Warning("Preference \"" + json(k).dump(-1, ' ', false, json::error_handler_t::replace) +
                     "\" is not valid UTF-8; invalid bytes were replaced when saving");
      }
    }
    return doc.dump(2, ' ', false, json::error_handler_t::replace);
  }
}

}  // namespace

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  const auto& values = Loaded().values;
  auto it = values.find(key);
  return it == values.end() ? defaultValue : it->second;
}

void Prefs::SetString(const std::string& key, const std::string& value) { Loaded().values[key] = value; }

int Prefs::GetInt(const std::string& key, int defaultValue) {
  const auto& values = Loaded().values;
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const std::string& text = it->second;
  int v = 0;
  // from_chars accepts no leading space or plus sign and stops at the first character that doesn't
  // fit, so end is checked as well as ec. "12abc" yields 12 with end at the 'a' and answers the
  // default, as do empty text and a number too large for int.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return defaultValue;
  return v;
}

void Prefs::SetInt(const std::string& key, int value) { SetString(key, std::to_string(value)); }

float Prefs::GetFloat(const std::string& key, float defaultValue) {
  const auto& values = Loaded().values;
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const std::string& text = it->second;
  float v = 0.0f;
  // from_chars ignores the locale, so "0.5" reads the same where the decimal sign is a comma.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return defaultValue;
  return v;
}

void Prefs::SetFloat(const std::string& key, float value) {
  // Shortest text that reads back to the same float.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  // For 0.1f the text is "0.1", not the longer digits of its exact binary value.
  SetString(key, std::string(buf, end));
}

bool Prefs::HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

void Prefs::DeleteKey(const std::string& key) { Loaded().values.erase(key); }

void Prefs::DeleteAll() { Loaded().values.clear(); }

bool Prefs::Save() {
  // Goes through Loaded so that a Save before any other use reads the file first and writes its
  // values back, not an empty map.
  State& s = Loaded();
  if (s.cantRead) {
    Log::Error("Not saving preferences: " + s.path + " couldn't be read at start-up and saving would replace it");
    return false;
  }
  if (s.unreadableInPlace) {
    std::string aside;
    if (!KeepAside(s.path, aside)) {
      Log::Error("Not saving preferences: the corrupt file " + s.path + " still couldn't be moved aside");
      return false;
    }
    Log::Error("Kept the corrupt preferences file as " + aside);
    // Without this the next Save would move aside the good file written below.
    s.unreadableInPlace = false;
  }
  return WriteFileAtomic(s.path, Serialise(s.values) + "\n");
}

void Prefs::Open(const std::string& path) {
  S().explicitPath = path;
  Reload();
}

// Nothing is read here. Clearing loaded makes the next use run Load, which also works out the path
// afresh.
void Prefs::Reload() {
  State& s = S();
  s.loaded = false;
  s.values.clear();
  s.unreadableInPlace = false;
  s.cantRead = false;
}

// Asking for the path does not trigger a load.
std::string Prefs::FilePath() { return S().loaded ? S().path : ResolvePath(); }

}  // namespace engine
