/*
 * Recognises built-in worlds by finding the built-in folder within their path.
 */
#include "world/WorldInfo.h"

bool WorldInfo::IsBuiltInWorld() const {
  return localFile.folder && localFile.folder->find(BUILTIN_WORLD_DIR) != std::string::npos;
}
