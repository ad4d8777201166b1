#include "world/GE_Spawn.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_Spawn::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "offset", offset);
  engine::Visit(v, "spawnObjRef", spawnObjRef);
  engine::Visit(v, "relativeToObj", relativeToObj);
  engine::Visit(v, "attachToRelativeObj", attachToRelativeObj, Attr());
  engine::Visit(v, "spawnedObjectName", spawnedObjectName, Attr());
  engine::Visit(v, "lifetime", lifetime, Attr());
  engine::Visit(v, "fireEvent", fireEvent, Attr("spawnFireEvent"));
  engine::Visit(v, "spawnedLimit", spawnedLimit, Attr());
  engine::Visit(v, "spawnedLimitIDTag", spawnedLimitIDTag, Attr("spawnedLimitTag"));
}
