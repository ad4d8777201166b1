/*
 * Keeps two static tables of player-facing text: the raw one read from XML and a processed copy
 * with button tokens replaced. Lookups try the processed copy first and fall back to the raw one.
 * The working order is load, set the replacements, then process, since a replacement set later
 * shows only after the next processing. Loading and processing both end by telling the listeners.
 */
#include "core/StringManager.h"

#include <iterator>

#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/io/xml/XmlElement.h"

using engine::Log;

namespace {

// Indexed by the enum value, so the order must match SystemLanguage: English is 10 and sits at
// index 10.
constexpr const char* kLanguageNames[] = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown"};
// Catches a name added or dropped on one side only; two names swapped would still pass.
static_assert(std::size(kLanguageNames) == static_cast<size_t>(SystemLanguage::Unknown) + 1);

constexpr const char* kTokenMarker = "[BTN_";

// The search resumes behind the inserted text, so a replacement that contains its own token cannot
// loop for ever. An empty token would match at every position and never end, hence the early
// return.
void ReplaceAll(std::string& text, const std::string& token, const std::string& replacement) {
  if (token.empty()) return;
  size_t at = 0;
  while ((at = text.find(token, at)) != std::string::npos) {
    text.replace(at, token.size(), replacement);
    at += replacement.size();
  }
}

}  // namespace

const char* SystemLanguageName(SystemLanguage language) {
  // A negative value becomes a huge unsigned one, so the single range check below covers both
  // ends.
  const auto i = static_cast<size_t>(language);
  return i < std::size(kLanguageNames) ? kLanguageNames[i] : "Unknown";
}

void StringManager::LoadStrings(SystemLanguage language) {
  const std::string path = std::string("Localized/") + SystemLanguageName(language) + "/Strings";
  std::optional<std::string> text = engine::Resources::LoadText(path);
  if (!text) {
    Log::Warning("Could not find Strings file at Resources path " + path);
    // Returning here leaves the current language as it was too, and no listener is called.
    return;
  }
  LoadStringsFromText(*text, language, path);
}

void StringManager::LoadStringsFromText(const std::string& text, SystemLanguage language, const std::string& path) {
  // Set before parsing, so the language changes even when the text turns out to be unreadable.
  sCurrentLanguage = language;
  std::string error;
  std::optional<engine::XmlElement> root = engine::XmlElement::Parse(text, &error);
  // A table that cannot be read is an empty one, so lookups report their keys as missing rather than the
  // whole table as never loaded.
  if (!root) Log::Error("Strings file " + path + " is not readable XML (" + error + "); no strings loaded");
  const engine::XmlElement* resources = root ? root->FindFirst("resources") : nullptr;
  if (root && !resources) Log::Error("Strings file " + path + " has no <resources> element; no strings loaded");

  std::vector<const engine::XmlElement*> entries;
  if (resources) entries = resources->Children("string");
  Table table;
  table.reserve(entries.size());
  for (const engine::XmlElement* e : entries) {
    const std::string* name = e->Attribute("name");
    if (!name) {
      Log::Warning("Strings file " + path + ": a <string> without a name attribute is skipped");
      continue;
    }
    if (table.count(*name)) {
      Log::Error("Found the same string name twice: " + *name);
      continue;
    }
    // An element without text still gets an entry. Its key then counts as known, and GetString
    // answers none without logging an error.
    table.emplace(*name, e->hasText ? std::optional<std::string>(e->text) : std::nullopt);
  }
  const size_t count = table.size();
  // The new table is built apart and swapped in whole. From here on IsLoaded is true, even for an
  // empty table.
  sStringDict = std::move(table);
  Log::Info(" Strings loaded: " + std::to_string(count));
  FireOnLoadStrings();
}

std::optional<std::string> StringManager::GetString(const std::string& key, bool warnIfMissing) {
  if (!sStringDict) {
    Log::Warning("Strings not loaded, request for string with key:" + key);
    return std::nullopt;
  }
  // A processed entry that holds no text is returned as it is; only a key absent from the
  // processed table falls through to the raw one.
  if (auto it = sProcessedStringDict.find(key); it != sProcessedStringDict.end()) return it->second;
  if (auto it = sStringDict->find(key); it != sStringDict->end()) return it->second;
  if (warnIfMissing) Log::Error("Couldn't find string with key: " + key);
  return std::nullopt;
}

bool StringManager::IsLanguageSupported(SystemLanguage language) {
  if (language == SystemLanguage::English) return true;
  Log::Warning(std::string("Velkora does not currently support ") + SystemLanguageName(language) + " localization!");
  return false;
}

void StringManager::SetReplacement(const std::string& key, const std::string& val) {
  // An existing token is changed in place, which keeps its position in the replacement order.
  for (auto& [token, text] : sStringReplacementMap)
    if (token == key) {
      text = val;
      return;
    }
  sStringReplacementMap.emplace_back(key, val);
}

void StringManager::ProcessStringReplacements() {
  if (!sStringDict) {
    Log::Info("StringManager.ProcessStringPresplacements called before loading strings!");
    return;
  }
  // Rebuilt from the raw texts each time, because a processed text no longer holds its tokens:
  // after "[BTN_ACTION]" has become "A", only the raw text can still turn it into "X".
  sProcessedStringDict.clear();
  sProcessedStringDict.reserve(sStringDict->size());
  for (const auto& [key, raw] : *sStringDict) {
    std::optional<std::string> processed = raw;
    if (processed && processed->find(kTokenMarker) != std::string::npos)
      for (const auto& [token, replacement] : sStringReplacementMap)
        if (processed->find(token) != std::string::npos) ReplaceAll(*processed, token, replacement);
    sProcessedStringDict.emplace(key, std::move(processed));
  }
  FireOnLoadStrings();
}

int StringManager::AddOnLoadStrings(std::function<void()> callback) {
  // Ids only count up, and Unload does not reset them, so an old id cannot remove a newer
  // listener.
  const int id = sNextListenerId++;
  sOnLoadStrings.emplace_back(id, std::move(callback));
  return id;
}

void StringManager::RemoveOnLoadStrings(int id) {
  for (auto it = sOnLoadStrings.begin(); it != sOnLoadStrings.end(); ++it)
    if (it->first == id) {
      sOnLoadStrings.erase(it);
      return;
    }
}

void StringManager::FireOnLoadStrings() {
  // By id, so that listeners may add or remove listeners while being told: one removed meanwhile is not
  // called, one added meanwhile waits for the next change.
  std::vector<int> ids;
  ids.reserve(sOnLoadStrings.size());
  for (const auto& entry : sOnLoadStrings) ids.push_back(entry.first);
  for (int id : ids)
    for (const auto& [listenerId, fn] : sOnLoadStrings)
      if (listenerId == id) {
        std::function<void()> call = fn;  // the list may change under the call
        if (call) call();
        // Leaving the inner loop at once is required: the call may have changed the vector and
        // made the loop's iterators invalid.
        break;
      }
}

void StringManager::Unload() {
  sStringDict.reset();
  sProcessedStringDict.clear();
  sStringReplacementMap.clear();
  sCurrentLanguage = SystemLanguage::English;
  sOnLoadStrings.clear();
}
