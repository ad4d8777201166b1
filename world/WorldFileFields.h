// How a world-file record field is written: shorthands for engine::FieldOptions used by the records' Reflect.
//
//   engine::Visit(v, "worldName", worldName, Attr("world_name"));   // an attribute with its own name
//   engine::Visit(v, "eventID", eventID, AttrOmit(""));            // an attribute left out at its default
//   engine::Visit(v, "sunBeginRotation", sunBeginRotation);          // a child element of the field's name
#pragma once

#include "engine/reflect/Reflect.h"

namespace worldfile {

constexpr engine::FieldOptions Attr(const char* xmlName = nullptr) { return {xmlName, true, false}; }
// Left out when it equals the value a default-constructed record holds.
constexpr engine::FieldOptions AttrOmit(const char* xmlName = nullptr) { return {xmlName, true, true}; }
constexpr engine::FieldOptions Elem(const char* xmlName = nullptr) { return {xmlName, false, false}; }

}  // namespace worldfile
