/*
 * Holds the base record's empty field visit and its copy through the virtual Clone.
 */
#include "world/SpawnObjectSerializedInfo.h"

void SpawnObjectSerializedInfo::Reflect(engine::FieldVisitor&) {}

std::unique_ptr<SpawnObjectSerializedInfo> SpawnObjectSerializedInfo::Clone() const {
  return std::make_unique<SpawnObjectSerializedInfo>(*this);
}
