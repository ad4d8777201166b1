/*
 * Presents a definition's stored fields to a visitor, some with another name given to Attr, such
 * as EventName for GameEventName. The runtime fields, from templateObject to gameEvent, are not
 * visited, so they have to be filled after a definition is read.
 */
#include "world/SpawnObjectInfo.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void SpawnObjectInfo::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "id", id, Attr());
  engine::Visit(v, "primitiveID", primitiveID, Attr("primitive_id"));
  engine::Visit(v, "primitiveData", primitiveData);
  engine::Visit(v, "material", material);
  engine::Visit(v, "mMaterialOverrideChildren", mMaterialOverrideChildren, AttrOmit("material_overrides_children"));
  engine::Visit(v, "GameEventName", GameEventName, Attr("EventName"));
  engine::Visit(v, "name", name, Attr());
  engine::Visit(v, "noCollision", noCollision, Attr("no_collision"));
  engine::Visit(v, "childrenSpawnInfos", childrenSpawnInfos);
  engine::Visit(v, "offset", offset);
  engine::Visit(v, "rotation", rotation);
  engine::Visit(v, "scale", scale);
}
