// The stored preferences: string values by key, kept in one JSON file ("prefs.json" in the persistent data
// folder unless Open names another), read on first use and replaced atomically by Save. Changes live in memory
// until Save; nothing is written behind the caller's back.
//
//   engine::Prefs::SetString("savedControllerProfile", id);
//   engine::Prefs::Save();
//   int level = engine::Prefs::GetInt("Level", 1);
//
// Ints and floats are stored as their text, so GetInt of a value that is not a whole int answers the default,
// as a lookup of the wrong type would. A file that cannot be parsed, or a folder in its place, is renamed to
// "<file>.corrupt-<YYYYMMDD-HHMMSS>" with an error line, and the game carries on with empty preferences; it is
// never overwritten. A file that is there but cannot be read (permissions) may still hold the player's
// progress: it stays where it is, with an error line, and Save refuses to replace it. Main thread only.
#pragma once

#include <string>

namespace engine {

class Prefs {
public:
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes every value to the file; false (logged) if it could not be written, and the old file stays.
  static bool Save();

  // Uses the file at path from now on ("" for the default in the persistent data folder). Unsaved changes
  // are dropped; the file is read on next use.
  static void Open(const std::string& path = "");
  // Drops unsaved changes and reads the file again on next use, as a restart would.
  static void Reload();
  // The file in use, or the one that will be read on next use.
  static std::string FilePath();
};

}  // namespace engine
