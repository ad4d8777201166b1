/*
 * Checks the preferences store, which holds keys and values in memory, loads them from a JSON file
 * and writes them back on Save. Prefs is one static store, so a test plays a restart by calling
 * Reload or Open and reading again, and values not saved by then are lost. Open doesn't report a
 * bad file; the first read after it does. Damaged files are moved aside and the store starts
 * empty, whereas a file that exists but can't be read stays put and blocks saving.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "TempFolder.h"
#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"

using engine::Application;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using engine::testing::GetFile;
using engine::testing::PutFile;
using engine::testing::TempFolder;

namespace {

class IoPrefs : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before Open so that the default preferences path, used when Open gets an empty string,
    // also falls inside the temporary folder.
    Application::SetPersistentDataPath(mTmp.path());
    mPath = mTmp / "prefs.json";
    Prefs::Open(mPath);
  }
  void TearDown() override {
    // The store outlives the fixture, so it is taken off this test's file here.
    Prefs::Open("");
    Application::SetPersistentDataPath("");
  }

  // Looks in mTmp alone; a test that uses a folder of its own has to list that one itself. rfind
  // with position 0 can match only at the start, which makes it a prefix test.
  std::vector<std::string> CorruptCopies() const {
    std::vector<std::string> out;
    for (const auto& n : mTmp.List())
      if (n.rfind("prefs.json.corrupt-", 0) == 0) out.push_back(n);
    return out;
  }

  TempFolder mTmp;
  std::string mPath;
};

}  // namespace

TEST_F(IoPrefs, ValuesSurviveARestart) {
  // Mixes characters that JSON must escape (newline, quote, tab, backslash) with multi-byte UTF-8.
  const std::string awkward = "line one\nline \"two\"\t\\ \xc3\xa9t\xc3\xa9 \xe2\x98\x80";
  Prefs::SetString("XmlSerializedGameData", "<?xml version=\"1.0\"?><Entries/>");
  Prefs::SetString("awkward", awkward);
  Prefs::SetString("empty", "");
  Prefs::SetInt("Level", -17);
  // 0.1 has no exact binary form, so the written number needs enough digits, nine at most, to give
  // back the same float.
  Prefs::SetFloat("Volume", 0.1f);
  ASSERT_TRUE(Prefs::Save());

  Prefs::SetString("unsaved", "gone after a restart");
  Prefs::Reload();

  EXPECT_EQ(Prefs::GetString("XmlSerializedGameData"), "<?xml version=\"1.0\"?><Entries/>");
  EXPECT_EQ(Prefs::GetString("awkward"), awkward);
  EXPECT_TRUE(Prefs::HasKey("empty"));
  // A stored empty string counts as a value, so the default isn't used.
  EXPECT_EQ(Prefs::GetString("empty", "default"), "");
  EXPECT_EQ(Prefs::GetInt("Level"), -17);
  EXPECT_EQ(Prefs::GetFloat("Volume"), 0.1f) << "floats read back bit for bit";
  EXPECT_FALSE(Prefs::HasKey("unsaved"));

  // Opening the same file afresh is a restart too.
  Prefs::Open(mPath);
  EXPECT_EQ(Prefs::GetInt("Level"), -17);
}

TEST_F(IoPrefs, TheDefaultFileLivesInTheDataFolder) {
  Prefs::Open("");
  EXPECT_EQ(Prefs::FilePath(), mTmp / "prefs.json");
  Prefs::SetString("savedControllerProfile", "sdl-standard");
  ASSERT_TRUE(Prefs::Save());
  EXPECT_TRUE(engine::FileExists(mTmp / "prefs.json"));
}

TEST_F(IoPrefs, FirstStartIsEmptyAndQuiet) {
  // Opened before the first read, since that is when a complaint about the file would be logged. A
  // missing file is the normal first start and not an error.
  LogCapture cap;
  EXPECT_FALSE(Prefs::HasKey("anything"));
  EXPECT_EQ(Prefs::GetString("anything", "fallback"), "fallback");
  EXPECT_EQ(Prefs::GetInt("anything", 7), 7);
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_FALSE(engine::FileExists(mPath)) << "reading writes nothing";
}

TEST_F(IoPrefs, TypedReadsOfTextThatIsNotThatTypeGiveTheDefault) {
  // 99 is the default passed in below, so a 99 in the table means the read was refused. The number
  // has to fill the whole text: a space on either side refuses it, and "12.5" is a float but not
  // an int.
  struct Case {
    const char* text;
    int asInt;
    float asFloat;
  };
  // clang-format off
  const Case cases[] = {
      {"12", 12, 12.0f},
      {"-3", -3, -3.0f},
      {"12.5", 99, 12.5f},
      {"abc", 99, 99.0f},
      {" 12", 99, 99.0f},
      {"12 ", 99, 99.0f},
      {"", 99, 99.0f},
      {"99999999999", 99, 99999999999.0f},  // out of int range
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Prefs::SetString("k", c.text);
    EXPECT_EQ(Prefs::GetInt("k", 99), c.asInt);
    EXPECT_EQ(Prefs::GetFloat("k", 99.0f), c.asFloat);
  }
  Prefs::SetFloat("inf", std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isinf(Prefs::GetFloat("inf")));
}

TEST_F(IoPrefs, DeleteKeyAndDeleteAllAreDurableOnceSaved) {
  Prefs::SetString("a", "1");
  Prefs::SetString("b", "2");
  Prefs::SetString("c", "3");
  ASSERT_TRUE(Prefs::Save());

  Prefs::DeleteKey("b");
  // Deleting a key that isn't there does nothing and doesn't spoil the save that follows.
  Prefs::DeleteKey("never-there");
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  EXPECT_TRUE(Prefs::HasKey("a"));
  EXPECT_FALSE(Prefs::HasKey("b"));

  // Empties the store in memory at once, but the file keeps its old contents until Save; the
  // Reload below shows that the deletion reached the file.
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("a"));
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_FALSE(Prefs::HasKey("c"));
  EXPECT_TRUE(engine::FileExists(mPath)) << "an empty store is still written, not left as the old file";
}

TEST_F(IoPrefs, ACrashBetweenWriteAndRenameLosesNothing) {
  Prefs::SetString("gameversion", "8");
  Prefs::SetString("XmlSerializedGameData", "<Entries><Entry key=\"coins\" value=\"40\"/></Entries>");
  ASSERT_TRUE(Prefs::Save());
  const std::string before = GetFile(mPath);

  // What a crash after the temp file was written but before the rename leaves: a half-written temp beside
  // the intact old file.
  const std::string leftover = mTmp / ".prefs.json.tmp-Zq81xB";
  // Breaks off inside a key, so it can't be parsed, and holds "9" where the real file has "8", so
  // a value taken from it would show.
  PutFile(leftover, "{\n  \"gameversion\": \"9\",\n  \"XmlSerial");

  LogCapture cap;
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("gameversion"), "8");
  EXPECT_EQ(Prefs::GetString("XmlSerializedGameData"), "<Entries><Entry key=\"coins\" value=\"40\"/></Entries>");
  EXPECT_TRUE(cap.Lines().empty()) << "the leftover is not mistaken for the file";
  EXPECT_EQ(GetFile(mPath), before);

  // The next save goes through and is read back; the leftover neither blocks nor feeds it.
  Prefs::SetString("gameversion", "10");
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("gameversion"), "10");
  EXPECT_TRUE(Prefs::HasKey("XmlSerializedGameData"));
  EXPECT_TRUE(CorruptCopies().empty());
}

TEST_F(IoPrefs, ACorruptFileIsKeptAsideAndTheGameCarriesOnEmpty) {
  // The array is valid JSON but not an object, and the number row is an object whose value isn't
  // text. The last row is an empty file, which counts as corrupt although a missing file doesn't.
  const std::string cases[] = {
      "this is not json",
      "{\"gameversion\": \"8\", \"XmlSeri",  // torn
      "[\"an\", \"array\"]",
      "{\"gameversion\": 8}",  // hand-edited: a number where text belongs
      "",
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    // A folder for each case, so the listing below holds that case's file and nothing from the one
    // before.
    engine::testing::TempFolder folder;
    const std::string path = folder / "prefs.json";
    PutFile(path, bad);
    Prefs::Open(path);

    LogCapture cap;
    // This read triggers the load: Open ran before the capture began, yet the error lands in it.
    EXPECT_FALSE(Prefs::HasKey("gameversion"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "is corrupt")) << "one error line names the problem";
    EXPECT_TRUE(cap.Contains(LogLevel::Error, path));
    EXPECT_EQ(cap.Lines().size(), 1u);

    // The bad bytes are kept under the new name, and saving fresh values never touches them.
    std::vector<std::string> names = folder.List();
    // A single name means the bad file was renamed and not copied; prefs.json doesn't exist again
    // until Save.
    ASSERT_EQ(names.size(), 1u);
    ASSERT_EQ(names[0].rfind("prefs.json.corrupt-", 0), 0u) << names[0];
    Prefs::SetString("gameversion", "8");
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(GetFile(folder / names[0]), bad);
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("gameversion"), "8");
  }
}

TEST_F(IoPrefs, TwoCorruptFilesInOneSecondAreBothKept) {
  LogCapture cap;
  PutFile(mPath, "garbage one");
  Prefs::Reload();
  // Makes sure the first bad file has been loaded and moved aside before the next PutFile writes
  // to the same path.
  Prefs::HasKey("x");
  PutFile(mPath, "garbage two");
  Prefs::Reload();
  Prefs::HasKey("x");

  std::vector<std::string> copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> contents = {GetFile(mTmp / copies[0]), GetFile(mTmp / copies[1])};
  // Sorted because the order of the copies doesn't matter, just that both contents survive.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"garbage one", "garbage two"}));
}

TEST_F(IoPrefs, InvalidUtf8IsSavedWithAWarningAndTheRestIsKept) {
  Prefs::SetString("name", "pilot");
  // The byte 0xFF never occurs in valid UTF-8. Below, the key is checked but not its value, so the
  // test doesn't promise that the byte comes back unchanged.
  Prefs::SetString("broken", "bad \xff byte");
  LogCapture cap;
  ASSERT_TRUE(Prefs::Save());
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "broken"));
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("name"), "pilot");
  EXPECT_TRUE(Prefs::HasKey("broken"));
  EXPECT_TRUE(CorruptCopies().empty()) << "what we write, we can read";
}

TEST_F(IoPrefs, ASaveThatCannotBeWrittenSaysSo) {
  const std::string path = mTmp / "missing-folder/prefs.json";
  Prefs::Open(path);
  Prefs::SetString("a", "1");
  LogCapture cap;
  // Save doesn't create the missing folder; it returns false and logs the path.
  EXPECT_FALSE(Prefs::Save());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, path));
}

// A file that is there but can't be read may well hold the player's progress (a permission slip, a read
// error): it stays where it is and is never saved over, unlike a damaged one.
TEST_F(IoPrefs, AFileThatCantBeReadIsLeftInPlaceAndNeverSavedOver) {
  const std::string progress = "{\n  \"Level\": \"7\"\n}\n";
  PutFile(mPath, progress);
  ASSERT_EQ(::chmod(mPath.c_str(), 0), 0);
  // If the folder weren't writable, the unprivileged user couldn't replace the file anyway, and
  // its survival would prove nothing about Prefs.
  ASSERT_EQ(::chmod(mTmp.path().c_str(), 0777), 0);  // the folder itself stays writable
  {
    // Root can read a file whatever its mode, so this block runs as another user, and the test is
    // skipped where that can't be done.
    engine::testing::AsUnprivilegedUser nobody;
    if (!nobody.active()) GTEST_SKIP() << "can't drop root to make a file unreadable";
    LogCapture cap;
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Couldn't read the preferences file " + mPath));
    Prefs::SetInt("Level", 1);
    // The value 1 is accepted in memory, but writing it would replace the stored level 7, so Save
    // refuses.
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Not saving preferences"));
  }
  // A single name shows that no corrupt copy was made and no temporary file was left.
  EXPECT_EQ(mTmp.List(), std::vector<std::string>{"prefs.json"});
  ASSERT_EQ(::chmod(mPath.c_str(), 0600), 0);
  EXPECT_EQ(GetFile(mPath), progress);
  // With the permission restored, a Reload is enough to get the old progress back.
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("Level", 1), 7);
}

TEST_F(IoPrefs, AFolderWhereTheFileShouldBeIsMovedAside) {
  // A rename can't put a file in place of a folder, so the folder has to be moved away before Save
  // can succeed.
  ASSERT_TRUE(engine::CreateDirectories(mPath));
  LogCapture cap;
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("Level"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "a folder, not a file"));
  Prefs::SetInt("Level", 3);
  ASSERT_TRUE(Prefs::Save());
  ASSERT_EQ(CorruptCopies().size(), 1u);
  // What was moved aside is still a folder, under a corrupt name like that of a damaged file.
  EXPECT_TRUE(engine::DirectoryExists(mTmp / CorruptCopies()[0]));
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("Level"), 3);
}
