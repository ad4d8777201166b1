// Reading and writing world files. Built-in worlds are read-only resources under data/Worlds/; user worlds
// are files in the user-world folder, saved with two rotating backups in its "WorldFileBackups" folder.
//
//   auto world = WorldSaveLoad::LoadFromFile("Basic", false, GameState::BUILTIN_WORLD_DIR, false);
//   if (!world) ...;                                       // already logged
//   WorldSaveLoad::SaveToFile("MyWorld", userWorldDir, *world);   // false: the file was not written
//
// A directory that contains the user-world folder names files; any other names built-in resources.
// World names are outside input: a user world's file name must be a plain name (no folders, no ".."),
// and resource names stay inside data/.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "world/WorldSaveData.h"

class WorldSaveLoad {
public:
  // filename has no extension. None (with a log line) for a missing resource or file, an empty or malformed
  // document, a value of the wrong form or an unknown xsi:type. With fullyLoad, load completion runs first.
  static std::unique_ptr<WorldSaveData> LoadFromFile(const std::string& filename, bool editorMode,
                                                     const std::string& directory, bool fullyLoad);
  // Stamps the version into data and writes Directory/filenameNoExt.xml with backups. False when the world
  // file itself was not written (even if the ".alternate" copy was).
  static bool SaveToFile(const std::string& filenameNoExt, const std::string& Directory, WorldSaveData& data);
  static std::unique_ptr<WorldSaveData> ParseXMLFromStream(std::string_view stream);
  static void WriteXMLToStream(const WorldSaveData& data, std::string& stream);
  // The write with backups; when the target cannot be written, the document goes to path + ".alternate"
  // and the answer is false. A backup that cannot be made stops the save before the world file is touched.
  static bool SaveXMLToUserWorldDir(const WorldSaveData& data, const std::string& path);

  // Load completion: templates, pattern templates and pattern metadata for a freshly read world.
  static void PostLoadWorldDef(WorldDefinition& worldDef, bool editorMode);

  // The default user-world folder, set once the documents folder is known (empty until then: nothing is
  // a user world and nothing can be saved).
  static const std::string& UserDefaultWorldDir();
  static void SetUserDefaultWorldDir(const std::string& dir);
};
