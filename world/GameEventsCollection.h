// A world's event tree. Paths never name the root itself: their first part names one of its children.
//
// The event kinds that may stand where a GameEventBase is declared (and SpawnableTextInfo where a
// SpawnObjectSerializedInfo is) are registered by InitializeEventTypes, which the world file reader and
// writer call; files naming any other xsi:type fail to read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "world/GameEventGroup.h"

class GameEventsCollection {
public:
  static constexpr const char* kReflectName = "GameEventsCollection";

  // The 18 record kinds the world file knows besides the declared ones, in this order.
  static std::vector<std::string> allEventTypes;
  // Registers them once; later calls do nothing.
  static void InitializeEventTypes();
  static std::unique_ptr<GameEventsCollection> CreateContainerInstance();

  std::unique_ptr<GameEventGroup> rootGroup = std::make_unique<GameEventGroup>("Game Events:");

  // The root group's text.
  std::string ToString() const;

  void Reflect(engine::FieldVisitor& v);
};
