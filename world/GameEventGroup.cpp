#include "world/GameEventGroup.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

const engine::EnumNames& ReflectEnumNames(RepeatConditions) {
  static const engine::EnumNames names{"RepeatConditions",
                                       {{"UntilDestroy", 0},
                                        {"Count", 1},
                                        {"FixedTime", 2},
                                        {"PlayerTimeToPass_LessThan", 3},
                                        {"PlayerDistance_X_LessThan", 4}}};
  return names;
}

void GameEventGroup::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "events", events);
  engine::Visit(v, "repeatCondition", repeatCondition, AttrOmit("repeat_condition"));
  engine::Visit(v, "bRepeat", bRepeat, AttrOmit("repeat"));
  engine::Visit(v, "repeatVal", repeatVal, AttrOmit("repeat_value"));
}

std::string GameEventGroup::ToString() const {
  std::string s = "GameEventGroup: " + eventID + "\n    Events: ";
  for (const auto& child : events) {
    s += ",";
    // A none entry has no text of its own.
    if (child) s += child->ToString();
  }
  s += "\n";
  return s;
}

GameEventBase* GameEventGroup::FindDirectChild(std::string_view childID) {
  for (const auto& child : events)
    if (child && child->eventID == childID) return child.get();
  return nullptr;
}
