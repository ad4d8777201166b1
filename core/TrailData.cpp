/*
 * Tints one trail through a material fetched from its twist renderer and kept on the component.
 * Initialize has to run first, since both update methods do nothing until that material exists.
 * After that, tint and twist can be updated independently and in either order.
 */
#include "core/TrailData.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

ENGINE_REGISTER_COMPONENT(TrailData)

// A copy makes its own twist material when it is initialised.
TrailData::TrailData(const TrailData& o)
    : Component(o),
      mBoosterObject(o.mBoosterObject),
      mNormalTrailColor(o.mNormalTrailColor),
      mBoostedTrailColor(o.mBoostedTrailColor),
      mNormalGlowColor(o.mNormalGlowColor),
      mBoostedGlowColor(o.mBoostedGlowColor),
      mTwist(o.mTwist) {}

void TrailData::Reflect(engine::FieldVisitor& v) {
  Component::Reflect(v);
  engine::Visit(v, "mBoosterObject", mBoosterObject);
  engine::Visit(v, "mNormalTrailColor", mNormalTrailColor);
  engine::Visit(v, "mBoostedTrailColor", mBoostedTrailColor);
  engine::Visit(v, "mNormalGlowColor", mNormalGlowColor);
  engine::Visit(v, "mBoostedGlowColor", mBoostedGlowColor);
  engine::Visit(v, "mTwist", mTwist);
}

void TrailData::Initialize(engine::Vector3 shipCentre) {
  engine::MeshRenderer* twist = mTwist.Get();
  mTwistMaterial = twist ? twist->material() : nullptr;
  if (mTwistMaterial) {
    // The twist turns the trail about the ship's axis, not its own.
    const engine::Vector3 p = transform().InverseTransformPoint(shipCentre);
    // The ship's centre in the trail's own space; x stays 0, so the shader gets only the sideways
    // part of the offset.
    mTwistMaterial->SetVector("_OriginOffset", {0, p.y, p.z, 0});
  }
  UpdateTrailColor(false);
}

void TrailData::UpdateTrailColor(bool boosting) {
  // Without a twist material the booster object is left as it is too, not just the tint.
  if (!mTwistMaterial) return;
  mTwistMaterial->SetColor(engine::ShaderIDs::TintColor(), boosting ? mBoostedTrailColor : mNormalTrailColor);
  if (engine::SceneObject* booster = mBoosterObject.Get()) booster->SetActive(boosting);
}

void TrailData::UpdateTrailTwist(float twistDegrees) {
  static const int amountId = engine::Shader::PropertyToID("_Amount");
  // Degrees to radians with the sign turned round: 90 becomes about -1.571.
  if (mTwistMaterial) mTwistMaterial->SetFloat(amountId, twistDegrees * -0.017453292f);
}
