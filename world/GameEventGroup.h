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
  std::string GetInlineTitle() const override;
  std::string GetHeaderTitle() const override;
  engine::Color GetHeaderColorTint() const override { return {0.95f, 1, 0.95f, 1}; }
  GameEventBase* AddChild(std::string_view kindName) override;
  GameEventBase* GetSelectedChild() override;
  bool SetSelectedChild(int32_t child) override;
  // Appends a default event of the kind (the editor's kind picker) and returns it.
  template <class T>
  T* CreateEvent() {
    auto e = std::make_unique<T>();
    T* raw = e.get();
    events.push_back(std::move(e));
    return raw;
  }

  // Runs the children one after the other, each to its end, in the group's context; then repeats while
  // CheckShouldRepeat says so. A pass in which nothing waited waits one frame, so a repeating group can never
  // hold the frame.
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
  // Whether the group runs its children again after repeatCountCurrent passes (contextID is not used).
  bool CheckShouldRepeat(engine::SceneObject* sourceObj, int32_t contextID, int32_t repeatCountCurrent,
                         float startTime) const;
};
