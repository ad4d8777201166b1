/*
 * Fills a catalogue entry from its constructor arguments. The fields are inherited from WorldInfo,
 * so they are assigned in the body: an initialiser list cannot name a base class's members.
 */
#include "world/LocalWorldData.h"

#include <utility>

LocalWorldData::LocalWorldData(std::string name_, std::string description_, std::string fileName, std::string folder,
                               bool showInMainMenu_, bool showInEditorSelection_, bool hasLeaderboards_,
                               ItemID requiredItem, bool optimizedLoad_) {
  name = std::move(name_);
  description = std::move(description_);
  localFile.name = std::move(fileName);
  localFile.folder = std::move(folder);
  showInMainMenu = showInMainMenu_;
  showInEditorSelection = showInEditorSelection_;
  hasLeaderboards = hasLeaderboards_;
  requiredItemID = requiredItem;
  optimizedLoad = optimizedLoad_;
}
