#include "world/GE_3DText.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_3DText::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "text", text, Attr());
  engine::Visit(v, "subtext", subtext, Attr());
}
