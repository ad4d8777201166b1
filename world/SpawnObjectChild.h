// One attached part of an object definition: another definition, placed on a joint relative to its parent.
#pragma once

#include <string>

#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "world/Vector3Serialized.h"

class SpawnObjectInfo;

class SpawnObjectChild {
public:
  static constexpr const char* kReflectName = "SpawnObjectChild";

  std::string id = "empty";
  Vector3Serialized localPosition;
  Vector3Serialized localRotation;
  Vector3Serialized localScale{1, 1, 1};
  // Seconds added before the child's event runs when the parent's instance is spawned.
  float eventDelay = 0;

  // Runtime, set when the world's templates are built. childLink points into the world's ObjectDefinitions
  // and is good until that list changes.
  SpawnObjectInfo* childLink = nullptr;
  engine::Ref<engine::SceneObject> localPrefabInstance;

  void Reflect(engine::FieldVisitor& v);
};
