// A world's spawn patterns. A new collection has no list yet; reading a world file makes one, and load
// completion sees to it that there is at least one pattern.
#pragma once

#include <optional>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "world/ChunkSpawnPattern.h"

class SpawnPatternCollection {
public:
  static constexpr const char* kReflectName = "SpawnPatternCollection";

  std::optional<std::vector<ChunkSpawnPattern>> mPatterns;

  void Reflect(engine::FieldVisitor& v) { engine::Visit(v, "mPatterns", mPatterns); }
};
