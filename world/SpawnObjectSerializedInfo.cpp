#include "world/SpawnObjectSerializedInfo.h"

void SpawnObjectSerializedInfo::Reflect(engine::FieldVisitor&) {}
