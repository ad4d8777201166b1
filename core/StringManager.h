// The localised string table: every player-facing text that is not built into the program, looked up by
// key. The table is read once at start-up from "Localized/<Language>/Strings" (an XML list of <string
// name="key">text</string> entries under <resources>). Texts may hold button tokens such as "[BTN_ACTION]";
// the input layer sets what each token stands for and asks for the table to be processed again, after which
// lookups give the text with the tokens replaced.
//
//   StringManager::LoadStrings(SystemLanguage::English);
//   std::optional<std::string> play = StringManager::GetString("menu_play");   // none: caller shows nothing
//   int id = StringManager::AddOnLoadStrings([this] { Relabel(); });          // after loads and processing
//   StringManager::RemoveOnLoadStrings(id);                                    // before the listener goes
//
// Main thread only; all members are static.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The languages a table could be written in. Only English is shipped and loaded.
enum class SystemLanguage : int32_t {
  Afrikaans = 0,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,  // 10
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown,
};
static_assert(static_cast<int32_t>(SystemLanguage::English) == 10);

// The enumeration name ("English"), which is also the language's folder under Localized/.
const char* SystemLanguageName(SystemLanguage language);

class StringManager {
public:
  // Reads the table of a language from its resource. A missing resource is logged and keeps the table
  // loaded before; a key given twice keeps its first text. Fires the change event.
  static void LoadStrings(SystemLanguage language);
  // The same from a text already in hand (path names it in log lines).
  static void LoadStringsFromText(const std::string& text, SystemLanguage language, const std::string& path = "(text)");
  // The processed text for the key, else the raw text; none for a key without text, for a missing key (an
  // error when warnIfMissing), and, with a warning, while no table is loaded.
  static std::optional<std::string> GetString(const std::string& key, bool warnIfMissing = true);
  static bool IsLoaded() { return sStringDict.has_value(); }
  static SystemLanguage CurrentLanguage() { return sCurrentLanguage; }
  // True for English; any other language is logged as unsupported.
  static bool IsLanguageSupported(SystemLanguage language);

  // Sets what a token stands for (added at the end of the token list when new).
  static void SetReplacement(const std::string& key, const std::string& val);
  // Rebuilds the processed table from the raw one and the tokens, then fires the change event. Only texts
  // holding "[BTN_" are processed; a token nobody set stays as written.
  static void ProcessStringReplacements();

  // The change event: runs after every load and every processing. Answers an id for RemoveOnLoadStrings;
  // a listener that can go away removes itself first.
  static int AddOnLoadStrings(std::function<void()> callback);
  static void RemoveOnLoadStrings(int id);

  // Back to the state of a fresh process: no table, no tokens, no listeners. Tests use it.
  static void Unload();

private:
  using Table = std::unordered_map<std::string, std::optional<std::string>>;
  static void FireOnLoadStrings();

  // Null until a table has been loaded. A key whose element had no text maps to none.
  static inline std::optional<Table> sStringDict;
  static inline Table sProcessedStringDict;
  // Tokens in the order they were first set; processing replaces them in this order.
  static inline std::vector<std::pair<std::string, std::string>> sStringReplacementMap;
  static inline SystemLanguage sCurrentLanguage = SystemLanguage::English;
  static inline std::vector<std::pair<int, std::function<void()>>> sOnLoadStrings;
  static inline int sNextListenerId = 1;
};
