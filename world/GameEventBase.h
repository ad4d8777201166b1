// The base of every node of a world's scripted event tree: an identifier and optional conditions. Inner
// nodes are groups (GameEventGroup); leaves are the GE_ kinds. Files name a node's kind with xsi:type.
//
// These are the stored records; running them (Execute, requirements, object links) belongs to the event
// runtime.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "world/GameEventConditionList.h"

class GameEventBase {
public:
  static constexpr const char* kReflectName = "GameEventBase";

  // The node's name in event paths; need not be unique (the first match wins).
  std::string eventID;
  // None: the node always runs.
  std::unique_ptr<GameEventConditionList> conditions;

  GameEventBase() = default;
  GameEventBase(GameEventBase&&) noexcept = default;
  GameEventBase& operator=(GameEventBase&&) noexcept = default;
  virtual ~GameEventBase() = default;

  virtual void Reflect(engine::FieldVisitor& v);

  // The node's class name as files spell it ("GE_Spawn", "GameEventGroup").
  const char* KindName() const;
  // Kind name, " id: ", eventID (groups list their children).
  virtual std::string ToString() const;
  // The children of a group; none for a leaf.
  virtual std::vector<std::unique_ptr<GameEventBase>>* GetChildrenEvents() { return nullptr; }
  // The first child whose eventID equals childID exactly; none for a leaf or when no child matches.
  virtual GameEventBase* FindDirectChild(std::string_view childID);
  virtual int NumChildren() const { return 0; }
};
