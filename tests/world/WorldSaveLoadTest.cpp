// World files on disk: user worlds with their rotating backups and the alternate fallback, built-in worlds
// from the data folder, and the names that may not reach outside their folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/world/WorldFileDocuments.h"
#include "world/WorldInfo.h"
#include "world/WorldSaveLoad.h"

using engine::testing::GetFile;
using engine::testing::PutFile;
using engine::testing::TempFolder;

namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder with an empty user world folder in it, and points
// WorldSaveLoad at that folder for the length of the test. The tests then save and load by world
// name and check three things: the answer, the captured log and the exact files left on disk.
class WorldFiles : public ::testing::Test {
protected:
  void SetUp() override {
    userDir = tmp / "VelkoraWorlds";
    fs::create_directories(userDir);
    // The user folder is static state of WorldSaveLoad, not part of a call, so it has to be set
    // before a test's first save. Backups are placed under it.
    WorldSaveLoad::SetUserDefaultWorldDir(userDir);
  }
  // Both settings outlive the fixture object. They are cleared even when an ASSERT ends a test
  // early, so the next test can't inherit a path into this test's folder.
  void TearDown() override {
    WorldSaveLoad::SetUserDefaultWorldDir("");
    engine::Application::SetDataPath("");
  }

  // Everything but the name keeps its default, so worlds made here can be told apart by name
  // alone.
  static WorldSaveData Named(const std::string& name) {
    WorldSaveData data;
    data.worldDef = std::make_unique<WorldDefinition>();
    data.worldDef->worldName = name;
    return data;
  }
  // Parses the file's text directly instead of going through LoadFromFile, so a file can be
  // checked whatever its name or folder. A failed parse gives a marker string, which makes the
  // comparison fail with a readable message instead of dereferencing null.
  static std::string NameIn(const std::string& path) {
    auto data = WorldSaveLoad::ParseXMLFromStream(GetFile(path));
    return data ? data->worldDef->worldName : "<unreadable>";
  }
  // Number 1 is the newest backup: ("Mine", 2) gives WorldFileBackups/Mine.backup2.xml under the
  // user folder.
  std::string Backup(const std::string& name, int n) const {
    return userDir + "/WorldFileBackups/" + name + ".backup" + std::to_string(n) + ".xml";
  }

  TempFolder tmp;
  std::string userDir;
};

}  // namespace

TEST_F(WorldFiles, ThreeSavesRotateTheBackups) {
  engine::LogCapture log;
  WorldSaveData v1 = Named("first"), v2 = Named("second"), v3 = Named("third");

  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Mine", userDir, v1));
  // A world that had no file yet makes no backup.
  EXPECT_FALSE(fs::exists(userDir + "/WorldFileBackups"));
  EXPECT_EQ(NameIn(userDir + "/Mine.xml"), "first");

  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Mine", userDir, v2));
  EXPECT_EQ(NameIn(userDir + "/Mine.xml"), "second");
  EXPECT_EQ(NameIn(Backup("Mine", 1)), "first");
  EXPECT_FALSE(fs::exists(Backup("Mine", 2)));

  // The existing backup has to move from 1 to 2 before the current file is copied to 1; in the
  // other order "first" would be overwritten by "second" and lost.
  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Mine", userDir, v3));
  EXPECT_EQ(NameIn(userDir + "/Mine.xml"), "third");
  EXPECT_EQ(NameIn(Backup("Mine", 1)), "second");
  EXPECT_EQ(NameIn(Backup("Mine", 2)), "first");

  // The exact list also rules out a third backup or a leftover temporary file.
  EXPECT_EQ(tmp.List("VelkoraWorlds/WorldFileBackups"),
            (std::vector<std::string>{"Mine.backup1.xml", "Mine.backup2.xml"}));
  // The capture covers all three saves, so finding no older backup to rotate must not count as an
  // error.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(WorldFiles, BackupsGoUnderTheUserFolderWhateverFolderTheWorldIsIn) {
  const std::string other = tmp / "Elsewhere";
  fs::create_directories(other);
  WorldSaveData a = Named("a"), b = Named("b");
  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Far", other, a));
  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Far", other, b));
  EXPECT_EQ(NameIn(Backup("Far", 1)), "a");
  // Only the world itself is here: its backup went to the user folder, under a name that carries
  // the world's name but not its folder.
  EXPECT_EQ(tmp.List("Elsewhere"), (std::vector<std::string>{"Far.xml"}));
}

TEST_F(WorldFiles, SaveStampsTheVersionAndWritesTheDocument) {
  WorldSaveData data = Named("Unnamed World");
  data.worldDef->worldDefVersion = 0.5f;
  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Fresh", userDir, data));
  // The save writes the version into the caller's own data, replacing 0.5, and not just into the
  // file.
  EXPECT_EQ(data.worldDef->worldDefVersion, 1.01f);
  // Compared byte for byte, so a changed default value or a new version number also means changing
  // the expected document.
  EXPECT_EQ(GetFile(userDir + "/Fresh.xml"), worldtest::kDefaultWorld);
  // Written atomically: no temporary file is left beside it.
  EXPECT_EQ(tmp.List("VelkoraWorlds"), (std::vector<std::string>{"Fresh.xml"}));
}

TEST_F(WorldFiles, SaveWhoseWorldFileCannotBeWrittenAnswersFalseAndWritesTheAlternate) {
  // A folder where the world file should be: the file cannot be created, but its folder takes other files.
  fs::create_directories(userDir + "/Blocked.xml");
  WorldSaveData data = Named("kept");
  engine::LogCapture log;
  // The answer stays false although the alternate is written: true means that the world file
  // itself was saved.
  EXPECT_FALSE(WorldSaveLoad::SaveToFile("Blocked", userDir, data));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Encountered a save error trying to write " + userDir + "/Blocked.xml.. Error:"));
  EXPECT_TRUE(log.Contains("writing alternate save file due to error: " + userDir + "/Blocked.xml.alternate"));
  EXPECT_EQ(NameIn(userDir + "/Blocked.xml.alternate"), "kept");
  EXPECT_TRUE(fs::is_directory(userDir + "/Blocked.xml"));
}

TEST_F(WorldFiles, SaveIntoAMissingFolderAnswersFalseWithBothFailuresLogged) {
  WorldSaveData data = Named("nowhere");
  engine::LogCapture log;
  // The alternate goes beside the world file, so a missing folder defeats both writes. Saving
  // doesn't create the folder.
  EXPECT_FALSE(WorldSaveLoad::SaveToFile("Lost", userDir + "/no/such/folder", data));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Couldn't write the alternate save file"));
}

TEST_F(WorldFiles, ABackupThatCannotBeMadeStopsTheSaveAndLosesNothing) {
  WorldSaveData v1 = Named("first"), v2 = Named("second");
  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Held", userDir, v1));
  const std::string before = GetFile(userDir + "/Held.xml");
  // The first backup's place is taken by a folder.
  fs::create_directories(Backup("Held", 1));
  engine::LogCapture log;
  // The backup is made before the world file is touched. When it fails, the old file is still
  // whole, so the save stops there and writes no alternate either.
  EXPECT_FALSE(WorldSaveLoad::SaveToFile("Held", userDir, v2));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the world was not saved"));
  EXPECT_EQ(GetFile(userDir + "/Held.xml"), before);
  EXPECT_FALSE(fs::exists(userDir + "/Held.xml.alternate"));
}

TEST_F(WorldFiles, UserWorldNamesStayInTheirFolder) {
  WorldSaveData data = Named("evil");
  // Covers climbing out, a subfolder, an absolute path, the two dot names, an empty name and the
  // backslash separator.
  const char* names[] = {"../Escape", "sub/dir", "/abs", "..", ".", "", "back\\slash"};
  for (const char* name : names) {
    engine::LogCapture log;
    EXPECT_FALSE(WorldSaveLoad::SaveToFile(name, userDir, data)) << name;
    EXPECT_EQ(WorldSaveLoad::LoadFromFile(name, false, userDir, false), nullptr) << name;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "a user world's file name may not")) << name;
  }
  EXPECT_TRUE(tmp.List("VelkoraWorlds").empty());
  // "../Escape" would have landed here, beside the user folder, where the check above can't see
  // it.
  EXPECT_EQ(tmp.List(), (std::vector<std::string>{"VelkoraWorlds"}));
}

TEST_F(WorldFiles, NothingCanBeSavedOverAWorldBeforeTheUserFolderIsKnown) {
  WorldSaveData v1 = Named("first"), v2 = Named("second");
  // This first save replaces nothing and so needs no backup; the second one does, and by then
  // there is no user folder to hold it.
  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Early", userDir, v1));
  WorldSaveLoad::SetUserDefaultWorldDir("");
  engine::LogCapture log;
  // Its backups would land in "/WorldFileBackups/" at the root of the file system.
  EXPECT_FALSE(WorldSaveLoad::SaveToFile("Early", userDir, v2));
  EXPECT_EQ(NameIn(userDir + "/Early.xml"), "first");
}

TEST_F(WorldFiles, UserWorldLoadsBackFromItsFile) {
  auto full = WorldSaveLoad::ParseXMLFromStream(worldtest::kFullWorld);
  ASSERT_TRUE(full);
  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Full", userDir, *full));
  engine::LogCapture log;
  // A read only: a full load builds templates in a scene and merges them for play (ObjectTemplatesTest).
  auto loaded = WorldSaveLoad::LoadFromFile("Full", false, userDir, false);
  ASSERT_TRUE(loaded);
  std::string again;
  WorldSaveLoad::WriteXMLToStream(*loaded, again);
  // Comparing the rewritten text checks every field the writer puts out, without listing them. As
  // saving stamps the version, the full document must already carry the current one.
  EXPECT_EQ(again, worldtest::kFullWorld);
}

TEST_F(WorldFiles, BadFilesFailTheLoadAndChangeNothingOnDisk) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  std::string unknownKind = worldtest::kDefaultWorld;
  // The 10 is the length of "<events />". If the default document no longer held that text, find
  // would give npos and replace would throw.
  unknownKind.replace(unknownKind.find("<events />"), 10, "<events><GameEventBase xsi:type=\"GE_Explode\" /></events>");
  std::string badValue = worldtest::kDefaultWorld;
  // The closing "<" is part of the 16 characters matched, so only a value of exactly 1 fits, not
  // one that merely starts with 1.
  badValue.replace(badValue.find("<cloudDensity>1<"), 16, "<cloudDensity>lots<");
  const Case cases[] = {
      {"UnknownKind", unknownKind, "xsi:type \"GE_Explode\""},
      {"BadValue", badValue, "\"lots\" is not a float"},
      {"Empty", "", "ParseXMLFromStream failed because stream length was 0"},
      {"Garbage", "not xml at all", "Couldn't load world definition. Error: "},
  };
  for (const Case& c : cases) PutFile(userDir + "/" + c.name + ".xml", c.bytes);
  const std::vector<std::string> listed = tmp.List("VelkoraWorlds");

  for (const Case& c : cases) {
    engine::LogCapture log;
    EXPECT_EQ(WorldSaveLoad::LoadFromFile(c.name, true, userDir, true), nullptr) << c.name;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << c.name;
    // Two errors are expected for each file: the cause above, and this one naming the world.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("Couldn't load xml: ") + c.name)) << c.name;
    EXPECT_EQ(GetFile(userDir + "/" + c.name + ".xml"), c.bytes) << c.name;
  }
  EXPECT_EQ(tmp.List("VelkoraWorlds"), listed);
}

TEST_F(WorldFiles, MissingUserWorldIsLogged) {
  engine::LogCapture log;
  EXPECT_EQ(WorldSaveLoad::LoadFromFile("Ghost", false, userDir, false), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Couldn't find world file: " + userDir + "/Ghost.xml"));
}

TEST_F(WorldFiles, BuiltInWorldsAreResourcesConfinedToTheDataFolder) {
  const std::string data = tmp / "data";
  PutFile(data + "/Worlds/Mini.xml", worldtest::kDefaultWorld);
  // A valid world exactly where "../../Outside" leads from data/Worlds, so the null below can't be
  // put down to a missing or broken file.
  PutFile(tmp / "Outside.xml", worldtest::kDefaultWorld);
  engine::Application::SetDataPath(data);

  {
    engine::LogCapture log;
    auto world = WorldSaveLoad::LoadFromFile("Mini", false, WorldInfo::BUILTIN_WORLD_DIR, false);
    ASSERT_TRUE(world);
    EXPECT_EQ(world->worldDef->worldName, "Unnamed World");
    // Stops the test here if there are too few lines, before they are indexed.
    ASSERT_GE(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "Mini");
    EXPECT_EQ(log.Lines()[1].text, "Loading resource...");
  }
  {
    engine::LogCapture log;
    EXPECT_EQ(WorldSaveLoad::LoadFromFile("Nope", false, WorldInfo::BUILTIN_WORLD_DIR, false), nullptr);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Couldn't load resource: Nope (directory: ./Assets/Resources/Worlds/)"));
  }
  {
    engine::LogCapture log;
    EXPECT_EQ(WorldSaveLoad::LoadFromFile("../../Outside", false, WorldInfo::BUILTIN_WORLD_DIR, false), nullptr);
    // A refused path is logged as a warning, unlike the missing resource above, which is an error.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Refused resource path"));
  }
}

TEST_F(WorldFiles, ADirectoryIsAUserFolderWhenItContainsTheUserFolder) {
  // A world saved in a subfolder of the user folder is still a user world, read as a file.
  const std::string sub = userDir + "/Shared";
  fs::create_directories(sub);
  WorldSaveData data = Named("in sub");
  ASSERT_TRUE(WorldSaveLoad::SaveToFile("Nested", sub, data));
  // The folder passed is not equal to the user folder but lies below it, so an equality test would
  // not recognise it.
  auto loaded = WorldSaveLoad::LoadFromFile("Nested", false, sub, false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->worldDef->worldName, "in sub");
}
