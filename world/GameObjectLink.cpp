/*
 * Describes a link's two fields and the names of its target kinds to the reflection system, so
 * that a visitor can process them.
 */
#include "world/GameObjectLink.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

const engine::EnumNames& ReflectEnumNames(GameObjectType) {
  static const engine::EnumNames names{
      "GameObjectType", {{"None", 0}, {"Player", 1}, {"MainCamera", 2}, {"NamedObject", 3}, {"EventSource", 4}}};
  return names;
}

void GameObjectLink::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "type", type, Attr());
  engine::Visit(v, "optionalObjectName", optionalObjectName, AttrOmit());
}
