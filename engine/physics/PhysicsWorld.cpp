#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Prefetch.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

using physics_detail::CastHit;
using physics_detail::CastResult;
using physics_detail::FromBt;
using physics_detail::ShapeState;
using physics_detail::ToBt;

namespace {

// Casts "without a length limit" stop here: far beyond any field the game keeps around the origin, near
// enough for single-precision arithmetic along the way.
constexpr float kMaxCastDistance = 1e6f;
// The character controller keeps this gap to what it touches.
constexpr float kSkin = 0.01f;
constexpr int kMaxSlides = 4;
constexpr float kMinMove = 1e-5f;

bool InMask(int mask, const Collider& c) {
  return ((static_cast<uint32_t>(mask) >> (c.gameObject().layer() & 31)) & 1u) != 0;
}

struct Body {
  const SceneObject* object = nullptr;  // the body's object: a Rigidbody's or a controller's
  bool detect = true;
  const CharacterController* controller = nullptr;
};

Body BodyOf(const Collider& c) {
  Body b;
  if (c.shapeState().isController) {
    const auto& cc = static_cast<const CharacterController&>(c);
    b.object = &cc.gameObject();
    b.detect = cc.detectCollisions();
    b.controller = &cc;
  } else if (Rigidbody* rb = c.attachedRigidbody()) {
    b.object = &rb->gameObject();
    b.detect = rb->detectCollisions();
  }
  return b;
}

uint64_t PairKey(const Collider& a, const Collider& b) {
  uint32_t x = static_cast<uint32_t>(a.GetInstanceID()), y = static_cast<uint32_t>(b.GetInstanceID());
  if (x > y) std::swap(x, y);
  return (static_cast<uint64_t>(x) << 32) | y;
}

}  // namespace

// --- RaycastHit ----------------------------------------------------------------------------------------------

SceneObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// --- PhysicsWorld --------------------------------------------------------------------------------------------

namespace {
// What the frame hook reaches the physics world through; it outlives the physics world when the scene world
// can no longer be told to drop the hook.
struct HookTarget {
  PhysicsWorld* physics;
};
}  // namespace

PhysicsWorld* PhysicsWorld::sCurrent = nullptr;

PhysicsWorld::PhysicsWorld() { Init(World::TryGet()); }
PhysicsWorld::PhysicsWorld(World* world) { Init(world); }

void PhysicsWorld::Init(World* world) {
  mImpl = std::make_unique<Impl>(*this);
  mPrevious = sCurrent;
  if (mPrevious) {
    mPrevious->mImpl->Flush();
    auto moving = mPrevious->mImpl->colliders;
    for (Collider* c : moving) mPrevious->mImpl->Detach(*c);
  }
  sCurrent = this;
  for (Collider* c : Collider::EnabledColliders()) mImpl->Attach(*c);
  mWorld = world;
  if (world) {
    auto* target = new HookTarget{this};
    mHookTarget = target;
    mHookId = world->AddHook(FramePhase::Physics, [target] {
      if (target->physics) target->physics->Step();
    });
  }
}

PhysicsWorld::~PhysicsWorld() {
  // Nothing may be left pointing at this world, whether listed yet or not.
  mImpl->Flush();
  auto leaving = mImpl->colliders;
  for (Collider* c : leaving) mImpl->Detach(*c);
  mImpl->Flush();
  if (mHookTarget) {
    auto* target = static_cast<HookTarget*>(mHookTarget);
    target->physics = nullptr;
    // Only a current world is known to be alive; a world that has gone keeps nothing to free.
    if (World::TryGet() == mWorld) {
      mWorld->RemoveHook(mHookId);
      delete target;
    }
  }
  if (sCurrent == this) {
    sCurrent = mPrevious;
    if (sCurrent)
      for (Collider* c : Collider::EnabledColliders()) sCurrent->mImpl->Attach(*c);
  }
}

size_t PhysicsWorld::colliderCount() const {
  mImpl->Flush();
  return mImpl->colliders.size();
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("IgnoreLayerCollision: layers run from 0 to 31 (given " + std::to_string(a) + " and " +
               std::to_string(b) + ").");
    return;
  }
  if (ignore) {
    mIgnore[a] |= 1u << b;
    mIgnore[b] |= 1u << a;
  } else {
    mIgnore[a] &= ~(1u << b);
    mIgnore[b] &= ~(1u << a);
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (mIgnore[a] >> b) & 1u;
}

void PhysicsWorld::SyncTransforms() { mImpl->SyncAll(); }

void PhysicsWorld::Step() {
  Impl& m = *mImpl;
  if (m.stepping) return;  // a trigger handler that steps again would only see the same frame
  m.stepping = true;
  m.SyncAll();
  m.FindTriggerPairs();
  m.SendTriggerEvents();
  m.stepping = false;
}

namespace {
bool HitsTriggers(const PhysicsWorld& w, QueryTriggers t) {
  return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && w.queriesHitTriggers());
}
}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask,
                           QueryTriggers triggers) {
  Vector3 d = direction.normalized();
  if (d == Vector3::zero() || !(maxDistance >= 0)) return false;
  return mImpl->Cast(origin, d, 0, std::min(maxDistance, kMaxCastDistance), layerMask, HitsTriggers(*this, triggers),
                     hit);
}

bool PhysicsWorld::Linecast(Vector3 start, Vector3 end, RaycastHit* hit, int layerMask, QueryTriggers triggers) {
  Vector3 delta = end - start;
  float length = delta.magnitude();
  if (length <= 0) return false;
  return mImpl->Cast(start, delta / length, 0, std::min(length, kMaxCastDistance), layerMask,
                     HitsTriggers(*this, triggers), hit);
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit, float maxDistance,
                              int layerMask, QueryTriggers triggers) {
  Vector3 d = direction.normalized();
  if (d == Vector3::zero() || !(maxDistance >= 0)) return false;
  return mImpl->Cast(origin, d, std::max(0.0f, radius), std::min(maxDistance, kMaxCastDistance), layerMask,
                     HitsTriggers(*this, triggers), hit);
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask,
                                QueryTriggers triggers) {
  results.clear();
  if (!(radius >= 0)) return 0;
  return mImpl->Overlap(center, radius, layerMask, HitsTriggers(*this, triggers), results);
}

// --- membership ----------------------------------------------------------------------------------------------

PhysicsWorld::Impl::~Impl() = default;

void PhysicsWorld::Impl::Attach(Collider& c) {
  Collider::Membership& m = c.membership();
  if (m.world == &owner) return;
  if (m.world) m.world->impl().Detach(c);
  // Switched in another world since its last flush: that world settles it first.
  if (m.pendingIn && m.pendingIn != &owner) m.pendingIn->impl().Resolve(c);
  // Synced now: casts see a collider where it was when it was enabled.
  ShapeState& s = c.shapeState();
  s.dirty = true;
  c.SyncShape();
  m.world = &owner;
  ++s.attachGeneration;
  MarkPending(c);
}

void PhysicsWorld::Impl::Detach(Collider& c) {
  Collider::Membership& m = c.membership();
  if (m.world != &owner) return;
  m.world = nullptr;
  MarkPending(c);
}

void PhysicsWorld::Impl::MarkPending(Collider& c) {
  Collider::Membership& m = c.membership();
  if (m.pendingIn == &owner) return;
  m.pendingIn = &owner;
  m.pendingIndex = static_cast<int>(pending.size());
  pending.push_back(&c);
}

void PhysicsWorld::Impl::Resolve(Collider& c) {
  Collider::Membership& m = c.membership();
  if (m.pendingIn != &owner) return;
  Collider* last = pending.back();
  pending[static_cast<size_t>(m.pendingIndex)] = last;
  last->membership().pendingIndex = m.pendingIndex;
  pending.pop_back();
  m.pendingIn = nullptr;
  m.pendingIndex = -1;
  Apply(c);
}

namespace {
void RemoveAt(std::vector<Collider*>& list, int& index, int ShapeState::*slot) {
  Collider* last = list.back();
  list[static_cast<size_t>(index)] = last;
  last->shapeState().*slot = index;
  list.pop_back();
  index = -1;
}
}  // namespace

void PhysicsWorld::Impl::Apply(Collider& c) {
  ShapeState& s = c.shapeState();
  if (c.physicsWorld() != &owner) {
    if (s.listedIn == &owner) Forget(c);
    // Enabled, moved and disabled again since the last flush: only the list of moves holds it.
    else if (s.changedIndex >= 0) RemoveAt(changed, s.changedIndex, &ShapeState::changedIndex);
    return;
  }
  if (s.listedIn == &owner) {
    // Back before it was let go: where it was enabled again.
    broad.Update(c);
    return;
  }
  s.listedIn = &owner;
  broad.Insert(c);
  s.worldIndex = static_cast<int>(colliders.size());
  colliders.push_back(&c);
  colliderStates.push_back(&s);
  if (c.isTrigger()) {
    s.triggerIndex = static_cast<int>(triggers.size());
    triggers.push_back(&c);
  }
}

void PhysicsWorld::Impl::Forget(Collider& c) {
  ShapeState& s = c.shapeState();
  // The list slot it leaves takes the last collider, whose state is told through its pointer.
  const auto index = static_cast<size_t>(s.worldIndex);
  colliders[index] = colliders.back();
  colliderStates[index] = colliderStates.back();
  colliderStates[index]->worldIndex = s.worldIndex;
  colliders.pop_back();
  colliderStates.pop_back();
  s.worldIndex = -1;
  if (s.triggerIndex >= 0) RemoveAt(triggers, s.triggerIndex, &ShapeState::triggerIndex);
  if (s.changedIndex >= 0) RemoveAt(changed, s.changedIndex, &ShapeState::changedIndex);
  broad.Remove(c);
  s.listedIn = nullptr;
}

void PhysicsWorld::Impl::FlushPending() {
  // Each collider's state comes in a few turns ahead, the cells it leaves and goes to a turn or two after
  // that, so that the trips to memory for several colliders overlap.
  constexpr size_t kStateAhead = 12, kSlotAhead = 6, kCellAhead = 3;
  const size_t n = pending.size();
  for (size_t i = 0; i < std::min(n, kStateAhead); ++i) PrefetchLines(&pending[i]->shapeState(), 128);
  for (size_t i = 0; i < n; ++i) {
    if (i + kStateAhead < n) PrefetchLines(&pending[i + kStateAhead]->shapeState(), 128);
    if (i + kSlotAhead < n) {
      broad.PrefetchRemove(*pending[i + kSlotAhead]);
      broad.PrefetchSlot(*pending[i + kSlotAhead]);
    }
    if (i + kCellAhead < n) broad.PrefetchCell(*pending[i + kCellAhead]);
    Collider& c = *pending[i];
    Collider::Membership& m = c.membership();
    m.pendingIn = nullptr;
    m.pendingIndex = -1;
    Apply(c);
  }
  pending.clear();
}

void PhysicsWorld::Impl::UpdateLeaf(Collider& c) { broad.Update(c); }

void PhysicsWorld::Impl::TriggerChanged(Collider& c) {
  ShapeState& s = c.shapeState();
  if (s.listedIn != &owner) return;  // the flush lists it as it is then
  if (c.isTrigger() && s.triggerIndex < 0) {
    s.triggerIndex = static_cast<int>(triggers.size());
    triggers.push_back(&c);
  } else if (!c.isTrigger() && s.triggerIndex >= 0) {
    RemoveAt(triggers, s.triggerIndex, &ShapeState::triggerIndex);
  }
}

void PhysicsWorld::Impl::TransformChanged(Collider& c) {
  ShapeState& s = c.shapeState();
  if (c.physicsWorld() != &owner || s.changedIndex >= 0) return;
  s.changedIndex = static_cast<int>(changed.size());
  changed.push_back(&c);
}

void PhysicsWorld::Impl::SyncAll() {
  Flush();
  // Much of the world moved at once (the floating origin moves all of it): the broad phase's tree is
  // brought up to date once at the end. If most of it left its cells, every collider goes in afresh, which
  // spares taking each out of its old cell. A few of them tell which case this is.
  if (changed.size() <= 256 || changed.size() * 4 <= colliders.size()) {
    SyncMoved();
    broad.Maintain();
    return;
  }
  size_t sampled = 0, leaving = 0;
  for (; sampled < 64; ++sampled) {
    Collider* c = changed[sampled];
    if (c->SyncShape() && broad.Leaves(*c)) ++leaving;
  }
  const bool afresh = leaving * 2 > sampled;
  // Every collider moved: each goes in as it is synced, while its state is still in the cache.
  const bool all = afresh && changed.size() == colliders.size();
  if (all) broad.StartAfresh();
  else if (!afresh) broad.StartBatch();
  for (size_t i = 0; i < changed.size(); ++i) {
    Collider* c = changed[i];
    c->shapeState().changedIndex = -1;
    // The sampled ones synced above.
    if (c->SyncShape() || i < sampled || all) {
      if (all) broad.Insert(*c);
      else if (!afresh) broad.Update(*c);
    }
  }
  changed.clear();
  if (afresh && !all) {
    broad.StartAfresh();
    for (Collider* c : colliders) broad.Insert(*c);
  }
  broad.FinishBatch();
  broad.Maintain();
}

void PhysicsWorld::Impl::SyncMoved() {
  // Each collider is synced a few turns ahead of its update, and the cells it leaves and joins are asked for
  // then, so that their trips to memory overlap with the updates of the ones before it.
  constexpr size_t kSyncAhead = 4, kCellAhead = 2, kRing = 8;
  static_assert(kSyncAhead < kRing);
  bool moved[kRing] = {};
  const size_t n = changed.size();
  auto sync = [&](size_t j) {
    Collider& c = *changed[j];
    moved[j % kRing] = c.SyncShape();
    if (!moved[j % kRing]) return;
    broad.PrefetchRemove(c);
    broad.PrefetchSlot(c);
  };
  for (size_t j = 0; j < std::min(n, kSyncAhead); ++j) sync(j);
  for (size_t i = 0; i < n; ++i) {
    if (i + kSyncAhead < n) sync(i + kSyncAhead);
    if (i + kCellAhead < n && moved[(i + kCellAhead) % kRing]) broad.PrefetchCell(*changed[i + kCellAhead]);
    Collider& c = *changed[i];
    c.shapeState().changedIndex = -1;
    if (moved[i % kRing]) broad.Update(c);
  }
  changed.clear();
}

// --- queries -------------------------------------------------------------------------------------------------

template <class Accept>
void PhysicsWorld::Impl::GatherBox(Vector3 lo, Vector3 hi, const Accept& accept) {
  Flush();
  found.clear();
  broad.VisitBox(lo, hi, [&](Collider& c) {
    if (accept(c)) found.push_back(&c);
  });
}

bool PhysicsWorld::Impl::Cast(Vector3 o, Vector3 d, float r, float maxDistance, int layerMask, bool hitTriggers,
                              RaycastHit* hit) {
  Flush();
  auto accept = [&](const Collider& c) {
    return c.shapeState().valid && (hitTriggers || !c.isTrigger()) && InMask(layerMask, c);
  };
  float best = maxDistance;
  Collider* bestCollider = nullptr;
  CastHit bestHit;
  broad.Closest(o, d, best, Vector3(r, r, r), accept, [&](Collider& c, float s0, float s1) {
    CastHit h;
    if (physics_detail::CastAgainst(c.shapeState(), o, d, r, s0, s1, h) == CastResult::Hit && h.distance <= best) {
      best = h.distance;
      bestCollider = &c;
      bestHit = h;
    }
  });
  if (!bestCollider) return false;
  if (hit) {
    hit->collider = bestCollider;
    hit->distance = bestHit.distance;
    hit->point = bestHit.point;
    hit->normal = bestHit.normal;
  }
  return true;
}

int PhysicsWorld::Impl::Overlap(Vector3 c, float r, int layerMask, bool hitTriggers, std::vector<Collider*>& out) {
  Flush();
  const Vector3 g(r, r, r);
  broad.VisitBox(c - g, c + g, [&](Collider& col) {
    if ((!hitTriggers && col.isTrigger()) || !InMask(layerMask, col)) return;
    if (physics_detail::SphereOverlaps(col.shapeState(), c, r)) out.push_back(&col);
  });
  return static_cast<int>(out.size());
}

// --- character controllers ---------------------------------------------------------------------------------

Vector3 PhysicsWorld::Impl::MoveController(CharacterController& cc, Vector3 motion, CollisionFlags& flags,
                                           std::vector<CharacterController::PendingHit>& hits) {
  Flush();
  const ShapeState& self = cc.shapeState();
  const auto& capsule = static_cast<const physics_detail::Capsule&>(*self.convex);
  const float r = capsule.getRadius(), hh = capsule.getHalfHeight();
  const Vector3 grow(r + kSkin, hh + r + kSkin, r + kSkin);
  const uint32_t ignored = owner.mIgnore[cc.gameObject().layer() & 31];
  const Transform* own = &cc.transform();
  auto accept = [&](const Collider& c) {
    if (&c == &cc || c.isTrigger() || !c.shapeState().valid) return false;
    if ((ignored >> (c.gameObject().layer() & 31)) & 1u) return false;
    if (c.shapeState().isController && !static_cast<const CharacterController&>(c).detectCollisions()) return false;
    return !c.transform().IsChildOf(own);
  };

  // The nearest blocking collider along dir within length; false if the way is clear.
  auto sweep = [&](Vector3 from, Vector3 dir, float length, CastHit& out, Collider*& hitCollider) {
    float best = length;
    hitCollider = nullptr;
    broad.Closest(from, dir, best, grow, accept, [&](Collider& c, float s0, float s1) {
      CastHit h;
      if (physics_detail::SweepCapsule(c.shapeState(), capsule, from, dir, s0, s1, kSkin, h) == CastResult::Hit &&
          h.distance <= best) {
        best = h.distance;
        hitCollider = &c;
        out = h;
      }
    });
    return hitCollider != nullptr;
  };

  auto note = [&](Collider* c, const CastHit& h, Vector3 dir) {
    for (const auto& p : hits)
      if (p.collider.Get() == c) return;
    hits.push_back({Ref<Collider>(c), h.point, h.normal, dir, h.distance});
  };

  // One pass: straight for the vertical passes, sliding along what it meets for the sideways one.
  auto pass = [&](Vector3& pos, Vector3 move, CollisionFlags flag, bool slide) {
    Vector3 planes[2];
    int planeCount = 0;
    for (int i = 0; i < kMaxSlides; ++i) {
      float length = move.magnitude();
      if (length < kMinMove) return;
      Vector3 dir = move / length;
      CastHit h;
      Collider* hc;
      if (!sweep(pos, dir, length, h, hc)) {
        pos += move;
        return;
      }
      pos += dir * h.distance;
      flags |= flag;
      note(hc, h, dir);
      if (!slide) return;
      // Slide in the horizontal plane: walls turn the motion, they don't lift or sink it.
      Vector3 n(h.normal.x, 0, h.normal.z);
      n = n.normalized();
      if (n == Vector3::zero()) return;
      move = dir * (length - h.distance);
      float into = Vector3::Dot(move, n);
      if (into < 0) move -= n * into;
      if (planeCount == 1 && Vector3::Dot(move, planes[0]) < 0) {
        // Into a corner: only the crease between the two walls is left, and upright walls leave nothing.
        Vector3 crease = Vector3::Cross(planes[0], n).normalized();
        move = crease * Vector3::Dot(move, crease);
      }
      if (planeCount < 2) planes[planeCount++] = n;
      else return;
    }
  };

  // Drifted nearer than half the skin, or a little inside something: step back out first, so that grazing
  // moves never creep into a surface. Deeper overlaps are left alone (the controller moves out of them).
  auto recover = [&](Vector3& p) {
    for (int i = 0; i < 3; ++i) {
      GatherBox(p - grow, p + grow, accept);
      bool pushed = false;
      for (Collider* c : found) {
        float gap;
        Vector3 n;
        if (physics_detail::CapsuleGap(c->shapeState(), capsule, p, kSkin, gap, n) && gap < kSkin * 0.5f) {
          p += n * (kSkin - gap);
          pushed = true;
        }
      }
      if (!pushed) return;
    }
  };

  Vector3 pos = self.center;
  recover(pos);
  const Vector3 up = Vector3::up();
  Vector3 side(motion.x, 0, motion.z);
  bool sideways = side.sqrMagnitude() > kMinMove * kMinMove;
  float step = sideways && cc.isGrounded() ? cc.stepOffset() : 0.0f;
  float rise = std::max(motion.y, 0.0f) + step;

  float climbed = 0;
  if (rise > 0) {
    float before = pos.y;
    pass(pos, up * rise, CollisionFlags::Above, false);
    climbed = std::min(step, pos.y - before);
  }
  if (sideways) pass(pos, side, CollisionFlags::Sides, true);
  float fall = std::min(motion.y, 0.0f) - climbed;
  if (fall < 0) pass(pos, up * fall, CollisionFlags::Below, false);
  return pos;
}

// --- triggers ------------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::FindTriggerPairs() {
  current.clear();
  for (Collider* tp : triggers) {
    Collider& t = *tp;
    const ShapeState& ts = t.shapeState();
    if (!ts.valid) continue;
    broad.VisitBox(ts.aabbMin, ts.aabbMax, [&](Collider& other) {
      if (&other == &t) return;
      // Two triggers: the one with the lower id finds the pair.
      if (other.isTrigger() && other.GetInstanceID() < t.GetInstanceID()) return;
      const ShapeState& os = other.shapeState();
      if (!os.valid) return;
      if (!LayersCollide(t.gameObject().layer(), other.gameObject().layer())) return;
      Body bt = BodyOf(t), bo = BodyOf(other);
      if (!bt.object && !bo.object) return;
      if (!bt.detect || !bo.detect) return;
      if (bt.object && bt.object == bo.object) return;
      if (bt.controller && other.transform().IsChildOf(&bt.controller->transform())) return;
      if (bo.controller && t.transform().IsChildOf(&bo.controller->transform())) return;
      if (!physics_detail::ShapesOverlap(ts, os)) return;
      current.push_back(
          {PairKey(t, other), Ref<Collider>(&t), Ref<Collider>(&other), ts.attachGeneration, os.attachGeneration});
    });
  }
  std::sort(current.begin(), current.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
}

void PhysicsWorld::Impl::SendTriggerEvents() {
  events.clear();
  // Still the same two colliders in the world since the pair was seen; otherwise the pair just lapses,
  // as a collider switched off or destroyed inside a trigger sends no exit.
  auto same = [](const Pair& p) {
    Collider *a = p.trigger.Get(), *b = p.other.Get();
    return a && b && a->inWorld() && b->inWorld() && a->shapeState().attachGeneration == p.triggerGeneration &&
           b->shapeState().attachGeneration == p.otherGeneration;
  };
  size_t i = 0, j = 0;
  while (i < previous.size() || j < current.size()) {
    if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
      if (same(previous[i])) events.push_back({previous[i].trigger, previous[i].other, false});
      ++i;
    } else if (i == previous.size() || current[j].key < previous[i].key) {
      events.push_back({current[j].trigger, current[j].other, true});
      ++j;
    } else {
      const Pair &p = previous[i], &c = current[j];
      if (p.triggerGeneration != c.triggerGeneration || p.otherGeneration != c.otherGeneration)
        events.push_back({c.trigger, c.other, true});
      ++i, ++j;
    }
  }
  previous.swap(current);
  // Exits first, so that a handler counting what it is inside never sees a pair twice.
  for (int pass = 0; pass < 2; ++pass) {
    bool enter = pass == 1;
    for (const Event& e : events) {
      if (e.enter != enter) continue;
      Collider *t = e.trigger.Get(), *o = e.other.Get();
      if (!t || !o) continue;
      Send(*t, *o, enter);
      if (!(t = e.trigger.Get()) || !(o = e.other.Get())) continue;
      Send(*o, *t, enter);
    }
  }
}

void PhysicsWorld::Impl::Send(Collider& self, Collider& other, bool enter) {
  // The collider's own object, and its body's object when that is another one. Disabled components hear
  // it too, so that a contact can switch one on.
  recipients.clear();
  SceneObject& obj = self.gameObject();
  for (const auto& c : obj.components()) recipients.push_back(c.get());
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &obj)
    for (const auto& c : rb->gameObject().components()) recipients.push_back(c.get());
  Ref<Collider> otherRef(&other);
  for (size_t i = 0; i < recipients.size(); ++i) {
    Component* c = recipients[i];
    Collider* o = otherRef.Get();
    if (!o) return;
    if (!c->IsAlive() || !c->gameObject().activeInHierarchy()) continue;
    if (enter) c->OnTriggerEnter(*o);
    else c->OnTriggerExit(*o);
  }
}

// --- the current world ---------------------------------------------------------------------------------------

namespace Physics {
namespace {
PhysicsWorld* Current() {
  PhysicsWorld* w = PhysicsWorld::Current();
  static bool warned = false;
  if (!w && !warned) {
    warned = true;
    Log::Warning("A physics query ran with no PhysicsWorld; it hits nothing. Create an engine::PhysicsWorld first.");
  }
  return w;
}
}  // namespace

Vector3 gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->gravity() : Vector3(0, -9.81f, 0);
}
void IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* w = Current()) w->IgnoreLayerCollision(a, b, ignore);
}
bool GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = Current();
  return w && w->GetIgnoreLayerCollision(a, b);
}
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask,
             QueryTriggers triggers) {
  PhysicsWorld* w = Current();
  return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = Current();
  return w && w->Raycast(ray, hit, maxDistance, layerMask, triggers);
}
bool Linecast(Vector3 start, Vector3 end, RaycastHit* hit, int layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = Current();
  return w && w->Linecast(start, end, hit, layerMask, triggers);
}
bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask,
                QueryTriggers triggers) {
  PhysicsWorld* w = Current();
  return w && w->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}
int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask,
                  QueryTriggers triggers) {
  results.clear();
  PhysicsWorld* w = Current();
  return w ? w->OverlapSphere(center, radius, results, layerMask, triggers) : 0;
}
}  // namespace Physics

}  // namespace engine
