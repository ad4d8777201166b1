#include "world/GE_RepeatEvent.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

const engine::EnumNames& ReflectEnumNames(GE_RepeatEvent::EndCondition) {
  static const engine::EnumNames names{"EndCondition",
                                       {{"RepeatCount", 0}, {"FixedTime", 1}, {"DistanceBehindPlayer", 2}}};
  return names;
}

void GE_RepeatEvent::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "eventPath", eventPath, Attr("event"));
  engine::Visit(v, "endCondition", endCondition, Attr());
  engine::Visit(v, "endConditionParm", endConditionParm, Attr());
}
