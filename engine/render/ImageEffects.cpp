/*
 * Registers the full-screen effects as components and passes their settings to a visitor.
 */
#include "engine/render/ImageEffects.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

// A copied overlay shares this material, since the defaulted copy constructor copies the
// shared_ptr.
ColorOverlay::ColorOverlay() : mMaterial(Material::Create("Unlit")) { mMaterial->SetName("ColorOverlay"); }

void ColorOverlay::Reflect(FieldVisitor& v) { Visit(v, "color", color); }

void Bloom::Reflect(FieldVisitor& v) {
  Visit(v, "threshold", threshold);
  Visit(v, "intensity", intensity);
  Visit(v, "blurIterations", blurIterations);
}

ENGINE_REGISTER_COMPONENT(ColorOverlay)
ENGINE_REGISTER_COMPONENT(Bloom)
ENGINE_REGISTER_COMPONENT(Antialiasing)

}  // namespace engine
