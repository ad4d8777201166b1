// How a game event names the scene object it acts on. A NamedObject link finds the active object called
// optionalObjectName followed by the execution's context id, so nodes of one execution find each other's
// objects and not those of other executions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/reflect/Reflect.h"

enum class GameObjectType : int32_t { None = 0, Player = 1, MainCamera = 2, NamedObject = 3, EventSource = 4 };
const engine::EnumNames& ReflectEnumNames(GameObjectType);

class GameObjectLink {
public:
  static constexpr const char* kReflectName = "GameObjectLink";

  GameObjectType type = GameObjectType::EventSource;
  std::string optionalObjectName;

  GameObjectLink() = default;
  GameObjectLink(GameObjectType type_, std::string name) : type(type_), optionalObjectName(std::move(name)) {}

  void Reflect(engine::FieldVisitor& v);
};
