/*
 * Supplies the reflection data of a move: the text names of its two enums and the list of its
 * fields.
 */
#include "world/MoveObjectParameters.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

// The unnamed parameter just selects the overload by enum type. The table is built on the first
// call and shared afterwards; its numbers must stay equal to the enum's values.
const engine::EnumNames& ReflectEnumNames(MoveObjectType) {
  static const engine::EnumNames names{"MoveObjectType",
                                       {{"Interpolate_Linear", 0},
                                        {"Interpolate_Smooth", 1},
                                        {"Interpolate_EaseIn", 2},
                                        {"Ineterpolate_EaseInSteep", 3},
                                        {"Accelerate", 4}}};
  return names;
}

const engine::EnumNames& ReflectEnumNames(OffsetSpace) {
  static const engine::EnumNames names{"OffsetSpace", {{"World", 0}, {"Local", 1}}};
  return names;
}

void MoveObjectParameters::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "moveType", moveType, Attr());
  engine::Visit(v, "Interpolate_Time", Interpolate_Time, Attr());
  engine::Visit(v, "Acceleration", Acceleration, Attr());
  engine::Visit(v, "Accelerate_MaxSpeed", Accelerate_MaxSpeed, Attr());
  engine::Visit(v, "targetOffsetSpace", targetOffsetSpace, Attr());
  engine::Visit(v, "faceMovementDirection", faceMovementDirection, Attr());
  // Visited without Attr, unlike the single-value fields above.
  engine::Visit(v, "offset", offset);
}
