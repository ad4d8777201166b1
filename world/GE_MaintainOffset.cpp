#include "world/GE_MaintainOffset.h"

void GE_MaintainOffset::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToMove", objectToMove);
  engine::Visit(v, "targetObject", targetObject);
  engine::Visit(v, "offset", offset);
  engine::Visit(v, "clampX", clampX);
  engine::Visit(v, "clampY", clampY);
  engine::Visit(v, "clampZ", clampZ);
}
