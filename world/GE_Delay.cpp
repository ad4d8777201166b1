#include "world/GE_Delay.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

const engine::EnumNames& ReflectEnumNames(GE_Delay::DelayType) {
  static const engine::EnumNames names{
      "DelayType", {{"Seconds", 0}, {"PlayerDistance_X_LessThan", 1}, {"PlayerTimeToPass_LessThan", 2}}};
  return names;
}

void GE_Delay::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "delayTime", delayTime, Attr());
  engine::Visit(v, "delayType", delayType, Attr());
}
