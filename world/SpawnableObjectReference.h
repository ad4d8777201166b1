// An object definition named by its id (the spawn event's object).
#pragma once

#include <optional>
#include <string>

#include "engine/reflect/Reflect.h"
#include "world/WorldFileFields.h"

class SpawnableObjectReference {
public:
  static constexpr const char* kReflectName = "SpawnableObjectReference";

  std::optional<std::string> objectID;

  void Reflect(engine::FieldVisitor& v) { engine::Visit(v, "objectID", objectID, worldfile::Attr()); }
};
