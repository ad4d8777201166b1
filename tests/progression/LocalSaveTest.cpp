/*
 * Takes the save store through its whole local cycle: keys are set, saved as XML text inside the
 * preferences file, then loaded again through the platform facade after a simulated restart. The
 * store and the preferences are shared static state, so tests call Restart() and SaveGame::Init()
 * before making a new platform when they need to read from disk. Loading has two steps, since
 * DoLoadLocal only hands over a key list and SaveGame::Load adopts it. The remaining tests cover
 * an absent, damaged, early or failing load or save.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "PlatformFixture.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "progression/Platform.h"
#include "progression/SaveKeys.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using progression_test::PlatformTest;
using progression_test::ScriptedClient;

namespace {

// Has no behaviour of its own; it is there because a routine needs a component to run on.
class Runner : public engine::Component {
  ENGINE_COMPONENT(Runner)
};

class LocalSave : public PlatformTest {
protected:
  // What DoLoadLocal hands over, run through the facade as the load sequence does.
  std::optional<SaveGame::KeyList> LoadLocal(bool* calledBack = nullptr) {
    auto* runner = mGameObject->AddComponent<Runner>();
    std::optional<SaveGame::KeyList> got;
    bool called = false;
    // The callback writes to locals by reference, so it has to run before this helper returns,
    // within StartRoutine or the one frame that follows. The separate flag tells a load that never
    // called back from one that handed over no list.
    runner->StartRoutine(Platform::DoLoadLocal([&](std::optional<SaveGame::KeyList> list) {
      got = std::move(list);
      called = true;
    }));
    Frames(1);
    if (calledBack) *calledBack = called;
    return got;
  }
  // The start-up's load: the local list made a map and adopted.
  void LoadStore() {
    LogCapture quiet;
    SaveGame::Load(SaveGame::KeyListToDictionary(LoadLocal()));
  }
};

}  // namespace

TEST_F(LocalSave, ASaveSurvivesARestartWithEveryTypeAndEveryUnregisteredKey) {
  MakePlatform();
  StartPlatform();
  LoadStore();
  SaveGame::SetInt(SaveKeys::ShipIndex, 3);
  SaveGame::SetLong(SaveKeys::BasicHighscore, 5000000000);
  // Outer blanks, markup characters, a tab and a CRLF are what XML can lose: a parser turns an
  // unescaped CRLF into a single LF.
  SaveGame::SetString("playerTitle", "  Ace <of> & \"friends\"\ttab\r\n");
  // One third has no exact short decimal form, so the text needs enough digits to give back the
  // identical float. Infinity, below, is no ordinary numeral at all.
  SaveGame::SetFloat("volumeCurve", 1.0f / 3.0f);
  SaveGame::SetFloat("never", std::numeric_limits<float>::infinity());
  // A key stored with no value must stay distinct from a missing key and from an empty text.
  SaveGame::SetString("cleared", std::nullopt);
  SaveGame::SetInt("Quality", 2);  // unregistered keys
  SaveGame::SetInt("acceptedTerms", 1);
  SaveGame::SetInt("HasPlayed_MyOwnWorld", 1);
  SaveGame::SetLong(SaveKeys::DailyScoreDateCode, 20240);
  SaveGame::SetString("TrailIndex", "12");
  // A copy, because the restart below replaces the live store.
  const SaveData before = *SaveGame::saveData();

  LogCapture cap;
  SaveGame::Save(false, false, false);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  // Read straight from the disk, since Prefs could answer from memory without having written
  // anything.
  const std::string file = engine::testing::GetFile(mPrefsPath);
  EXPECT_NE(file.find("\"XmlSerializedGameData\""), std::string::npos) << "the save reached the file at once";

  Restart();
  {
    LogCapture quiet;
    SaveGame::Init();
  }
  MakePlatform();
  StartPlatform();
  LoadStore();
  const SaveData& after = *SaveGame::saveData();
  // Must stop the test on a mismatch, because the loop below advances a second iterator in step
  // and relies on equal sizes to stay in range.
  ASSERT_EQ(after.size(), before.size());
  auto a = after.begin();
  for (const auto& [key, value] : before) {
    SCOPED_TRACE(key);
    EXPECT_EQ(a->first, key) << "in the same order";
    // The index is the variant's alternative, so an int that came back as a long is caught even
    // when the numbers agree.
    EXPECT_EQ(a->second.index(), value.index()) << "with the same type";
    EXPECT_EQ(a->second, value);
    ++a;
  }
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::BasicHighscore, 0), 5000000000);
  EXPECT_EQ(SaveGame::GetLong("TrailIndex", 0), 12) << "digits stored as text still read as a number";
  // The default "d" is not used, because the key exists and holds no value.
  EXPECT_EQ(SaveGame::GetString("cleared", "d"), std::nullopt);
  EXPECT_EQ(SaveGame::GetInt("Quality", 0), 2);
}

TEST_F(LocalSave, AFirstStartGetsFreshSaveData) {
  MakePlatform();
  StartPlatform();
  LogCapture cap;
  std::optional<SaveGame::KeyList> list = LoadLocal();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "No save file found locally, returning fresh save data"));
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, SaveGame::FreshSaveList());
  EXPECT_EQ(list->size(), SaveGame::ReadOnlySaveKeys().size());
}

TEST_F(LocalSave, AnUnreadableSaveIsKeptAsideAndNeverOverwritten) {
  // Breaks off after the first key with its elements still open, so it cannot be parsed as a whole
  // document.
  const std::string damaged = "<?xml version=\"1.0\"?><ArrayOfSaveKeyValue><SaveKeyValue><Key>Stats.Level</Key>";
  Prefs::SetString(GooglePlayPlatform::kLocalSaveKey, damaged);
  ASSERT_TRUE(Prefs::Save());
  Restart();
  {
    LogCapture quiet;
    SaveGame::Init();
  }
  MakePlatform();
  StartPlatform();

  LogCapture cap;
  std::optional<SaveGame::KeyList> list = LoadLocal();
  const std::string aside = "XmlSerializedGameData.unreadable-1";
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "The local save couldn't be read ("));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "kept it in the preferences as \"" + aside + "\""));
  ASSERT_TRUE(list) << "start-up goes on";
  EXPECT_EQ(*list, SaveGame::FreshSaveList());
  // Moved and not just copied: with the original key gone, the next save cannot overwrite the only
  // copy.
  EXPECT_FALSE(Prefs::HasKey(GooglePlayPlatform::kLocalSaveKey));

  // The copy is on disk, and the next save writes beside it.
  SaveGame::Load(SaveGame::KeyListToDictionary(list));
  SaveGame::SetInt(SaveKeys::ShipIndex, 1);
  SaveGame::Save(false, false, false);
  // Drops what is in memory, so the checks below see only what reached the file.
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString(aside), damaged);
  EXPECT_TRUE(Prefs::HasKey(GooglePlayPlatform::kLocalSaveKey));

  // A second damaged save goes beside the first.
  Prefs::SetString(GooglePlayPlatform::kLocalSaveKey, "garbage");
  LogCapture again;
  // The suffix -1 is taken, so this text gets -2 and the first copy stays as it was.
  LoadLocal();
  EXPECT_EQ(Prefs::GetString(aside), damaged);
  EXPECT_EQ(Prefs::GetString("XmlSerializedGameData.unreadable-2"), "garbage");
}

TEST_F(LocalSave, LoadingBeforeThePlatformIsInitialisedIsRefused) {
  auto client = std::make_shared<ScriptedClient>();
  // A sign-in that never answers keeps the platform in the middle of its initialisation.
  client->signIn = ScriptedClient::Answer::Never;
  MakePlatform(client);
  mPlatformObject->SendMessage("Init", true);
  ASSERT_FALSE(Platform::IsInitialized());
  LogCapture cap;
  bool calledBack = true;
  LoadLocal(&calledBack);
  EXPECT_FALSE(calledBack);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Can't load before the platform is initialized"));
}

TEST_F(LocalSave, EverySaveIsLocalOnThisPlatform) {
  auto client = std::make_shared<ScriptedClient>();
  MakePlatform(client);
  StartPlatform();
  LoadStore();
  mGame->serverInfo = GooglePlayPlatform::MakeServerInfo(mNow);
  SaveGame::Save(false, true, false);
  Frames(3);
  // rfind with position 0 is a prefix test, so each request whose name begins with OpenSavedGame
  // counts, whatever follows it.
  EXPECT_EQ(std::count_if(client->requests.begin(), client->requests.end(),
                          [](const std::string& r) { return r.rfind("OpenSavedGame", 0) == 0; }),
            0)
      << "no cloud request, even when asked to save online";
  EXPECT_EQ(SaveGame::GetLong(SaveKeys::DailyScoreDateCode, 0), 20000);
  // Parses the stored text itself, because the value in the live store does not prove that the
  // stamp was made before writing.
  std::optional<SaveGame::KeyList> stored =
      SaveGame::ParseLoadedText(Prefs::GetString(GooglePlayPlatform::kLocalSaveKey));
  ASSERT_TRUE(stored);
  bool stamped = false;
  // Comparing with an int64_t value checks the type along with the number.
  for (const auto& e : *stored) stamped |= e.Key == "DailyScoreDateCode" && e.Value == SaveValue(int64_t{20000});
  EXPECT_TRUE(stamped) << "the day is written with the save";
}

TEST_F(LocalSave, AFailedWriteIsReportedAndNotCompleted) {
  MakePlatform();
  StartPlatform();
  LoadStore();
  // A preferences file in a folder that does not exist cannot be replaced.
  Prefs::Open(mTmp / "missing-folder/prefs.json");
  auto* runner = mGameObject->AddComponent<Runner>();
  bool completed = false;
  LogCapture cap;
  runner->StartRoutine(Platform::DoSaveLocal(SaveGame::saveData(), [&completed] { completed = true; }));
  // Checked without running a frame: the write has been tried and has failed by the time
  // StartRoutine returns.
  EXPECT_FALSE(completed);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "DoSaveLocal Exception: the preferences file"));
  // Puts the fixture's own file back in use before tear-down.
  Prefs::Open(mPrefsPath);
}
