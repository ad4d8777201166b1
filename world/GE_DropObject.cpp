#include "world/GE_DropObject.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_DropObject::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "objectToDrop", objectToDrop);
  engine::Visit(v, "gravityScale", gravityScale, Attr());
  engine::Visit(v, "addParentVelocityFactor", addParentVelocityFactor, Attr());
}
