/*
 * Offers the key's sun angle and both colours to a visitor by name.
 */
#include "world/SkyColorMoment.h"

void SkyColorMoment::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "mTime", mTime);
  engine::Visit(v, "mSkyColor", mSkyColor);
  engine::Visit(v, "mSunsetColor", mSunsetColor);
}
