#include "world/GE_PlayAudio.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_PlayAudio::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "sourceObject", sourceObject);
  engine::Visit(v, "audioReferenceName", audioReferenceName, Attr());
  engine::Visit(v, "loop", loop, Attr());
  engine::Visit(v, "volume", volume, Attr());
  engine::Visit(v, "maxDistance", maxDistance, Attr("max_distance"));
  engine::Visit(v, "minDistance", minDistance, Attr("min_distance"));
  engine::Visit(v, "dopplerScale", dopplerScale, Attr("doppler_scale"));
}
