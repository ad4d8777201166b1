// One object definition of a world. Its position in WorldDefinition::ObjectDefinitions is its class index,
// by which patterns, pools and spawned objects name the kind of an object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "world/MaterialRef.h"
#include "world/SpawnObjectChild.h"
#include "world/SpawnObjectSerializedInfo.h"
#include "world/Vector3Serialized.h"

class GameEventBase;

class SpawnObjectInfo {
public:
  static constexpr const char* kReflectName = "SpawnObjectInfo";

  // Unique within the world; children, spawn events and lookups refer to it.
  std::string id;
  // The asset-library base object the template is built from; "empty" names the empty base object.
  std::optional<std::string> primitiveID;
  std::unique_ptr<SpawnObjectSerializedInfo> primitiveData;
  // An id the asset library does not know keeps the base object's materials ("default" does so quietly).
  MaterialRef material{"default", nullptr};
  bool mMaterialOverrideChildren = false;
  // Path of the game event run when an instance is spawned; a non-empty value makes the definition dynamic.
  std::string GameEventName;
  std::optional<std::string> name;
  bool noCollision = false;
  std::vector<SpawnObjectChild> childrenSpawnInfos;
  // Relative to the centre of the pattern cell.
  Vector3Serialized offset;
  // Euler degrees, applied after the base object's own rotation.
  Vector3Serialized rotation;
  // Multiplied component by component with the base object's own scale.
  Vector3Serialized scale{1, 1, 1};

  // Runtime, filled when the world's templates are built; never stored.
  engine::Ref<engine::SceneObject> templateObject;
  float complexity = 0;
  bool isDynamic = false;
  bool combineChildren = false;
  // The event GameEventName resolves to, in this world's or the shared event tree.
  GameEventBase* gameEvent = nullptr;

  void Reflect(engine::FieldVisitor& v);
};
