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

  // --- Load completion (WorldLoadCompletion.cpp) --------------------------------------------------------
  // Turns a freshly read world into templates: one per object definition, the material references resolved,
  // outside the editor one merged pattern template per pattern with static objects, every template
  // finalised (and hidden while the game runs), the patterns' class counts; then the world is fully loaded.
  // A world marked optimised is completed the same way: optimised scenes are built here, in memory.
  static void PostLoadWorldDef(WorldDefinition& worldDef, bool editorMode);
  // mat.material = the asset library's material for mat.id (none when it has none); an empty id is left be.
  static void PostLoadMaterialRef(MaterialRef& mat);
  // Merges the static objects of each pattern into a template of its own ("PatternTemplate_" + p, appended
  // to ObjectDefinitions) that the pattern spawns at cell 0, in place of those objects.
  static void OptimizeSpawnPatternObjs(WorldDefinition& worldDef);
  // Class index and radius of every template; while the game runs, the loaded hook and hiding.
  static void FinalizeSpawnPrefabs(WorldDefinition& def);

  // The default user-world folder, set once the documents folder is known (empty until then: nothing is
  // a user world and nothing can be saved).
  static const std::string& UserDefaultWorldDir();
  static void SetUserDefaultWorldDir(const std::string& dir);
};
