/*
 * Presents the rotation settings to a visitor by name; the plain values are passed with Attr(),
 * while rotationOffset, a nested value, goes without it.
 */
#include "world/RotateObjectParameters.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void RotateObjectParameters::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "moveType", moveType, Attr());
  engine::Visit(v, "Interpolate_Time", Interpolate_Time, Attr());
  engine::Visit(v, "Acceleration", Acceleration, Attr());
  engine::Visit(v, "Accelerate_MaxSpeed", Accelerate_MaxSpeed, Attr());
  engine::Visit(v, "targetOffsetSpace", targetOffsetSpace, Attr());
  engine::Visit(v, "rotationOffset", rotationOffset);
}
