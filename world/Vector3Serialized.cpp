/*
 * Writes a stored vector's components as attributes or as text.
 */
#include "world/Vector3Serialized.h"

#include <cstdio>

#include "world/WorldFileFields.h"

using namespace worldfile;

namespace {
std::string Text(float f) {
  char buf[32];
  // Seven digits hide float noise: 0.1f gives 0.1, while 12345678 becomes 1.234568E+07.
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(f));
  return buf;
}
}  // namespace

void Vector3Serialized::ToStrings(const Vector3Serialized& source, std::string* target) {
  target[0] = Text(source.x);
  target[1] = Text(source.y);
  target[2] = Text(source.z);
}

void Vector3Serialized::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "x", x, Attr());
  engine::Visit(v, "y", y, Attr());
  engine::Visit(v, "z", z, Attr());
}
