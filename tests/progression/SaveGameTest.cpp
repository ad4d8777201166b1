/*
 * Exercises the static SaveGame store through its public calls: typed reads and writes, the key
 * registry, loading with its version check, saving and the debug reset. The store is shared by the
 * whole process, so the fixture calls Init before each test, and a test that needs known contents
 * passes a small map to Load, which makes that map the current data. Results are read back as
 * stored values with their exact type, as log lines taken by a LogCapture in scope, and as Prefs
 * entries. Tests driven by a case table run all rows in one body, so shared state has to be set up
 * again in each pass.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "ProgressionFixture.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/scene/Messages.h"
#include "progression/OstrelAnalytics.h"
#include "progression/SaveGame.h"
#include "progression/SaveKeys.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using progression_test::MapOf;
using progression_test::ProgressionTest;

namespace {

class SaveStore : public ProgressionTest {
protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    // Takes what Init logs. It ends with SetUp, so captures made in a test body start without
    // those lines.
    LogCapture quiet;
    SaveGame::Init();
  }
  // Looks at the raw entry, past the typed getters with their defaults and conversions. Null means
  // the key is absent, while a key stored as none gives a valid pointer to a monostate, so test
  // the pointer before following it unless the key must exist. Look the key up again after a Load,
  // since that swaps the whole map.
  static const SaveValue* Stored(const std::string& key) { return SaveGame::saveData()->Find(key); }
};

// Counts the SettingsLoaded messages that reach the game controller's object.
class SettingsListener : public engine::Component {
  ENGINE_COMPONENT(SettingsListener)
  void SettingsLoaded() { ++count; }
  // Never set back to zero, so a test compares it with its own running total.
  int count = 0;
};
// Runs during static initialisation, before any test, and ties the message name to the method. The
// returned true only gives the constant something to be initialised with.
const bool kListenerRegistered = [] {
  engine::Messages::Register<SettingsListener>("SettingsLoaded", &SettingsListener::SettingsLoaded);
  return true;
}();

}  // namespace

// --- Typed reads -----------------------------------------------------------------------------------------------

TEST_F(SaveStore, TypedReadsGiveDefaultsAndCatchWrongTypes) {
  enum class Read { Int, Long, String };
  struct Case {
    const char* what;
    // False leaves the key out of the map, which is a different case from a key stored as none.
    bool present;
    SaveValue stored;
    Read read;
    SaveValue expected;  // none: the read answers none (GetString only)
    const char* error;   // the error line expected, or null
  };
  const std::monostate none;
  // The reads below ask with the defaults 7, 9 and "d", so those values in the expected column
  // mean that the default came back. On a wrong type GetInt and GetString also answer the caller's
  // default, but GetLong answers -1 instead of 9. GetLong alone accepts text, and only if the
  // whole text is a number: "-42" gives -42, "12ab" gives -1 and an error.
  const Case cases[] = {
      {"GetInt, absent key", false, none, Read::Int, int32_t{7}, nullptr},
      {"GetInt, stored none", true, none, Read::Int, int32_t{7}, nullptr},
      {"GetInt, stored Int", true, int32_t{5}, Read::Int, int32_t{5}, nullptr},
      {"GetInt, stored Long", true, int64_t{5}, Read::Int, int32_t{7},
       "Error: Wrong type in GetInt() for key k Actual Type: Long"},
      {"GetLong, absent key", false, none, Read::Long, int64_t{9}, nullptr},
      {"GetLong, stored none", true, none, Read::Long, int64_t{9}, nullptr},
      {"GetLong, stored Long beyond 32 bits", true, int64_t{5000000000}, Read::Long, int64_t{5000000000}, nullptr},
      {"GetLong, stored Int", true, int32_t{5}, Read::Long, int64_t{-1},
       "Error: Wrong type in GetLong() for key k Actual Type: Int"},
      {"GetLong, stored digits", true, std::string("123456789012"), Read::Long, int64_t{123456789012}, nullptr},
      {"GetLong, stored negative digits", true, std::string("-42"), Read::Long, int64_t{-42}, nullptr},
      {"GetLong, stored letters", true, std::string("abc"), Read::Long, int64_t{-1},
       "Error: Wrong type in GetLong() for key k Actual Type: String"},
      {"GetLong, stored digits and letters", true, std::string("12ab"), Read::Long, int64_t{-1}, "Actual Type: String"},
      {"GetLong, stored Float", true, 2.5f, Read::Long, int64_t{-1}, "Actual Type: Float"},
      {"GetString, absent key", false, none, Read::String, std::string("d"), nullptr},
      {"GetString, stored none", true, none, Read::String, none, nullptr},
      {"GetString, stored empty text", true, std::string(), Read::String, std::string(), nullptr},
      {"GetString, stored Int", true, int32_t{3}, Read::String, std::string("d"),
       "Error: Wrong type in GetString() for key k Actual Type: Int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new empty map in each pass, so that "k" from the row before cannot answer an absent-key
    // row.
    SaveGame::Load(MapOf({}));
    // Written straight to the map, because the setters would choose the stored type themselves.
    if (c.present) SaveGame::saveData()->Set("k", c.stored);
    // Opened after Load and Set, so the error count below covers the read alone.
    LogCapture cap;
    SaveValue got;
    switch (c.read) {
      case Read::Int: got = SaveGame::GetInt("k", 7); break;
      case Read::Long: got = SaveGame::GetLong("k", 9); break;
      case Read::String: {
        // A nullopt leaves got at its initial none, which is how the stored-none row differs from
        // both the default "d" and the empty text.
        std::optional<std::string> s = SaveGame::GetString("k", "d");
        if (s) got = *s;
        break;
      }
    }
    // Variants are equal only if they hold the same alternative, so an int32_t 5 does not pass for
    // an int64_t 5.
    EXPECT_EQ(got, c.expected);
    if (c.error) {
      EXPECT_TRUE(cap.Contains(LogLevel::Error, c.error));
    } else {
      EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
  }
}

TEST_F(SaveStore, SettersStoreTheirOwnTypeAndNewKeysGoLast) {
  SaveGame::Load(MapOf({{"first", int32_t{1}}}));
  SaveGame::SetInt("i", 3);
  SaveGame::SetLong("l", 3);
  SaveGame::SetFloat("f", 0.5f);
  SaveGame::SetString("s", "text");
  SaveGame::SetString("n", std::nullopt);
  SaveGame::SetInt("first", 2);  // an existing key keeps its place
  std::vector<std::string> order;
  // The map iterates in the order of insertion, which makes the position of each key testable.
  for (const auto& [k, v] : *SaveGame::saveData()) order.push_back(k);
  // Load stamps "gameversion"; an absent version text reads as the current one and is not added.
  const std::vector<std::string> expected = {"first", "gameversion", "i", "l", "f", "s", "n"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(*Stored("i"), SaveValue(int32_t{3}));
  EXPECT_EQ(*Stored("l"), SaveValue(int64_t{3}));
  EXPECT_NE(*Stored("i"), *Stored("l")) << "a 32-bit 3 and a 64-bit 3 are different values";
  EXPECT_EQ(*Stored("f"), SaveValue(0.5f));
  // Setting nullopt keeps the key with a none value instead of removing it. GetString therefore
  // answers nullopt below, not the default "d" that an absent key would give.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*Stored("n")));
  EXPECT_EQ(SaveGame::GetString("n", "d"), std::nullopt);
  EXPECT_EQ(SaveGame::GetInt("first", 0), 2);
}

TEST_F(SaveStore, SerializeItemWritesReadsAndHonoursForcedDefaults) {
  SaveGame::Load(MapOf({{"level", int32_t{6}}, {"total", int64_t{900}}}));
  int32_t level = 0;
  int64_t total = 0;
  // The third argument is the direction: false reads the store into the variable, true writes the
  // variable to the store. The type of the variable decides whether an Int or a Long is meant.
  EXPECT_TRUE(SaveGame::SerializeItem(level, "level", false, 1));
  EXPECT_TRUE(SaveGame::SerializeItem(total, "total", false, 0));
  EXPECT_EQ(level, 6);
  EXPECT_EQ(total, 900);

  // While this is set, a read ignores the store and takes the fourth argument: level goes from 6
  // to 1 and total from 900 to 5, although both keys are still stored.
  SaveGame::forceLoadDefaults = true;
  SaveGame::SerializeItem(level, "level", false, 1);
  SaveGame::SerializeItem(total, "total", false, 5);
  // The flag is static and would otherwise turn later reads, in this test and in others, into
  // defaults.
  SaveGame::forceLoadDefaults = false;
  EXPECT_EQ(level, 1);
  EXPECT_EQ(total, 5);

  level = 11;
  // 2 to the power of 40 does not fit in 32 bits, so a write that narrowed the value would show.
  total = int64_t{1} << 40;
  SaveGame::SerializeItem(level, "level", true, 1);
  SaveGame::SerializeItem(total, "total", true, 0);
  EXPECT_EQ(*Stored("level"), SaveValue(int32_t{11}));
  EXPECT_EQ(*Stored("total"), SaveValue(int64_t{1} << 40));
}

// --- Registry ---------------------------------------------------------------------------------------------------

TEST_F(SaveStore, InitRegistersTheStoreKeysThenTheProgressKeysOnce) {
  // A reference to the registry itself, so the size check after the second Init sees any key added
  // by it.
  const auto& keys = SaveGame::ReadOnlySaveKeys();
  // 20 of the store, then 5 progress keys, 3 per slot and one per statistic kind.
  ASSERT_EQ(keys.size(), 20u + 5u + 9u + 30u);
  EXPECT_EQ(keys[0].key, "death_tip_index");
  EXPECT_EQ(keys[1].key, "gameversion");
  EXPECT_EQ(keys[2].defaultVal, SaveValue(std::string("1.06")));
  EXPECT_EQ(keys[19].key, "TVOSCurrentControlMode");
  EXPECT_EQ(keys[20].key, "Stats.Level");
  // The slot keys start at 20 + 5 = 25 and come in threes: ability, objective, progress. Slot 0
  // takes 25 to 27 and slot 2 ends at 33, so the statistics run from 34 to 63.
  EXPECT_EQ(keys[25].key, "ability_slot_0");
  EXPECT_EQ(keys[26].key, "objective_slot_0");
  EXPECT_EQ(keys[27].key, "objective_progress_0");
  EXPECT_EQ(keys[27].type, SaveKeyType::Long);
  EXPECT_EQ(keys[34].key, "CoinsCollected");
  EXPECT_EQ(keys.back().key, "UserPortalsUsed");

  LogCapture cap;
  SaveGame::Init();
  EXPECT_EQ(keys.size(), 64u) << "a second Init changes nothing";
  EXPECT_EQ(cap.Lines().size(), 0u);

  // Makes Init register from the start again, which its count line proves. The reference keys is
  // not read after this.
  SaveGame::ResetProcessState();
  LogCapture first;
  SaveGame::Init();
  EXPECT_TRUE(first.Contains(LogLevel::Info, "Init save count: 64"));
}

TEST_F(SaveStore, RegisteredAndUnregisteredKeys) {
  // What ResetKeys and the fresh save of a first start hold for a few keys of each kind.
  struct Case {
    const char* key;
    // A key that is not registered is gone after ResetKeys, even if the loaded save held it.
    bool survivesReset;
    SaveValue afterReset;
  };
  const Case cases[] = {
      {"opt_music_volume", true, int32_t{100}},
      {"TVOSCurrentControlMode", true, int32_t{1}},
      {"death_tip_index", true, int32_t{0}},  // no stored default: its type's empty value
      {"gameversion", true, int32_t{8}},
      {"gameversionstring", true, std::string("1.06")},
      {"BasicHighscore", true, int64_t{0}},
      {"Stats.Level", true, int32_t{1}},
      {"leftDecal", true, int32_t{-1}},
      {"objective_progress_2", true, int64_t{0}},
      {"acceptedTerms", false, {}},
      {"Quality", false, {}},
      {"HasPlayed_SomeUserWorld", false, {}},
  };
  // The registered keys get values unlike their defaults, so the reset is visible: the music
  // volume goes from 40 to 100 and the highscore from 1200 to 0.
  SaveGame::Load(MapOf({{"opt_music_volume", int32_t{40}},
                        {"acceptedTerms", int32_t{1}},
                        {"Quality", int32_t{2}},
                        {"HasPlayed_SomeUserWorld", int32_t{1}},
                        {"BasicHighscore", int64_t{1200}}}));
  SaveGame::ResetKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const SaveValue* v = Stored(c.key);
    ASSERT_EQ(v != nullptr, c.survivesReset);
    if (v) {
      EXPECT_EQ(*v, c.afterReset);
    }
  }
  // Equal sizes together with the pairwise match below mean exactly one entry for each registered
  // key.
  EXPECT_EQ(SaveGame::saveData()->size(), SaveGame::ReadOnlySaveKeys().size());
  size_t i = 0;
  for (const auto& [key, value] : *SaveGame::saveData())
    EXPECT_EQ(key, SaveGame::ReadOnlySaveKeys()[i++].key) << "registry order";

  const SaveGame::KeyList fresh = SaveGame::GetFreshSaveData();
  ASSERT_EQ(fresh.size(), 64u);
  EXPECT_EQ(fresh[0], (SaveGame::SaveKeyValue{"death_tip_index", int32_t{0}}));
  EXPECT_EQ(fresh[8], (SaveGame::SaveKeyValue{"BasicHighscore", int64_t{0}}));
}

TEST_F(SaveStore, FreshSaveDataReportsTheFirstStart) {
  engine::AnalyticsSink& sink = OstrelAnalytics::Sink();
  // Writes out events still pending from earlier, so they end up in the text taken before the call
  // and not in the part examined below.
  sink.Flush();
  const std::string before = engine::testing::GetFile(sink.filePath());
  SaveGame::GetFreshSaveData();
  ASSERT_TRUE(sink.Flush());
  const std::string after = engine::testing::GetFile(sink.filePath());
  ASSERT_GT(after.size(), before.size());
  // The sink appends, so the text past the old length is what this call reported.
  const std::string line = after.substr(before.size());
  EXPECT_NE(line.find("\"event\":\"Start_Game\""), std::string::npos) << line;
  // The segment may come out as either A or B, so both are accepted.
  EXPECT_TRUE(line.find("\"Segment\":\"A\"") != std::string::npos ||
              line.find("\"Segment\":\"B\"") != std::string::npos)
      << line;
  SaveGame::FreshSaveList();
  sink.Flush();
  EXPECT_EQ(engine::testing::GetFile(sink.filePath()), after) << "the plain list reports nothing";
}

// --- Load and the version reset -------------------------------------------------------------------------------------

TEST_F(SaveStore, LoadChecksTheSaveVersion) {
  struct Case {
    const char* what;
    bool hasVersion;
    SaveValue version;
    // Any stored number other than 8 forces the reset, a newer 9 just like an older 7. A version
    // that is absent or none does not count as a mismatch.
    bool reset;
  };
  const Case cases[] = {
      {"no gameversion", false, {}, false},
      {"version 8", true, int32_t{8}, false},
      {"version 7", true, int32_t{7}, true},
      {"version 9", true, int32_t{9}, true},
      {"version stored as none", true, std::monostate{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag is static, so a true left by the version 7 row would otherwise carry over into the
    // rows after it.
    SaveGame::saveVersionWasReset = false;
    Prefs::DeleteAll();
    Prefs::SetString("savedControllerProfile", "sdl-standard");
    Prefs::SetString("XmlSerializedGameData", "<old/>");
    // Returns the preference key under which the text was put, which is needed to find it again
    // after Load.
    const std::string aside = SaveGame::KeepUnreadableSaveText("<damaged");

    auto map = MapOf({{"BasicHighscore", int64_t{4200}}, {"Quality", int32_t{1}}});
    if (c.hasVersion) map->Set("gameversion", c.version);
    SaveGame::Load(map);

    // Compares pointers, not contents. Load stamps its version into the caller's own map, with no
    // copy in between.
    EXPECT_EQ(SaveGame::saveData(), map) << "the map itself is adopted";
    EXPECT_EQ(SaveGame::saveVersionWasReset, c.reset);
    // The reset clears the preferences only. The values of the map just loaded stay, as the
    // highscore of 4200 shows below.
    EXPECT_EQ(Prefs::HasKey("savedControllerProfile"), !c.reset);
    EXPECT_EQ(Prefs::HasKey("XmlSerializedGameData"), !c.reset);
    EXPECT_EQ(Prefs::GetString(aside), "<damaged") << "a save kept aside is never wiped";
    EXPECT_EQ(SaveGame::GetLong("BasicHighscore", 0), 4200) << "the adopted values stay readable";
    EXPECT_EQ(SaveGame::GetInt("Quality", 0), 1);
    EXPECT_EQ(*Stored("gameversion"), SaveValue(int32_t{8}));
    Prefs::DeleteAll();
  }
}

TEST_F(SaveStore, LoadStampsTheVersionTextAndTellsTheGame) {
  auto* listener = mGameObject->AddComponent<SettingsListener>();
  struct Case {
    const char* what;
    bool present;
    SaveValue stored;
    // Load overwrites the text with "1.06" wherever the key exists, even if it holds none, but
    // does not create the key.
    bool presentAfter;
  };
  const Case cases[] = {
      {"absent: reads as the current text, nothing added", false, {}, false},
      {"older text", true, std::string("1.05"), true},
      {"current text", true, std::string("1.06"), true},
      {"none", true, std::monostate{}, true},
  };
  int loads = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto map = MapOf({});
    if (c.present) map->Set("gameversionstring", c.stored);
    SaveGame::Load(map);
    ++loads;
    ASSERT_EQ(Stored("gameversionstring") != nullptr, c.presentAfter);
    if (c.presentAfter) {
      EXPECT_EQ(*Stored("gameversionstring"), SaveValue(std::string("1.06")));
    }
    // One message for each Load, whatever the stored text was. The listener adds up over all rows,
    // hence the running total.
    EXPECT_EQ(listener->count, loads);
  }
}

TEST_F(SaveStore, LoadOfNothingKeepsTheStore) {
  SaveGame::Load(MapOf({{"ShipIndex", int32_t{2}}}));
  // Shares ownership of the current map, so the comparison after the failed Load shows that the
  // store was not replaced by an equal one.
  const SaveDataPtr before = SaveGame::saveData();
  LogCapture cap;
  SaveGame::Load(nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "SaveGame.Load passed null keyValues!"));
  EXPECT_EQ(SaveGame::saveData(), before);
  EXPECT_EQ(SaveGame::GetInt("ShipIndex", 0), 2);
}

TEST_F(SaveStore, SaveWithoutAPlatformWritesNothing) {
  auto server = std::make_shared<CurrentServerInfo>();
  // Save copies this day code into DailyScoreDateCode before it gives up on the missing platform,
  // so 20000 is in memory although nothing reaches Prefs.
  server->dateCode = 20000;
  mGame->serverInfo = server;
  LogCapture cap;
  SaveGame::Save(false, true, false);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Couldn't save because platform isn't initialized!."));
  EXPECT_EQ(SaveGame::GetLong("DailyScoreDateCode", 0), 20000) << "the day is stamped on every save";
  EXPECT_FALSE(Prefs::HasKey("XmlSerializedGameData"));
}

TEST_F(SaveStore, DebugResetAllWipesThePreferencesDurablyAndResetsProgress) {
  mGame->mStats = std::make_shared<PlayerCurrentStats>();
  Prefs::SetString("savedControllerProfile", "sdl-standard");
  // Puts the key into the file first. The Reload after the reset then reads the file again, and a
  // deletion made only in memory would bring the key back.
  ASSERT_TRUE(Prefs::Save());
  // The four keys cover three outcomes: Stats.Level falls from 9 to its default of 1, Quality and
  // acceptedTerms are carried over, and TrailIndex disappears. ResetKeys alone would drop Quality
  // and acceptedTerms too.
  SaveGame::Load(MapOf({{"Stats.Level", int32_t{9}},
                        {"Quality", int32_t{2}},
                        {"acceptedTerms", int32_t{1}},
                        {"TrailIndex", int32_t{3}}}));
  LogCapture quiet;
  SaveGame::DebugResetAll();
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("savedControllerProfile")) << "the deletion reached the file";
  EXPECT_EQ(SaveGame::GetInt("Stats.Level", 0), 1);
  EXPECT_EQ(mGame->mStats->Level, 1);
  EXPECT_EQ(SaveGame::GetInt("Quality", 0), 2) << "kept across a progress reset";
  EXPECT_EQ(SaveGame::GetInt("acceptedTerms", 0), 1);
  EXPECT_EQ(Stored("TrailIndex"), nullptr);
}
