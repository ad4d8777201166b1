#include "world/GE_ExecuteEvent.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_ExecuteEvent::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "eventPath", eventPath, Attr());
  engine::Visit(v, "shareParentContext", shareParentContext, AttrOmit());
}
