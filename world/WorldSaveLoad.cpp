/*
 * Turns world XML into a WorldSaveData and back. Loading picks a resource or a disk file by
 * comparing the directory with the shared user folder, passes the text through ParseXMLFromStream
 * and, on request, hands the result to load completion. Saving checks the name and the world,
 * stamps the version, builds the whole document in memory, rotates the backups and only then
 * replaces the target. The user folder must be set before the first load of a user world or the
 * first overwrite of an existing file. Failures are logged where they are found and come back as
 * null or false.
 */
#include "world/WorldSaveLoad.h"

#include <filesystem>

#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/io/xml/Xml.h"
#include "world/GameEventsCollection.h"

namespace fs = std::filesystem;

namespace {

// The static is built on first use, so other static initialisers may call this in any order. The
// getter and the setter both work on this one string.
std::string& UserDir() {
  static std::string dir;
  return dir;
}

// A user world's name comes from the player or a catalogue entry; it must not reach outside its folder.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 3 puts the NUL character in the search set; without it the literal would end there
  // and a name with an embedded NUL would pass.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void RefuseName(const std::string& name, const char* what) {
  engine::Log::Error(std::string("Refused to ") + what + " world \"" + name +
                     "\": a user world's file name may not name a folder, \"..\" or be empty");
}

bool CopyFileAtomic(const std::string& from, const std::string& to) {
  std::optional<std::string> bytes = engine::ReadFile(from);
  if (!bytes) {
    engine::Log::Error("Couldn't read " + from + " to copy it to " + to);
    return false;
  }
  return engine::WriteFileAtomic(to, *bytes);
}

}  // namespace

const std::string& WorldSaveLoad::UserDefaultWorldDir() { return UserDir(); }
void WorldSaveLoad::SetUserDefaultWorldDir(const std::string& dir) { UserDir() = dir; }

std::unique_ptr<WorldSaveData> WorldSaveLoad::LoadFromFile(const std::string& filename, bool editorMode,
                                                           const std::string& directory, bool fullyLoad) {
  const std::string& userDir = UserDir();
  std::optional<std::string> text;
  // The empty check has to come first: find("") matches at position 0 of any directory, so an
  // unset folder would otherwise make every load a file load.
  if (userDir.empty() || directory.find(userDir) == std::string::npos) {
    engine::Log::Info(filename);
    engine::Log::Info("Loading resource...");
    text = engine::Resources::LoadText("Worlds/" + filename);
    if (!text) {
      engine::Log::Error("Couldn't load resource: " + filename + " (directory: " + directory + ")");
      return nullptr;
    }
  } else {
    if (!IsPlainFileName(filename)) {
      RefuseName(filename, "load");
      return nullptr;
    }
    const std::string path = (fs::path(directory) / (filename + ".xml")).string();
    if (!engine::FileExists(path)) {
      engine::Log::Error("Couldn't find world file: " + path);
      return nullptr;
    }
    text = engine::ReadFile(path);
    if (!text) {
      engine::Log::Error("Couldn't open world file for reading: " + path);
      return nullptr;
    }
  }

  // Both branches return early without text, so the dereference holds. An empty file still reaches
  // this call and is turned down there.
  std::unique_ptr<WorldSaveData> data = ParseXMLFromStream(*text);
  if (!data) {
    engine::Log::Error("Couldn't load xml: " + filename);
    return nullptr;
  }
  if (fullyLoad) {
    if (engine::Application::isDevelopmentBuild()) engine::Log::Info("Successfully loaded and parsed " + filename);
    // ParseXMLFromStream never returns data without a worldDef, so no null test is needed here.
    PostLoadWorldDef(*data->worldDef, editorMode);
  }
  return data;
}

std::unique_ptr<WorldSaveData> WorldSaveLoad::ParseXMLFromStream(std::string_view stream) {
  if (stream.empty()) {
    engine::Log::Error("ParseXMLFromStream failed because stream length was 0");
    return nullptr;
  }
  GameEventsCollection::InitializeEventTypes();
  auto data = std::make_unique<WorldSaveData>();
  std::string error;
  if (!engine::Xml::Read(stream, *data, &error)) {
    engine::Log::Error("Couldn't load world definition. Error: " + error);
    return nullptr;
  }
  // Nothing downstream can use a document without a world, so it is a failed read.
  if (!data->worldDef) {
    engine::Log::Error("Couldn't load world definition. Error: the document has no <worldDef> element");
    return nullptr;
  }
  return data;
}

void WorldSaveLoad::WriteXMLToStream(const WorldSaveData& data, std::string& stream) {
  GameEventsCollection::InitializeEventTypes();
  stream = engine::Xml::Write(data);
}

bool WorldSaveLoad::SaveToFile(const std::string& filenameNoExt, const std::string& Directory, WorldSaveData& data) {
  if (!IsPlainFileName(filenameNoExt)) {
    RefuseName(filenameNoExt, "save");
    return false;
  }
  if (!data.worldDef) {
    engine::Log::Error("Couldn't save world " + filenameNoExt + ": there is no world definition to save");
    return false;
  }
  // Writing a merged world would replace the authored file with one that lacks those parts, so the
  // save stops before anything on disk changes.
  if (data.worldDef->bMergedForPlay) {
    engine::Log::Error("Couldn't save world " + filenameNoExt +
                       ": it was loaded for play and its templates were merged, which drops the authored children "
                       "and pattern objects; save it from a world loaded in the editor");
    return false;
  }
  // The extension is appended as text, so a dot in the name survives: "Cave.v2" becomes
  // "Cave.v2.xml".
  const std::string path = (fs::path(Directory) / filenameNoExt).string() + ".xml";
  // This changes the caller's object, and the new version stays in it even if the write below
  // fails.
  data.worldDef->worldDefVersion = WorldDefinition::WORLD_FILE_VERSION;
  return SaveXMLToUserWorldDir(data, path);
}

bool WorldSaveLoad::SaveXMLToUserWorldDir(const WorldSaveData& data, const std::string& path) {
  std::string document;
  WriteXMLToStream(data, document);

  // A path that does not exist yet has nothing to back up, so a first save skips this block and
  // works without a user folder.
  if (engine::FileExists(path)) {
    const std::string& userDir = UserDir();
    if (userDir.empty()) {
      engine::Log::Error("Couldn't back up " + path + ": the user-world folder is not set; the world was not saved");
      return false;
    }
    // Joined as text: the folder is spelled the same whatever folder the world itself lies in.
    const std::string backupDir = userDir + "/WorldFileBackups/";
    if (!engine::CreateDirectories(backupDir)) {
      engine::Log::Error("Couldn't create the backup folder " + backupDir + "; the world was not saved");
      return false;
    }
    // stem() drops only the last extension: "Cave.v2.xml" gives "Cave.v2", hence
    // "Cave.v2.backup1.xml".
    const std::string name = fs::path(path).stem().string();
    const std::string b1 = (fs::path(backupDir) / (name + ".backup1.xml")).string();
    const std::string b2 = (fs::path(backupDir) / (name + ".backup2.xml")).string();
    // Without its backups the old version would be lost to a bad save, so a failed copy stops here.
    if (engine::FileExists(b1) && !CopyFileAtomic(b1, b2)) {
      engine::Log::Error("Couldn't rotate the backup " + b1 + "; the world was not saved");
      return false;
    }
    if (!CopyFileAtomic(path, b1)) {
      engine::Log::Error("Couldn't back up " + path + "; the world was not saved");
      return false;
    }
  }

  if (engine::WriteFileAtomic(path, document)) return true;
  engine::Log::Error("Encountered a save error trying to write " + path +
                     ".. Error:the file could not be replaced (reason logged above)");
  engine::Log::Info("writing alternate save file due to error: " + path + ".alternate");
  // The result of this write is only logged. The caller gets false either way, because the world
  // file still has its old content.
  if (!engine::WriteFileAtomic(path + ".alternate", document))
    engine::Log::Error("Couldn't write the alternate save file " + path + ".alternate either");
  return false;
}
