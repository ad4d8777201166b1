// One booster trail: the component on each of the controller's trail templates (GameState::mTrailPrefabs).
// The craft copies the chosen template onto each of its mount points and tints the copies every frame.
//
//   trail->Initialize(shipCentre);     // its own twist material, centred on the ship
//   trail->UpdateTrailColor(boosting); // the tint, and the booster object while a boost runs
//   trail->UpdateTrailTwist(degrees);  // the shader's twist
#pragma once

#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Material;
class MeshRenderer;
class SceneObject;
}  // namespace engine

class TrailData : public engine::Component {
  ENGINE_COMPONENT(TrailData)
  TrailData() = default;
  TrailData(const TrailData& other);

  engine::Ref<engine::SceneObject> mBoosterObject;
  engine::Color mNormalTrailColor{1, 1, 1, 0.5f};
  engine::Color mBoostedTrailColor{1, 1, 1, 1};
  engine::Color mNormalGlowColor{0.5f, 0.5f, 0.5f, 0.5f};
  engine::Color mBoostedGlowColor{1, 1, 1, 1};
  engine::Ref<engine::MeshRenderer> mTwist;
  // mTwist's own material, made by Initialize.
  std::shared_ptr<engine::Material> mTwistMaterial;

  void Initialize(engine::Vector3 shipCentre);
  void UpdateTrailColor(bool boosting);
  void UpdateTrailTwist(float twistDegrees);

  void Reflect(engine::FieldVisitor& v) override;
};
