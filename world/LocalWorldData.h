// A catalogue entry made from its values in one go: the built-in worlds and new user worlds.
#pragma once

#include <string>

#include "world/WorldInfo.h"

class LocalWorldData : public WorldInfo {
public:
  LocalWorldData() = default;
  LocalWorldData(std::string name, std::string description, std::string fileName, std::string folder,
                 bool showInMainMenu, bool showInEditorSelection, bool hasLeaderboards, ItemID requiredItem,
                 bool optimizedLoad);
};
