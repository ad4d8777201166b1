/*
 * Exposes just the stored id; the resolved material stays out.
 */
#include "world/MaterialRef.h"

#include "world/WorldFileFields.h"

void MaterialRef::Reflect(engine::FieldVisitor& v) { engine::Visit(v, "id", id, worldfile::Elem()); }
