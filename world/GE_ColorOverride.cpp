#include "world/GE_ColorOverride.h"

void GE_ColorOverride::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  if (!colorOverride) colorOverride = std::make_shared<LightOverride>();
  engine::Visit(v, "colorOverride", *colorOverride);
}
