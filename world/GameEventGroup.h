// A group runs its children one after the other, each to its end, and can repeat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "world/GameEventBase.h"

// When a repeating group runs its children again.
enum class RepeatConditions : int32_t {
  UntilDestroy = 0,
  Count = 1,
  FixedTime = 2,
  PlayerTimeToPass_LessThan = 3,
  PlayerDistance_X_LessThan = 4,
};
const engine::EnumNames& ReflectEnumNames(RepeatConditions);

class GameEventGroup : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GameEventGroup";

  // Editor state, never stored.
  int32_t selectedChildIndex = -1;
  engine::Vector2 eventGroupsSliderPos;

  // In run order; an entry may be none (skipped when the group runs).
  std::vector<std::unique_ptr<GameEventBase>> events;
  RepeatConditions repeatCondition = RepeatConditions::UntilDestroy;
  bool bRepeat = false;
  float repeatVal = 0;

  GameEventGroup() = default;
  explicit GameEventGroup(std::string id) { eventID = std::move(id); }

  void Reflect(engine::FieldVisitor& v) override;

  // "GameEventGroup: " + eventID + "\n    Events: ", then "," + each child's text, then "\n".
  std::string ToString() const override;
  std::vector<std::unique_ptr<GameEventBase>>* GetChildrenEvents() override { return &events; }
  GameEventBase* FindDirectChild(std::string_view childID) override;
  int NumChildren() const override { return static_cast<int>(events.size()); }
};
