/*
 * Shakes a camera by adding sine-shaped jolts to its local position and rotation. Shake() adds the
 * component when needed and queues a shake; each LateUpdate() advances the queue, sums the offsets
 * and writes base plus offset, and Restore() puts the base back once the queue is empty.
 * Remembering both the base and the last written placement shows whether something else has moved
 * the camera in between. A static list of references lets CancelShake() and IsShaking() reach the
 * components that Shake() added.
 */
#include "engine/render/CameraShake.h"

#include <algorithm>

#include "engine/math/Mathf.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CameraShake)

namespace {
std::vector<Ref<CameraShake>>& Shakers() {
  static std::vector<Ref<CameraShake>> s;
  return s;
}
}  // namespace

void CameraShake::Shake(SceneObject& camera, const CameraShakeParams& params) {
  if (params.numShakes <= 0) return;
  CameraShake* c = camera.GetComponent<CameraShake>();
  if (!c) {
    c = camera.AddComponent<CameraShake>();
    auto& all = Shakers();
    // References to destroyed components are dropped here, so the list doesn't grow with them.
    std::erase_if(all, [](const Ref<CameraShake>& r) { return !r; });
    all.emplace_back(c);
  }
  // newestShake() points into this vector, so its result must not be kept across a call that adds
  // or removes shakes.
  if (c->mShakes.capacity() == 0) c->mShakes.reserve(8);
  Active a;
  a.params = params;
  // Speed 0 would make a jolt infinitely long and the shake would never end.
  a.params.speed = params.speed > 0 ? params.speed : 1;
  a.params.decay = Mathf::Clamp01(params.decay);
  c->NewJolt(a);
  c->mShakes.push_back(a);
}

void CameraShake::CancelShake() {
  for (const Ref<CameraShake>& r : Shakers())
    if (CameraShake* c = r.Get()) {
      c->mShakes.clear();
      c->Restore();
    }
}

bool CameraShake::IsShaking() {
  for (const Ref<CameraShake>& r : Shakers())
    if (CameraShake* c = r.Get(); c && c->shaking()) return true;
  return false;
}

void CameraShake::NewJolt(Active& a) {
  auto sign = [this] {
    // A xorshift step; the state must never be set to 0, since it would then stay 0.
    mRandom ^= mRandom << 13;
    mRandom ^= mRandom >> 17;
    mRandom ^= mRandom << 5;
    return (mRandom & 1u) ? 1.0f : -1.0f;
  };
  // Decay 0.5 gives strengths 1, 0.5, 0.25 for jolts 0, 1, 2.
  const float strength = Mathf::Pow(1.0f - a.params.decay, static_cast<float>(a.jolt));
  const Vector3 p = a.params.positionAmount, r = a.params.rotationAmount;
  // Each axis moves by its full amount with a random sign, while distance always pushes towards
  // -z.
  a.direction = Vector3{p.x * sign(), p.y * sign(), p.z * sign() - a.params.distance} * strength;
  a.turn = Vector3{r.x * sign(), r.y * sign(), r.z * sign()} * strength;
  a.joltTime = 0;
}

void CameraShake::LateUpdate() {
  if (mShakes.empty()) return;
  Transform& t = transform();
  // If the camera still stands where the last frame's shake wrote it, the old base is kept; taking
  // the shaken placement as base would make the offsets pile up.
  if (!mApplied || t.localPosition() != mWrittenPosition) mBasePosition = t.localPosition();
  if (!mApplied || Quaternion::Dot(t.localRotation(), mWrittenRotation) < 0.9999999f) mBaseRotation = t.localRotation();

  World& w = World::Get();
  Vector3 offset;
  Vector3 turn;
  for (Active& a : mShakes) {
    const float dt = a.params.multiplyByTimeScale ? w.deltaTime() : w.unscaledDeltaTime();
    const float joltLength = 0.1f / a.params.speed;
    a.joltTime += dt;
    // A long frame can finish several jolts: with length 0.1 and 0.25 on the clock, two end and
    // 0.05 carries over. NewJolt() zeroes the clock, so the remainder is put back after it.
    while (a.joltTime >= joltLength && a.jolt < a.params.numShakes) {
      const float over = a.joltTime - joltLength;
      ++a.jolt;
      if (a.jolt < a.params.numShakes) NewJolt(a);
      a.joltTime = over;
    }
    if (a.jolt >= a.params.numShakes) continue;
    // Out and back within one jolt.
    const float s = Mathf::Sin(Mathf::PI * a.joltTime / joltLength);
    offset += a.direction * s;
    turn += a.turn * s;
  }
  std::erase_if(mShakes, [](const Active& a) { return a.jolt >= a.params.numShakes; });

  mPositionOffset = offset;
  mRotationOffset = Quaternion::Euler(turn);
  // The offset is turned by the base rotation, so it runs along the camera's own axes.
  mWrittenPosition = mBasePosition + mBaseRotation * offset;
  mWrittenRotation = mBaseRotation * mRotationOffset;
  t.SetLocalPosition(mWrittenPosition);
  t.SetLocalRotation(mWrittenRotation);
  mApplied = true;
  if (mShakes.empty()) Restore();
}

void CameraShake::Restore() {
  if (!mApplied) return;
  Transform& t = transform();
  // Only undo what the shake itself wrote.
  if (t.localPosition() == mWrittenPosition) t.SetLocalPosition(mBasePosition);
  // Position and rotation are checked apart, so one that something else has set is kept while the
  // other goes back.
  if (Quaternion::Dot(t.localRotation(), mWrittenRotation) >= 0.9999999f) t.SetLocalRotation(mBaseRotation);
  mApplied = false;
  mPositionOffset = Vector3{};
  mRotationOffset = Quaternion::identity();
}

void CameraShake::OnDisable() {
  // Dropping the shakes means that enabling the component again doesn't resume them.
  mShakes.clear();
  Restore();
}

void CameraShake::OnDestroy() {
  std::erase_if(Shakers(), [this](const Ref<CameraShake>& r) { return !r || r.Get() == this; });
}

}  // namespace engine
