#include "world/GE_RotateObject.h"

void GE_RotateObject::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToRotate", objectToRotate);
  engine::Visit(v, "targetObject", targetObject);
  engine::Visit(v, "rotateParms", rotateParms);
}
