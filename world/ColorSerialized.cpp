/*
 * Converts the stored integer channels to the engine's float colour and exposes them as
 * attributes.
 */
#include "world/ColorSerialized.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

engine::Color ColorSerialized::ToColor() const {
  // Dividing by a double avoids integer division: 51 gives 0.2, not 0.
  return {static_cast<float>(r / 255.0), static_cast<float>(g / 255.0), static_cast<float>(b / 255.0),
          static_cast<float>(a / 255.0)};
}

void ColorSerialized::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "r", r, Attr());
  engine::Visit(v, "g", g, Attr());
  engine::Visit(v, "b", b, Attr());
  engine::Visit(v, "a", a, Attr());
}
