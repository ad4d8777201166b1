/*
 * Folds the results of several conditions into one answer, stopping at the first result that
 * settles it.
 */
#include "world/GameEventConditionList.h"

const engine::EnumNames& ReflectEnumNames(CombineType) {
  static const engine::EnumNames names{"CombineType", {{"All", 0}, {"Any", 1}}};
  return names;
}

void GameEventConditionList::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "conditions", conditions);
  engine::Visit(v, "combineType", combineType);
}

bool GameEventConditionList::EvaluateConditions() const {
  for (const GameEventCondition& c : conditions) {
    const bool holds = c.Evaluate();
    if (combineType == CombineType::Any && holds) return true;
    if (combineType == CombineType::All && !holds) return false;
  }
  // Nothing settled it in the loop, so All has met no failure and Any no success; an empty All
  // list is therefore true.
  return combineType == CombineType::All;
}
