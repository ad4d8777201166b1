/*
 * Visits the two texts as attributes after the base's fields, and clones the record as its own
 * type, keeping both texts.
 */
#include "world/SpawnableTextInfo.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void SpawnableTextInfo::Reflect(engine::FieldVisitor& v) {
  SpawnObjectSerializedInfo::Reflect(v);
  engine::Visit(v, "titleText", titleText, Attr());
  engine::Visit(v, "subtitleText", subtitleText, Attr());
}

std::unique_ptr<SpawnObjectSerializedInfo> SpawnableTextInfo::Clone() const {
  return std::make_unique<SpawnableTextInfo>(*this);
}
