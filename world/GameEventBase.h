// The base of every node of a world's scripted event tree: an identifier and optional conditions. Inner
// nodes are groups (GameEventGroup); leaves are the GE_ kinds. Files name a node's kind with xsi:type.
//
// Execute makes the routine of one execution for a source object; the caller starts it on the source (see
// GameEventStateManager), so the event stops with its source. Records are shared by every execution.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Routine.h"
#include "world/GameEventConditionList.h"
#include "world/GameObjectLink.h"

class Player;
class SpawnObjectScriptBase;
namespace engine {
class SceneObject;
}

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
  // eventID + " (" + kind name + ")".
  std::string GetLabel() const;

  // --- For the world editor's event rows ----------------------------------------------------------------
  // eventID, or the kind name when it is empty (groups add their child count).
  virtual std::string GetInlineTitle() const;
  // The kind name, under the eventID when there is one (groups add their child count).
  virtual std::string GetHeaderTitle() const;
  virtual engine::Color GetHeaderColorTint() const { return engine::Color::white(); }
  // Appends a default event of the registered kind of that name (nothing for a leaf or an unknown kind).
  virtual GameEventBase* AddChild(std::string_view kindName);
  virtual GameEventBase* GetSelectedChild() { return nullptr; }
  // Clears the selection; true when there was one (a leaf has none).
  virtual bool SetSelectedChild(int32_t child);

  // --- Running --------------------------------------------------------------------------------------------
  // The routine of one execution; the base's ends at its first step without doing anything.
  virtual engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID);
  // Whether the node may run now: no conditions, or its conditions hold.
  bool MeetsRequirements() const;
  // The scene object a link names (logging "Couldn't find object from link!" when it names nothing there).
  static engine::SceneObject* FindObjectFromLink(const GameObjectLink& link, engine::SceneObject* sourceObj,
                                                 int32_t contextID);
  // The craft's x one frame ahead; 0 without a craft.
  static float PredictPlayerPostion(const Player* p);
  static float EaseInSine(float t);
  static float EaseInQuadratic(float t) { return t * t; }
};
