#include "world/GE_Destroy.h"

void GE_Destroy::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToDelete", objectToDelete);
}
