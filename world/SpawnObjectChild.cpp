/*
 * Hands the stored fields to a visitor; childLink and localPrefabInstance are left out, since they
 * are set when templates are built.
 */
#include "world/SpawnObjectChild.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void SpawnObjectChild::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "id", id, Attr());
  engine::Visit(v, "localPosition", localPosition);
  engine::Visit(v, "localRotation", localRotation);
  engine::Visit(v, "localScale", localScale);
  engine::Visit(v, "eventDelay", eventDelay, AttrOmit("event_delay"));
}
