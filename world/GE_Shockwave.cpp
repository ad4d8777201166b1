#include "world/GE_Shockwave.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_Shockwave::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "sourceObject", sourceObject);
  engine::Visit(v, "startRadius", startRadius, Attr());
  engine::Visit(v, "endRadius", endRadius, Attr());
  engine::Visit(v, "duration", duration, Attr());
  engine::Visit(v, "hitPlayerEventID", hitPlayerEventID, Attr());
  engine::Visit(v, "drawSphere", drawSphere, Attr());
  engine::Visit(v, "mShockwaveMaterial", mShockwaveMaterial);
}
