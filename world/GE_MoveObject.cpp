#include "world/GE_MoveObject.h"

void GE_MoveObject::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToMove", objectToMove);
  engine::Visit(v, "targetObject", targetObject);
  engine::Visit(v, "moveParms", moveParms);
}
