/*
 * Keeps a collider's world-space shape in step with its transform and its place in the current
 * PhysicsWorld in step with being enabled. Edits and moves leave a dirty flag or a newer transform
 * stamp behind; SyncShape sees either and has the subclass rebuild the shape through
 * BuildWorldShape. Enabling and disabling attach to and detach from the world, which settles its
 * lists later, in a flush. The static list of enabled colliders is kept apart from any world, so
 * that a world made later can take them in.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefetch.h"
#include "engine/scene/SceneObject.h"

namespace engine {

using physics_detail::ShapeState;

std::vector<Collider*> Collider::sEnabled;

Collider::Collider() : mState(std::make_unique<ShapeState>()) {}

// The copy starts outside the enabled list and any world, with no body looked up; its own OnEnable
// sets these.
Collider::Collider(const Collider& other)
    : Component(other), mState(std::make_unique<ShapeState>()), mIsTrigger(other.mIsTrigger) {
  mState->kind = other.mState->kind;
}

Collider::~Collider() {
  // Normally OnDisable has already done this; a collider can also go with its world's teardown.
  if (PhysicsWorld* w = mMembership.world) w->impl().Detach(*this);
  // Detach only queues the collider for the next flush. Resolve takes it off that queue and
  // applies the removal at once, so the world keeps no pointer to a destroyed collider.
  if (PhysicsWorld* w = mMembership.pendingIn) w->impl().Resolve(*this);
  if (mEnabledIndex >= 0) {
    // The last entry fills the gap: removing A from [A, B, C] leaves [C, B] with C's index 0. If
    // this is the last entry it is written over itself, so the index is set to -1 only afterwards.
    sEnabled[static_cast<size_t>(mEnabledIndex)] = sEnabled.back();
    sEnabled[static_cast<size_t>(mEnabledIndex)]->mEnabledIndex = mEnabledIndex;
    sEnabled.pop_back();
    mEnabledIndex = -1;
  }
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == mIsTrigger) return;
  mIsTrigger = trigger;
  if (PhysicsWorld* w = mMembership.world) w->impl().TriggerChanged(*this);
}

Bounds Collider::bounds() {
  SyncShape();
  // SyncShape has used up the change, so the world's next sync would find nothing new and skip the
  // broad phase. It has to be told here or it would keep the old box.
  if (PhysicsWorld* w = mMembership.world) w->impl().UpdateLeaf(*this);
  Bounds b;
  b.SetMinMax(mState->aabbMin, mState->aabbMax);
  return b;
}

Rigidbody* Collider::attachedRigidbody() const { return mBody.Get(); }

bool Collider::inWorld() const { return mMembership.world != nullptr; }

void Collider::Reflect(FieldVisitor& v) {
  bool trigger = mIsTrigger;
  Visit(v, "mIsTrigger", trigger);
  // Read through a local, so that SetIsTrigger still sees the old value and tells the world of a
  // change.
  if (v.IsReading()) SetIsTrigger(trigger);
}

void Collider::OnEnable() {
  // Membership, box and placement: what syncing writes. No more: a pool switching many colliders would
  // fill the core's queue of trips to memory and wait on it.
  PrefetchLines(mState.get(), 192);
  if (mEnabledIndex < 0) {
    mEnabledIndex = static_cast<int>(sEnabled.size());
    sEnabled.push_back(this);
  }
  // Pools switch colliders on and off all the time: look for the body again only if something above changed.
  if (mBodyStamp != transform().ancestryStamp()) ResolveBody();
  mState->dirty = true;
  transform().AddObserver(this);
  // With no current world the collider just stays in sEnabled; PhysicsWorld attaches it from there
  // when one is created.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl().Attach(*this);
}

void Collider::OnDisable() {
  // Membership, box and placement: what a pool's switch back on writes, on its way while the object moves.
  PrefetchLines(mState.get(), 192);
  // Moves made while disabled go unnoticed; OnEnable makes up for it by marking the shape dirty.
  transform().RemoveObserver(this);
  if (PhysicsWorld* w = mMembership.world) w->impl().Detach(*this);
  if (mEnabledIndex >= 0) {
    Collider* last = sEnabled.back();
    sEnabled[static_cast<size_t>(mEnabledIndex)] = last;
    last->mEnabledIndex = mEnabledIndex;
    sEnabled.pop_back();
    mEnabledIndex = -1;
  }
}

void Collider::OnTransformChanged() {
  // Only queues the collider, once however often it moves; the shape is rebuilt when the world
  // syncs or someone asks for it.
  if (PhysicsWorld* w = mMembership.world) w->impl().TransformChanged(*this);
}

bool Collider::SyncShape() {
  ShapeState& s = *mState;
  uint32_t stamp = transform().changeStamp();
  // False means the shape was already current, which callers use to skip the broad phase update.
  if (!s.dirty && stamp == s.stamp) return false;
  s.stamp = stamp;
  s.dirty = false;
  BuildWorldShape(s);
  return true;
}

void Collider::ResolveBody() {
  mBody = gameObject().GetComponentInParent<Rigidbody>();
  mBodyStamp = transform().ancestryStamp();
}

void Collider::ShapeChanged() {
  // Outside a world the flag is enough, since attaching or asking for bounds builds the shape.
  mState->dirty = true;
  if (PhysicsWorld* w = mMembership.world) {
    SyncShape();
    w->impl().UpdateLeaf(*this);
  }
}

namespace {
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

// --- BoxCollider -------------------------------------------------------------------------------------------

void BoxCollider::SetCenter(Vector3 c) {
  mCenter = c;
  ShapeChanged();
}
void BoxCollider::SetSize(Vector3 s) {
  mSize = s;
  ShapeChanged();
}
void BoxCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  Visit(v, "mCenter", mCenter);
  Visit(v, "mSize", mSize);
  if (v.IsReading()) ShapeChanged();
}
void BoxCollider::BuildWorldShape(ShapeState& s) {
  Transform& t = transform();
  // Half extents, made positive so that a mirrored object keeps a valid box: size (2, 1, 4) under
  // scale (-1, 2, 1) gives (1, 1, 2).
  s.SetBox(t.TransformPoint(mCenter), t.rotation(), Abs(Vector3::Scale(mSize, t.lossyScale())) * 0.5f);
}

// --- SphereCollider ----------------------------------------------------------------------------------------

void SphereCollider::SetCenter(Vector3 c) {
  mCenter = c;
  ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
  mRadius = r;
  ShapeChanged();
}
void SphereCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  Visit(v, "mCenter", mCenter);
  Visit(v, "mRadius", mRadius);
  if (v.IsReading()) ShapeChanged();
}
void SphereCollider::BuildWorldShape(ShapeState& s) {
  Transform& t = transform();
  Vector3 sc = t.lossyScale();
  // A radius of 0.5 under scale (1, -3, 2) becomes 1.5.
  s.SetSphere(t.TransformPoint(mCenter), std::fabs(mRadius) * std::max(MaxAbs(sc.x, sc.y), std::fabs(sc.z)));
}

// --- CapsuleCollider ---------------------------------------------------------------------------------------

void CapsuleCollider::SetCenter(Vector3 c) {
  mCenter = c;
  ShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
  mRadius = r;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  mHeight = h;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  mDirection = std::clamp(axis, 0, 2);
  ShapeChanged();
}
void CapsuleCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  Visit(v, "mCenter", mCenter);
  Visit(v, "mRadius", mRadius);
  Visit(v, "mHeight", mHeight);
  Visit(v, "mDirection", mDirection);
  if (v.IsReading()) {
    // Reading writes the field directly, past SetDirection; BuildWorldShape uses it as a component
    // index, so it must be 0 to 2.
    mDirection = std::clamp(mDirection, 0, 2);
    ShapeChanged();
  }
}
void CapsuleCollider::BuildWorldShape(ShapeState& s) {
  Transform& t = transform();
  Vector3 sc = Abs(t.lossyScale());
  // i is the capsule's own axis, j and k the two across it; direction 1 gives j = 2 and k = 0.
  int i = mDirection, j = (i + 1) % 3, k = (i + 2) % 3;
  Vector3 axis;
  axis[i] = 1;
  float radius = std::fabs(mRadius) * std::max(sc[j], sc[k]);
  // Never shorter than its two caps, so the half length passed on can't go negative. Radius 0.5
  // and height 2 along y under scale (2, 1, 1) give radius 1, height 2 and half length 0, which is
  // a sphere.
  float height = std::max(std::fabs(mHeight) * sc[i], 2 * radius);
  s.SetCapsule(t.TransformPoint(mCenter), (t.rotation() * axis).normalized(), radius, height * 0.5f - radius);
}

ENGINE_REGISTER_COMPONENT(BoxCollider)
ENGINE_REGISTER_COMPONENT(SphereCollider)
ENGINE_REGISTER_COMPONENT(CapsuleCollider)

}  // namespace engine
