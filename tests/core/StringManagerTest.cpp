/*
 * Checks the string table through its static interface: loading from XML text or a resource,
 * optional-valued lookups, token replacement, load listeners and the language check. Text goes
 * through two stages: a load fills a raw table, and ProcessStringReplacements turns it into the
 * processed texts that lookups then answer from. That state is static and outlives a case, so the
 * fixture unloads it on both sides of each one. Results are judged by the returned text and by the
 * captured log lines, since a lookup that fails returns no value whatever the cause.
 */
#include <gtest/gtest.h>

#include "core/StringManager.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/io/xml/XmlElement.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

class StringManagerTest : public ::testing::Test {
protected:
  void SetUp() override { StringManager::Unload(); }
  void TearDown() override { StringManager::Unload(); }
  // Wraps the entries in the XML declaration and root element, so callers pass only string
  // elements. No entries at all still counts as a load and fires the listeners.
  static void Load(const std::string& entries) {
    LogCapture quiet;
    StringManager::LoadStringsFromText(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>" + entries + "</resources>", SystemLanguage::English);
  }
};

TEST_F(StringManagerTest, Lookup_BeforeAnyTableIsNoneWithAWarning) {
  LogCapture cap;
  EXPECT_FALSE(StringManager::GetString("menu_play"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Strings not loaded, request for string with key:menu_play"));
  Load("<string name=\"menu_play\">Play</string>");
  EXPECT_EQ(StringManager::GetString("menu_play"), "Play");
}

TEST_F(StringManagerTest, Load_DuplicatesKeepTheFirstAndEmptyElementsHoldNoText) {
  LogCapture cap;
  StringManager::LoadStringsFromText(
      "<resources><string name=\"a\">first</string><string name=\"a\">second</string>"
      "<string name=\"empty\"></string><string name=\"A\">upper</string></resources>",
      SystemLanguage::English);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Found the same string name twice: a"));
  // Four elements less the duplicate "a" leaves 3: "a", "empty" and "A". The element without text
  // is counted.
  EXPECT_TRUE(cap.Contains(LogLevel::Info, " Strings loaded: 3"));
  EXPECT_EQ(StringManager::GetString("a"), "first");
  EXPECT_EQ(StringManager::GetString("A"), "upper") << "keys are case-sensitive";
  // The duplicate error from the load would otherwise be counted by the check for no errors below.
  cap.Clear();
  EXPECT_FALSE(StringManager::GetString("empty"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u) << "a key without text is not a missing key";
}

TEST_F(StringManagerTest, Lookup_MissingKeyIsAnErrorOnlyWhenAsked) {
  Load("<string name=\"a\">x</string>");
  // Starts after the load, whose own Info line would break the check for no lines at all.
  LogCapture cap;
  EXPECT_FALSE(StringManager::GetString("nope", false));
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_FALSE(StringManager::GetString("nope", true));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Couldn't find string with key: nope"));
}

TEST_F(StringManagerTest, Load_MissingResourceKeepsTheTableLoadedBefore) {
  Load("<string name=\"a\">kept</string>");
  LogCapture cap;
  StringManager::LoadStrings(SystemLanguage::French);
  EXPECT_TRUE(
      cap.Contains(LogLevel::Warning, "Could not find Strings file at Resources path Localized/French/Strings"));
  EXPECT_EQ(StringManager::GetString("a"), "kept");
}

TEST_F(StringManagerTest, Tokens_RawUntilProcessedThenReplacedEverywhere) {
  Load(
      "<string name=\"jump\">[BTN_ACTION] jumps, [BTN_ACTION] again</string>"
      "<string name=\"odd\">[BTN_NOBODY] stays</string>"
      "<string name=\"plain\">no token</string>");
  // Added after the first load, so that load is not counted.
  int fired = 0;
  StringManager::AddOnLoadStrings([&] { ++fired; });

  StringManager::SetReplacement("[BTN_ACTION]", "(A)");
  EXPECT_EQ(StringManager::GetString("jump"), "[BTN_ACTION] jumps, [BTN_ACTION] again");
  StringManager::ProcessStringReplacements();
  // Processing fires the same event as a load does, so listeners can fetch the new texts.
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(StringManager::GetString("jump"), "(A) jumps, (A) again");
  EXPECT_EQ(StringManager::GetString("odd"), "[BTN_NOBODY] stays");
  EXPECT_EQ(StringManager::GetString("plain"), "no token");

  // The first pass left "(A)" in the processed text, so the token can only be found again because
  // each pass starts from the raw table.
  StringManager::SetReplacement("[BTN_ACTION]", "");
  StringManager::ProcessStringReplacements();
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(StringManager::GetString("jump"), " jumps,  again");

  // A reload replaces the raw table; the old processed texts answer until the next processing.
  Load("<string name=\"jump\">[BTN_ACTION]!</string>");
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(StringManager::GetString("jump"), " jumps,  again");
  StringManager::ProcessStringReplacements();
  EXPECT_EQ(StringManager::GetString("jump"), "!");
}

TEST_F(StringManagerTest, Tokens_ProcessingBeforeLoadingOnlyLogs) {
  LogCapture cap;
  StringManager::ProcessStringReplacements();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "StringManager.ProcessStringPresplacements called before loading strings!"));
  EXPECT_FALSE(StringManager::IsLoaded());
}

TEST_F(StringManagerTest, Listeners_RemovedDuringTheEventAreNotCalled) {
  std::vector<std::string> calls;
  // Captured by reference because the first listener is made before the second one's id exists; a
  // copy would stay 0 and remove the wrong id.
  int second = 0;
  StringManager::AddOnLoadStrings([&] {
    calls.push_back("first");
    StringManager::RemoveOnLoadStrings(second);
  });
  second = StringManager::AddOnLoadStrings([&] { calls.push_back("second"); });
  Load("");
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST_F(StringManagerTest, Language_OnlyEnglishIsSupported) {
  EXPECT_TRUE(StringManager::IsLanguageSupported(SystemLanguage::English));
  LogCapture cap;
  EXPECT_FALSE(StringManager::IsLanguageSupported(SystemLanguage::German));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Velkora does not currently support German localization!"));
  EXPECT_STREQ(SystemLanguageName(SystemLanguage::English), "English");
}

// The shipped table: readable, no key twice, and every key the start-up and the launch screen look up.
TEST_F(StringManagerTest, ShippedEnglishTable_HoldsTheLaunchScreenKeys) {
  LogCapture cap;
  StringManager::LoadStrings(SystemLanguage::English);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
  for (const char* key : {"menu_play", "menu_ship", "menu_store", "menu_options", "promptHdr_SaveFileReset",
                          "promptMsg_SaveFileReset", "promptHdr_CheckUpdate", "promptMsg_Wait", "promptHdr_Update",
                          "promptMsg_Update", "promptHdr_Failed", "Gameplay_Hint_Jump"}) {
    std::optional<std::string> text = StringManager::GetString(key);
    // Stops the case at a missing key, since the next line dereferences the optional.
    ASSERT_TRUE(text) << key;
    EXPECT_FALSE(text->empty()) << key;
  }
}

}  // namespace
