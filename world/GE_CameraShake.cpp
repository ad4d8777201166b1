#include "world/GE_CameraShake.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_CameraShake::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "numShakes", numShakes, Attr());
  engine::Visit(v, "positionExtents", positionExtents);
  engine::Visit(v, "rotationExtents", rotationExtents);
  engine::Visit(v, "initialDistance", initialDistance, Attr());
  engine::Visit(v, "speed", speed, Attr());
  engine::Visit(v, "decay", decay, Attr());
  engine::Visit(v, "rangeMin", rangeMin, Attr("shake_range_min"));
  engine::Visit(v, "rangeMax", rangeMax, Attr("shake_range_max"));
}
