/*
 * Keeps preferences in one map shared by the whole process, each entry tagged with the type last
 * written. Setters replace the tag along with the value, and getters trust a value only when the
 * tag matches.
 */
#include "progression/XB1PlayerPrefs.h"

std::map<std::string, XB1PlayerPrefs::Entry>& XB1PlayerPrefs::Entries() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static std::map<std::string, Entry> entries;
  return entries;
}

void XB1PlayerPrefs::SetInt(const std::string& key, int value) {
  Entry& e = Entries()[key];
  e.type = sType::INT;
  e.sInt = value;
}

void XB1PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  // An existing entry is reused: after SetInt("a", 5) and SetString("a", "x"), GetInt("a", 1)
  // gives 1, because the tag now says STRING.
  Entry& e = Entries()[key];
  e.type = sType::STRING;
  e.sString = value;
}

void XB1PlayerPrefs::SetFloat(const std::string& key, float value) {
  Entry& e = Entries()[key];
  e.type = sType::FLOAT;
  e.sFloat = value;
}

int XB1PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  auto it = Entries().find(key);
  return it != Entries().end() && it->second.type == sType::INT ? it->second.sInt : defaultValue;
}

std::string XB1PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto it = Entries().find(key);
  return it != Entries().end() && it->second.type == sType::STRING ? it->second.sString : defaultValue;
}

float XB1PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  auto it = Entries().find(key);
  return it != Entries().end() && it->second.type == sType::FLOAT ? it->second.sFloat : defaultValue;
}

void XB1PlayerPrefs::DeleteKey(const std::string& key) { Entries().erase(key); }
void XB1PlayerPrefs::DeleteAll() { Entries().clear(); }
// True for an entry of any type, so a getter may still return its default for a key reported here.
bool XB1PlayerPrefs::HasKey(const std::string& key) { return Entries().count(key) != 0; }
