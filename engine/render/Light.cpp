/*
 * Keeps enabled lights in a shared registry, which allLights() exposes, and passes their settings
 * to a visitor.
 */
#include "engine/render/Light.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

// The registry holds plain pointers, so a destroyed light must not stay listed.
Light::~Light() { RenderRegistry::lights().Remove(mSlot); }
void Light::OnEnable() { RenderRegistry::lights().Add(this, mSlot); }
void Light::OnDisable() { RenderRegistry::lights().Remove(mSlot); }
const std::vector<Light*>& Light::allLights() { return RenderRegistry::lights().items(); }

void Light::Reflect(FieldVisitor& v) {
  Visit(v, "mType", mType);
  Visit(v, "mColor", mColor);
  Visit(v, "mIntensity", mIntensity);
  Visit(v, "mRange", mRange);
  Visit(v, "mSpotAngle", mSpotAngle);
  Visit(v, "mShadows", mShadows);
  Visit(v, "mShadowStrength", mShadowStrength);
  Visit(v, "mShadowBias", mShadowBias);
  Visit(v, "mCullingMask", mCullingMask);
}

ENGINE_REGISTER_COMPONENT(Light)

}  // namespace engine
