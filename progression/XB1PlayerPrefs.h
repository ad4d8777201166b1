// A preferences store held in memory only, prepared for a console platform that keeps its own. Nothing in
// the game uses it; Save does nothing.
#pragma once

#include <map>
#include <string>

class XB1PlayerPrefs {
public:
  enum class sType { INT = 0, STRING = 1, FLOAT = 2 };
  struct Entry {
    sType type = sType::INT;
    int sInt = 0;
    std::string sString;
    float sFloat = 0.0f;
  };

  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static void SetFloat(const std::string& key, float value);
  // The default when the key is missing or holds another type.
  static int GetInt(const std::string& key, int defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static bool HasKey(const std::string& key);
  static void Save() {}

private:
  static std::map<std::string, Entry>& Entries();
};
