// Enumerations of the widget toolkit in scene files are written by name ("pivot": "TopLeft"): a table of
// names per enumeration, and VisitEnumName, which reads and writes the field as that name. An unknown name is
// logged and the field keeps its value.
#pragma once

#include <cstddef>
#include <string>

#include "engine/io/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

template <class E, size_t N>
void VisitEnumName(FieldVisitor& v, const char* field, E& value, const char* const (&names)[N]) {
  size_t index = static_cast<size_t>(value);
  std::string text = index < N ? names[index] : "";
  const std::string before = text;
  Visit(v, field, text);
  if (!v.IsReading() || text == before) return;
  for (size_t i = 0; i < N; ++i)
    if (text == names[i]) {
      value = static_cast<E>(i);
      return;
    }
  std::string known;
  for (size_t i = 0; i < N; ++i) known += (i ? ", " : "") + std::string(names[i]);
  Log::Warning(std::string("Field '") + field + "': unknown value \"" + text + "\" (expected one of " + known +
               "); keeping \"" + before + "\".");
}

}  // namespace engine
