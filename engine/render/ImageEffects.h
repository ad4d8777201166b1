// Full-screen effects applied after a camera has drawn, in the order they sit on the camera's object.
// A camera with at least one enabled effect draws into an off-screen image first; without effects it costs
// nothing extra.
//
//   ColorOverlay   blends its colour over the image by the colour's alpha (screen fades). Its material
//                  takes the colour as "_Color".
//   Bloom          adds a blurred copy of the bright parts (above threshold) times intensity.
//   Antialiasing   smooths edges (FXAA); multisampling comes from QualitySettings::antiAliasing.
#pragma once

#include <memory>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

enum class ImageEffectKind { ColorOverlay, Bloom, Antialiasing };

class ImageEffect : public Component {
public:
  virtual ImageEffectKind effectKind() const = 0;

protected:
  ImageEffect() = default;
  ImageEffect(const ImageEffect&) = default;
};

class ColorOverlay final : public ImageEffect {
  ENGINE_COMPONENT(ColorOverlay)
  ColorOverlay();
  ColorOverlay(const ColorOverlay&) = default;
  ImageEffectKind effectKind() const override { return ImageEffectKind::ColorOverlay; }

  Color color{0, 0, 0, 0};
  // Its "_Color" is set from color each time the effect runs.
  const std::shared_ptr<Material>& overlayMaterial() const { return mMaterial; }
  void Reflect(FieldVisitor& v) override;

private:
  std::shared_ptr<Material> mMaterial;
};

class Bloom final : public ImageEffect {
  ENGINE_COMPONENT(Bloom)
  Bloom() = default;
  Bloom(const Bloom&) = default;
  ImageEffectKind effectKind() const override { return ImageEffectKind::Bloom; }

  float threshold = 0.75f;
  float intensity = 0.6f;
  int blurIterations = 2;
  void Reflect(FieldVisitor& v) override;
};

class Antialiasing final : public ImageEffect {
  ENGINE_COMPONENT(Antialiasing)
  Antialiasing() = default;
  Antialiasing(const Antialiasing&) = default;
  ImageEffectKind effectKind() const override { return ImageEffectKind::Antialiasing; }
  void Reflect(FieldVisitor&) override {}
};

}  // namespace engine
