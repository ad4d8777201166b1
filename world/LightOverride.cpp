/*
 * Pairs each field of a light override with its reflection name, so one visitor pass covers the
 * whole object. The switches and plain values also carry the attribute name used in world files,
 * while the four colours are visited without one.
 */
#include "world/LightOverride.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

void LightOverride::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "mOverrideSunColor", mOverrideSunColor, Attr("override_suncolor"));
  engine::Visit(v, "mSunColor", mSunColor);
  engine::Visit(v, "mOverrideSkyColor", mOverrideSkyColor, Attr("override_skycolor"));
  engine::Visit(v, "mSkyColor", mSkyColor);
  engine::Visit(v, "mOverrideAmbientColor", mOverrideAmbientColor, Attr("override_ambientcolor"));
  engine::Visit(v, "mAmbientColor", mAmbientColor);
  engine::Visit(v, "mOverrideScreenColor", mOverrideScreenColor, Attr("override_screencolor"));
  engine::Visit(v, "mScreenColor", mScreenColor);
  // The attribute name lacks the "sun" of the member name; changing it would stop matching files
  // that hold override_intensity.
  engine::Visit(v, "mOverrideSunIntensity", mOverrideSunIntensity, Attr("override_intensity"));
  engine::Visit(v, "mSunIntensity", mSunIntensity, Attr("intensity"));
  engine::Visit(v, "mDuration", mDuration, Attr("duration"));
  engine::Visit(v, "mBlendWeight", mBlendWeight, Attr("blendweight"));
  engine::Visit(v, "mBlendInTime", mBlendInTime, Attr("blendintime"));
  engine::Visit(v, "mBlendOutTime", mBlendOutTime, Attr("blendouttime"));
  engine::Visit(v, "mPriority", mPriority, Attr("priority"));
  engine::Visit(v, "mTag", mTag, Attr("tag"));
}
