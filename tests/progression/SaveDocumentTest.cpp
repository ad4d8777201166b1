/*
 * Pins down the save document from both ends: the exact XML text SaveGame writes for a map of
 * typed values, and what it accepts or refuses when reading such text back. Reading runs in two
 * steps, ParseLoadedBytes turning bytes into an ordered key list and KeyListToDictionary turning
 * that list into a map. The later tests cover merging a local and a remote map, where registered
 * keys follow their own rules and some pairs of keys must stay together. The tests share a fixture
 * that initialises SaveGame on a reset state, and they work on maps and strings in memory. Log
 * lines are checked as part of the behaviour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ProgressionFixture.h"
#include "engine/io/Log.h"
#include "progression/SaveGame.h"

using engine::LogCapture;
using engine::LogLevel;
using progression_test::MapOf;
using progression_test::ProgressionTest;

namespace {

// The declaration says utf-16 even though the byte form is UTF-8; the text is compared exactly, so
// the mismatch has to stay. It ends in ">" and a newline, two characters that the empty-document
// check cuts off again.
constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<ArrayOfSaveKeyValue xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

class SaveDocument : public ProgressionTest {
protected:
  // The base set-up must come first: it sets the data folder, opens the preferences and resets the
  // store, and Init then starts from that state. The capture ends with this method, so each test
  // opens its own.
  void SetUp() override {
    ProgressionTest::SetUp();
    LogCapture quiet;
    SaveGame::Init();
  }
};

// Writes a map with the single key "k" and returns just the lines between its Key line and the
// closing SaveKeyValue tag. For int32_t 3 that is the one Value line; for a value of none the two
// markers touch and the result is empty.
std::string EntryText(const SaveValue& value) {
  SaveData one;
  one.Set("k", value);
  std::string doc = SaveGame::ConvertKeysToText(one);
  size_t start = doc.find("    <Key>k</Key>\n");
  size_t end = doc.find("  </SaveKeyValue>");
  // Without both markers the whole document is returned, so a failed comparison shows what was
  // really written.
  if (start == std::string::npos || end == std::string::npos) return doc;
  // find gives the start of the Key line, so its length is added to step past it.
  start += std::string("    <Key>k</Key>\n").size();
  return doc.substr(start, end - start);
}

}  // namespace

TEST_F(SaveDocument, ExactTextOfEachTypedValue) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    SaveValue value;
    const char* text;  // the lines between <Key> and </SaveKeyValue>
  };
  // The number 3 appears as Int and as Long because only the xsi:type attribute tells them apart
  // on reading. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a writer that went
  // through double would print a different last digit. The floats show that digits are added only
  // as needed: 0.1 stays short, while a third takes nine digits to read back as the same float. In
  // text content < and & are escaped but quotes are not.
  const Case cases[] = {
      {"Int", int32_t{3}, "    <Value xsi:type=\"xsd:int\">3</Value>\n"},
      {"Int, smallest", std::numeric_limits<int32_t>::min(), "    <Value xsi:type=\"xsd:int\">-2147483648</Value>\n"},
      {"Long", int64_t{3}, "    <Value xsi:type=\"xsd:long\">3</Value>\n"},
      {"Long beyond a double's integers", int64_t{9007199254740993},
       "    <Value xsi:type=\"xsd:long\">9007199254740993</Value>\n"},
      {"String", std::string("Basic"), "    <Value xsi:type=\"xsd:string\">Basic</Value>\n"},
      {"String with markup", std::string("a<b & \"c\""),
       "    <Value xsi:type=\"xsd:string\">a&lt;b &amp; \"c\"</Value>\n"},
      {"empty String", std::string(), "    <Value xsi:type=\"xsd:string\" />\n"},
      {"Float", 0.1f, "    <Value xsi:type=\"xsd:float\">0.1</Value>\n"},
      {"Float needing nine digits", 1.0f / 3.0f, "    <Value xsi:type=\"xsd:float\">0.333333343</Value>\n"},
      {"Float, large", 12345678.0f, "    <Value xsi:type=\"xsd:float\">12345678</Value>\n"},
      {"Float, infinite", inf, "    <Value xsi:type=\"xsd:float\">INF</Value>\n"},
      {"Float, minus infinite", -inf, "    <Value xsi:type=\"xsd:float\">-INF</Value>\n"},
      {"Float, not a number", std::numeric_limits<float>::quiet_NaN(),
       "    <Value xsi:type=\"xsd:float\">NaN</Value>\n"},
      {"none", std::monostate{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EntryText(c.value), c.text);
  }
}

TEST_F(SaveDocument, WholeDocumentByteForByte) {
  auto map = MapOf({{"death_tip_index", int32_t{3}},
                    {"BasicHighscore", int64_t{3}},
                    {"gameversionstring", std::string("1.06")},
                    {"volume", 0.75f},
                    {"cleared", std::monostate{}}});
  // Entries come in the order they were set. The key with a value of none keeps its SaveKeyValue
  // element but has no Value line, and no newline follows the root's closing tag.
  const std::string expected = std::string(kHead) +
                               "  <SaveKeyValue>\n"
                               "    <Key>death_tip_index</Key>\n"
                               "    <Value xsi:type=\"xsd:int\">3</Value>\n"
                               "  </SaveKeyValue>\n"
                               "  <SaveKeyValue>\n"
                               "    <Key>BasicHighscore</Key>\n"
                               "    <Value xsi:type=\"xsd:long\">3</Value>\n"
                               "  </SaveKeyValue>\n"
                               "  <SaveKeyValue>\n"
                               "    <Key>gameversionstring</Key>\n"
                               "    <Value xsi:type=\"xsd:string\">1.06</Value>\n"
                               "  </SaveKeyValue>\n"
                               "  <SaveKeyValue>\n"
                               "    <Key>volume</Key>\n"
                               "    <Value xsi:type=\"xsd:float\">0.75</Value>\n"
                               "  </SaveKeyValue>\n"
                               "  <SaveKeyValue>\n"
                               "    <Key>cleared</Key>\n"
                               "  </SaveKeyValue>\n"
                               "</ArrayOfSaveKeyValue>";
  EXPECT_EQ(SaveGame::ConvertKeysToText(*map), expected);
  EXPECT_EQ(SaveGame::ConvertKeysToBytes(*map), expected) << "the byte form is the same document in UTF-8";
  // An empty map gives a self-closing root: the final ">" and newline of kHead are dropped and "
  // />" takes their place.
  EXPECT_EQ(SaveGame::ConvertKeysToText(SaveData()),
            std::string(kHead).substr(0, std::string(kHead).size() - 2) + " />");
}

TEST_F(SaveDocument, ReadingKeepsEveryTypeAndTheOrder) {
  // The values are chosen to be easy to lose: -9000000000 does not fit 32 bits, the name has
  // leading spaces and markup, and its carriage return would become part of a plain newline under
  // XML's line-end rule if it were written raw. The empty string and the none must also stay
  // distinct from each other.
  auto map = MapOf({{"death_tip_index", int32_t{3}},
                    {"BasicHighscore", int64_t{3}},
                    {"big", int64_t{-9000000000}},
                    {"name", std::string("  spaced <and> & \"quoted\"\ttab\r\n")},
                    {"empty", std::string()},
                    {"f", 1.0f / 3.0f},
                    {"nan", std::numeric_limits<float>::quiet_NaN()},
                    {"cleared", std::monostate{}}});
  std::optional<SaveGame::KeyList> list = SaveGame::ParseLoadedBytes(SaveGame::ConvertKeysToBytes(*map));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), map->size());
  size_t i = 0;
  // The counter i moves through the list in step with the map, so a reordered list fails at the
  // first key that differs.
  for (const auto& [key, value] : *map) {
    SCOPED_TRACE(key);
    const SaveGame::SaveKeyValue& e = (*list)[i++];
    EXPECT_EQ(e.Key, key);
    // The type is checked before the value, and fatally, because std::get<float> below throws if
    // the variant holds something else.
    ASSERT_EQ(e.Value.index(), value.index()) << "same type";
    // NaN is not equal to itself, so a plain comparison would fail even after a correct round
    // trip.
    if (key == "nan") {
      EXPECT_TRUE(std::isnan(std::get<float>(e.Value)));
    } else {
      EXPECT_EQ(e.Value, value);
    }
  }
}

TEST_F(SaveDocument, ReaderToleratesWhatOldCopiesCarry) {
  const std::string doc = SaveGame::ConvertKeysToBytes(*MapOf({{"ShipIndex", int32_t{2}}}));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Reading ends at the root's closing tag, so neither padding nor stray markup after it matters.
  // The zero bytes are built with a count because a literal would end at its first zero. The last
  // case replaces the first line of the document, up to its newline, with a byte-order mark and
  // another declaration.
  const Case cases[] = {
      {"as written", doc},
      {"zero bytes after the document", doc + std::string(64, '\0')},
      {"other text after the root's end", doc + "\ngarbage<"},
      {"no whitespace between elements",
       "<?xml version=\"1.0\"?><ArrayOfSaveKeyValue xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><SaveKeyValue><Key>ShipIndex</Key>"
       "<Value xsi:type=\"xsd:int\">2</Value></SaveKeyValue></ArrayOfSaveKeyValue>"},
      {"UTF-8 byte-order mark and a utf-8 declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + doc.substr(doc.find('\n') + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<SaveGame::KeyList> list = SaveGame::ParseLoadedBytes(c.bytes);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0], (SaveGame::SaveKeyValue{"ShipIndex", int32_t{2}}));
  }
}

// Reading is all or nothing: one int that says "twelve" makes the whole document unreadable, and
// no partial list comes back. A missing input also gives none, but no log line is asked of it
// here.
TEST_F(SaveDocument, UnreadableBytesGiveNoneWithAReason) {
  EXPECT_EQ(SaveGame::ParseLoadedBytes(std::nullopt), std::nullopt);
  const std::string cases[] = {
      "",
      std::string(16, '\0'),
      "not xml at all",
      "<ArrayOfSaveKeyValue><SaveKeyValue><Key>x</Key>",  // cut short
      "<SomethingElse />",
      "<ArrayOfSaveKeyValue xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><SaveKeyValue><Key>x</Key>"
      "<Value xsi:type=\"xsd:int\">twelve</Value></SaveKeyValue></ArrayOfSaveKeyValue>",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    // A new capture for each case, so the error has to come from this input and not from an
    // earlier one.
    LogCapture cap;
    EXPECT_EQ(SaveGame::ParseLoadedBytes(bytes), std::nullopt);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Couldn't read the saved game's data as a save document"));
  }
}

TEST_F(SaveDocument, KeyListToDictionary) {
  LogCapture cap;
  EXPECT_EQ(SaveGame::KeyListToDictionary(std::nullopt), nullptr);
  EXPECT_TRUE(cap.Contains("KeyListToDictionary passed null array!"));

  // ShipIndex stands at positions 0 and 2 with the values 1 and 4. The map ends with two keys and
  // the value 1, and the warning names position 2, the zero-based place of the entry that was
  // dropped.
  SaveGame::KeyList list = {{"ShipIndex", int32_t{1}}, {"cleared", std::monostate{}}, {"ShipIndex", int32_t{4}}};
  SaveDataPtr map = SaveGame::KeyListToDictionary(list);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->size(), 2u);
  EXPECT_EQ(*map->Find("ShipIndex"), SaveValue(int32_t{1})) << "the first occurrence wins";
  EXPECT_TRUE(map->Contains("cleared")) << "an entry of none is kept as none";
  EXPECT_TRUE(cap.Contains(LogLevel::Warning,
                           "KeyListToDictionary passed list with a duplicate entry! index 2 value: ShipIndex"));
}

// --- Merge ---------------------------------------------------------------------------------------------------------

TEST_F(SaveDocument, MergeRulesKeyByKey) {
  const std::monostate none;
  // The flags keep an absent key apart from a key stored with none. Where a flag is false, the
  // value next to it is not used.
  struct Case {
    const char* what;
    const char* key;
    bool inLocal;
    SaveValue local;
    bool inRemote;
    SaveValue remote;
    bool inResult;
    SaveValue result;
  };
  // In the case beyond 32 bits, 5000000000 would come back as 705032704 if it were narrowed. In
  // the case of another type, the local 900 is an int32_t under a key that holds int64_t, so it
  // loses to the smaller remote 100. Keys outside the registry are dropped even when both sides
  // agree on them.
  const Case cases[] = {
      {"Greater, remote larger", "BasicHighscore", true, int64_t{500}, true, int64_t{700}, true, int64_t{700}},
      {"Greater, local larger", "BasicHighscore", true, int64_t{700}, true, int64_t{500}, true, int64_t{700}},
      {"Greater, beyond 32 bits", "BasicHighscore", true, int64_t{5000000000}, true, int64_t{4999999999}, true,
       int64_t{5000000000}},
      {"Greater on a 32-bit key", "death_tip_index", true, int32_t{2}, true, int32_t{5}, true, int32_t{5}},
      {"Greater on a text key", "gameversionstring", true, std::string("1.05"), true, std::string("1.06"), true,
       std::string("1.06")},
      {"Never keeps the local value", "opt_music_volume", true, int32_t{40}, true, int32_t{100}, true, int32_t{40}},
      {"local only", "ShipIndex", true, int32_t{3}, false, none, true, int32_t{3}},
      {"remote only", "ShipIndex", false, none, true, int32_t{2}, true, int32_t{2}},
      {"a stored none counts as missing", "ShipIndex", true, none, true, int32_t{2}, true, int32_t{2}},
      {"a value of another type counts as missing", "BasicHighscore", true, int32_t{900}, true, int64_t{100}, true,
       int64_t{100}},
      {"missing on both sides, registered default", "gameversion", false, none, false, none, true, int32_t{8}},
      {"missing on both sides, no registered default", "death_tip_index", false, none, false, none, false, none},
      {"unregistered, local only", "Quality", true, int32_t{2}, false, none, false, none},
      {"unregistered, both sides", "acceptedTerms", true, int32_t{1}, true, int32_t{1}, false, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto local = MapOf({});
    auto remote = MapOf({});
    if (c.inLocal) local->Set(c.key, c.local);
    if (c.inRemote) remote->Set(c.key, c.remote);
    LogCapture quiet;
    SaveDataPtr merged = SaveGame::MergeSaveDataDictionary(local, remote);
    ASSERT_TRUE(merged);
    const SaveValue* v = merged->Find(c.key);
    // Fatal and checked first: Find gives null for an absent key, so a key without a registered
    // default must be left out of the result and not stored as none.
    ASSERT_EQ(v != nullptr, c.inResult);
    if (v) {
      EXPECT_EQ(*v, c.result);
    }
  }
}

// Progress only has meaning for the objective it was counted on, so the two keys cannot be merged
// independently. With slots 4 and 9 and progress 80 and 10, taking the larger of each would give
// objective 9 a progress of 80; the expected result is 9 with 10.
TEST_F(SaveDocument, MergeKeepsObjectiveProgressWithItsObjective) {
  struct Case {
    const char* what;
    int32_t localSlot, remoteSlot;
    int64_t localProgress, remoteProgress;
    int32_t slot;
    int64_t progress;
  };
  const Case cases[] = {
      // The larger objective index wins the slot; its own progress comes with it, even when smaller.
      {"remote objective wins", 4, 9, 80, 10, 9, 10},
      {"local objective wins", 9, 4, 10, 80, 9, 10},
      {"same objective: the larger progress", 5, 5, 10, 80, 5, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto local = MapOf({{"objective_slot_1", c.localSlot}, {"objective_progress_1", c.localProgress}});
    auto remote = MapOf({{"objective_slot_1", c.remoteSlot}, {"objective_progress_1", c.remoteProgress}});
    LogCapture cap;
    SaveDataPtr merged = SaveGame::MergeSaveDataDictionary(local, remote);
    EXPECT_EQ(*merged->Find("objective_slot_1"), SaveValue(c.slot));
    EXPECT_EQ(*merged->Find("objective_progress_1"), SaveValue(c.progress));
    // The log line is expected only when the remote objective replaced a different local one,
    // which is the first case. When the slots are equal the remote 80 still wins, but by the
    // ordinary larger-value rule and without this line.
    EXPECT_EQ(cap.Contains("merge, using remote objective progress for objective 1"),
              c.localSlot != c.remoteSlot && c.slot == c.remoteSlot);
  }
}

TEST_F(SaveDocument, MergeKeepsExperienceWithItsLevel) {
  struct Case {
    int32_t localLevel, localXp, remoteLevel, remoteXp;
    int32_t level, xp;
  };
  // In the first case, taking the larger of each key would pair level 6 with 900 experience earned
  // at level 5; the remote pair 6 and 100 must come through whole.
  const Case cases[] = {
      {5, 900, 6, 100, 6, 100},  // the higher remote level brings its own experience
      {6, 100, 5, 900, 6, 900},  // otherwise the larger experience, by its own rule
      {6, 100, 6, 300, 6, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.localLevel) + "/" + std::to_string(c.localXp) + " vs " +
                 std::to_string(c.remoteLevel) + "/" + std::to_string(c.remoteXp));
    auto local = MapOf({{"Stats.Level", c.localLevel}, {"Stats.XPTowardsNext", c.localXp}});
    auto remote = MapOf({{"Stats.Level", c.remoteLevel}, {"Stats.XPTowardsNext", c.remoteXp}});
    LogCapture quiet;
    SaveDataPtr merged = SaveGame::MergeSaveDataDictionary(local, remote);
    EXPECT_EQ(*merged->Find("Stats.Level"), SaveValue(c.level));
    EXPECT_EQ(*merged->Find("Stats.XPTowardsNext"), SaveValue(c.xp));
  }
}

// Quality is not a registered key, which makes it a probe: it counts among the local keys in the
// log line but must not reach a merged map.
TEST_F(SaveDocument, MergeOfMissingCopiesAndItsLogLine) {
  auto local = MapOf({{"ShipIndex", int32_t{1}}, {"Quality", int32_t{1}}});
  auto remote = MapOf({{"ShipIndex", int32_t{2}}});
  {
    LogCapture cap;
    EXPECT_EQ(SaveGame::MergeSaveDataDictionary(nullptr, nullptr), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Both save data blobs are NULL"));
  }
  {
    LogCapture cap;
    // The comparison is between pointers, so with one side missing the other map is returned as it
    // is. No defaults are added and unregistered keys are not removed; callers then share that map
    // with the result.
    EXPECT_EQ(SaveGame::MergeSaveDataDictionary(nullptr, remote), remote) << "the other map itself";
    EXPECT_TRUE(cap.Contains("First save data blob is NULL"));
  }
  {
    LogCapture cap;
    EXPECT_EQ(SaveGame::MergeSaveDataDictionary(local, nullptr), local);
    EXPECT_TRUE(cap.Contains("Second save data blob is NULL"));
  }
  LogCapture cap;
  SaveDataPtr merged = SaveGame::MergeSaveDataDictionary(local, remote);
  // With both sides present the result is a separate map, so changing it later leaves the inputs
  // alone.
  EXPECT_NE(merged, local);
  // The message is matched character by character, including the missing space before "default".
  // The 2 counts the keys as passed in, before unregistered ones are dropped.
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Merging save data. Local keys: 2 - Remote keys: 1default keys: 64"));
  EXPECT_TRUE(
      cap.Contains("Save game merge - didn't find key in local or remote: death_tip_index assuming default value."));
  EXPECT_EQ(local->size(), 2u) << "inputs unchanged";
  EXPECT_EQ(*local->Find("ShipIndex"), SaveValue(int32_t{1}));
  // Every registered key with a default is present, in registry order.
  size_t withDefaults = 0;
  // HasDefault counts as 0 or 1, so the sum is the number of registered keys with a default.
  // Equality with the merged size then shows that Quality was dropped and that no key without a
  // default slipped in.
  for (const SaveKeySignature& k : SaveGame::ReadOnlySaveKeys()) withDefaults += k.HasDefault();
  EXPECT_EQ(merged->size(), withDefaults);
  // Both inputs start with ShipIndex, so finding gameversion first shows that the order comes from
  // the registry and not from either input.
  EXPECT_EQ(merged->begin()->first, "gameversion");
}
