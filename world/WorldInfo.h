// A world catalogue entry (built-in, local user world, or offered by the platform): what the menus show and
// where the world's file lies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "world/LocalFile.h"

namespace engine {
class Texture;
}
class PlatformWorldInfoDetails;
class WorldSaveData;
// The progression items; Undefined (0) means a world needs none.
enum class ItemID : int32_t;

class WorldInfo {
public:
  enum class PrecacheState : int32_t { NotPrecached = 0, Precached = 1, Loading = 2 };

  // The folder of the built-in worlds, as catalogue entries spell it.
  static constexpr const char* BUILTIN_WORLD_DIR = "./Assets/Resources/Worlds/";

  // The world's id at a platform's world service; nothing in the program sets or reads it.
  std::optional<std::string> objectId;
  std::optional<std::string> name;
  std::optional<std::string> description;
  LocalFile localFile;
  std::optional<std::string> previewImgFile;
  std::string author;
  // Runs submit scores and count toward statistics.
  bool hasLeaderboards = false;
  // Loaded from its preloaded definition and optimised scene.
  bool optimizedLoad = false;
  // Negative hides the rating.
  float rating = 0;
  int32_t numRatings = 0;
  int32_t version = 1;
  bool showInMainMenu = false;
  bool showInEditorSelection = false;
  std::shared_ptr<engine::Texture> previewTexture;
  ItemID requiredItemID{};
  std::shared_ptr<PlatformWorldInfoDetails> platformDetails;
  PrecacheState precacheMetadataState = PrecacheState::NotPrecached;
  // A world already read, used instead of reading the file again.
  std::shared_ptr<WorldSaveData> cachedWorldData;

  WorldInfo() = default;
  WorldInfo(const WorldInfo&) = default;
  WorldInfo(WorldInfo&&) noexcept = default;
  WorldInfo& operator=(const WorldInfo&) = default;
  WorldInfo& operator=(WorldInfo&&) noexcept = default;
  virtual ~WorldInfo() = default;

  // True when the folder is known and contains the built-in world folder.
  bool IsBuiltInWorld() const;
};
