// The root of a world file: one world definition (none when a document had no worldDef element).
#pragma once

#include <memory>

#include "engine/reflect/Reflect.h"
#include "world/WorldDefinition.h"

class WorldSaveData {
public:
  static constexpr const char* kReflectName = "WorldSaveData";

  std::unique_ptr<WorldDefinition> worldDef;

  void Reflect(engine::FieldVisitor& v) { engine::Visit(v, "worldDef", worldDef); }
};
