#include "world/GE_GameOver.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_GameOver::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "message", message, Attr());
}
