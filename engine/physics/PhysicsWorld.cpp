#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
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
// Leaves are kept this much larger than their colliders, so small moves don't reinsert them.
constexpr float kLeafMargin = 0.1f;
// The character controller keeps this gap to what it touches.
constexpr float kSkin = 0.01f;
constexpr int kMaxSlides = 4;
constexpr float kMinMove = 1e-5f;

bool InMask(int mask, const Collider& c) {
  return ((static_cast<uint32_t>(mask) >> (c.gameObject().layer() & 31)) & 1u) != 0;
}

btDbvtVolume Volume(const ShapeState& s, float margin = 0) {
  btVector3 g(margin, margin, margin);
  return btDbvtVolume::FromMM(ToBt(s.aabbMin) - g, ToBt(s.aabbMax) + g);
}

bool BoxesOverlap(const ShapeState& a, const ShapeState& b) {
  return a.aabbMin.x <= b.aabbMax.x && a.aabbMax.x >= b.aabbMin.x && a.aabbMin.y <= b.aabbMax.y &&
         a.aabbMax.y >= b.aabbMin.y && a.aabbMin.z <= b.aabbMax.z && a.aabbMax.z >= b.aabbMin.z;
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
  auto leaving = mImpl->colliders;
  for (Collider* c : leaving) mImpl->Detach(*c);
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

size_t PhysicsWorld::colliderCount() const { return mImpl->colliders.size(); }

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
  ShapeState& s = c.shapeState();
  if (s.world == &owner) return;
  if (s.world) s.world->impl().Detach(c);
  s.dirty = true;
  c.SyncShape();
  s.world = &owner;
  s.leaf = tree.insert(Volume(s, kLeafMargin), &c);
  s.worldIndex = static_cast<int>(colliders.size());
  colliders.push_back(&c);
  ++reinserts;
  if (c.isTrigger()) {
    s.triggerIndex = static_cast<int>(triggers.size());
    triggers.push_back(&c);
  }
  ++s.attachGeneration;
}

namespace {
void RemoveAt(std::vector<Collider*>& list, int& index, int ShapeState::*slot) {
  Collider* last = list.back();
  list[static_cast<size_t>(index)] = last;
  last->shapeState().*slot = index;
  list.pop_back();
  index = -1;
}
// Recomputes every inner box from the leaves below it.
void Refit(btDbvtNode* n) {
  if (n->isleaf()) return;
  Refit(n->childs[0]);
  Refit(n->childs[1]);
  Merge(n->childs[0]->volume, n->childs[1]->volume, n->volume);
}
}  // namespace

void PhysicsWorld::Impl::Detach(Collider& c) {
  ShapeState& s = c.shapeState();
  if (s.world != &owner) return;
  if (s.leaf) tree.remove(s.leaf);
  s.leaf = nullptr;
  RemoveAt(colliders, s.worldIndex, &ShapeState::worldIndex);
  if (s.triggerIndex >= 0) RemoveAt(triggers, s.triggerIndex, &ShapeState::triggerIndex);
  if (s.changedIndex >= 0) RemoveAt(changed, s.changedIndex, &ShapeState::changedIndex);
  s.world = nullptr;
}

void PhysicsWorld::Impl::UpdateLeaf(Collider& c) {
  ShapeState& s = c.shapeState();
  btDbvtNode* leaf = s.leaf;
  if (!leaf) return;
  btDbvtVolume tight = Volume(s);
  if (leaf->volume.Contain(tight)) return;  // still inside the leaf's margin
  btDbvtVolume fat = Volume(s, kLeafMargin);
  if (Intersect(leaf->volume, tight)) {
    // A short move: the leaf keeps its place and the boxes above it grow as far as needed.
    leaf->volume = fat;
    for (btDbvtNode* p = leaf->parent; p && !p->volume.Contain(fat); p = p->parent)
      Merge(p->childs[0]->volume, p->childs[1]->volume, p->volume);
    return;
  }
  tree.update(leaf, fat);
  ++reinserts;
}

void PhysicsWorld::Impl::TriggerChanged(Collider& c) {
  ShapeState& s = c.shapeState();
  if (c.isTrigger() && s.triggerIndex < 0) {
    s.triggerIndex = static_cast<int>(triggers.size());
    triggers.push_back(&c);
  } else if (!c.isTrigger() && s.triggerIndex >= 0) {
    RemoveAt(triggers, s.triggerIndex, &ShapeState::triggerIndex);
  }
}

void PhysicsWorld::Impl::TransformChanged(Collider& c) {
  ShapeState& s = c.shapeState();
  if (s.world != &owner || s.changedIndex >= 0) return;
  s.changedIndex = static_cast<int>(changed.size());
  changed.push_back(&c);
}

void PhysicsWorld::Impl::SyncAll() {
  moved.clear();
  for (Collider* c : changed) {
    c->shapeState().changedIndex = -1;
    if (c->SyncShape()) moved.push_back(c);
  }
  changed.clear();
  if (!moved.empty() && moved.size() * 8 > colliders.size()) {
    // Much of the world moved at once (the floating origin moves all of it): give the leaves their new
    // boxes and refit the tree. A move of everything by the same offset keeps the tree as good as it was.
    // Leaves that went their own way, further than their own size from where the common move puts them,
    // count as put in anew.
    Vector3 shift;
    for (size_t i = 0; i < moved.size(); ++i) {
      ShapeState& s = moved[i]->shapeState();
      btDbvtVolume v = Volume(s, kLeafMargin);
      Vector3 d = FromBt(v.Center() - s.leaf->volume.Center());
      if (i == 0) shift = d;
      else if ((d - shift).sqrMagnitude() > FromBt(v.Extents()).sqrMagnitude()) ++reinserts;
      s.leaf->volume = v;
    }
    Refit(tree.m_root);
  } else {
    for (Collider* c : moved) UpdateLeaf(*c);
  }
  // Leaves put in one by one (a field loaded, pools cycling, far movers) make a deep tree: rebuild it once
  // as many have gone in as half the tree holds.
  if (reinserts > colliders.size() / 2 + 64) {
    Rebuild();
    reinserts = 0;
  }
}

void PhysicsWorld::Impl::Rebuild() {
  leafNodes.clear();
  innerNodes.clear();
  if (!tree.m_root) return;
  std::vector<btDbvtNode*>& open = rebuildStack;
  open.clear();
  open.push_back(tree.m_root);
  while (!open.empty()) {
    btDbvtNode* n = open.back();
    open.pop_back();
    if (n->isleaf()) {
      leafNodes.push_back(n);
    } else {
      innerNodes.push_back(n);
      open.push_back(n->childs[0]);
      open.push_back(n->childs[1]);
    }
  }
  if (leafNodes.size() < 3) return;
  // The sort keys are copied out of the nodes once, so the passes below run over one compact array instead
  // of chasing node pointers all over memory.
  leafRecords.clear();
  for (btDbvtNode* n : leafNodes)
    leafRecords.push_back({n->volume.Center(), n->volume.Lengths(), n->volume.Mins() + n->volume.Maxs(), n});
  // A full binary tree has one inner node fewer than leaves: the old inner nodes are reused as they are.
  btDbvtNode** pool = innerNodes.data();
  struct Builder {
    static btDbvtNode* Build(LeafRecord* first, LeafRecord* last, btDbvtNode* parent, btDbvtNode**& pool) {
      ptrdiff_t n = last - first;
      if (n == 1) {
        first[0].node->parent = parent;
        return first[0].node;
      }
      btVector3 lo = first[0].center, hi = lo;
      for (LeafRecord* p = first + 1; p != last; ++p) {
        lo.setMin(p->center);
        hi.setMax(p->center);
      }
      int axis = (hi - lo).maxAxis();
      // A leaf as wide as the whole group and far wider than its fellows (the ground under a field) would
      // widen every box on its way down and so let every path in: it hangs from this node instead.
      float total = 0;
      for (LeafRecord* p = first; p != last; ++p) total += p->lengths[axis];
      LeafRecord* wide = nullptr;
      float wideSize = std::max(0.5f * (hi - lo)[axis], 4 * total / float(n));
      for (LeafRecord* p = first; p != last; ++p) {
        float size = p->lengths[axis];
        if (size > wideSize) wideSize = size, wide = p;
      }
      if (wide && n > 2) {
        std::swap(*wide, last[-1]);
        btDbvtNode* node = *pool++;
        node->parent = parent;
        node->childs[0] = Build(first, last - 1, node, pool);
        node->childs[1] = last[-1].node;
        last[-1].node->parent = node;
        Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
        return node;
      }
      LeafRecord* mid = first + n / 2;
      std::nth_element(first, mid, last,
                       [axis](const LeafRecord& a, const LeafRecord& b) { return a.sum[axis] < b.sum[axis]; });
      btDbvtNode* node = *pool++;
      node->parent = parent;
      node->childs[0] = Build(first, mid, node, pool);
      node->childs[1] = Build(mid, last, node, pool);
      Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
      return node;
    }
  };
  tree.m_root = Builder::Build(leafRecords.data(), leafRecords.data() + leafRecords.size(), nullptr, pool);
}

// --- queries -------------------------------------------------------------------------------------------------

template <class Accept>
void PhysicsWorld::Impl::GatherBox(Vector3 lo, Vector3 hi, const Accept& accept) {
  found.clear();
  if (tree.empty()) return;
  struct Policy final : btDbvt::ICollide {
    std::vector<Collider*>& out;
    const Accept& accept;
    Vector3 lo, hi;
    Policy(std::vector<Collider*>& o, const Accept& a, Vector3 l, Vector3 h) : out(o), accept(a), lo(l), hi(h) {}
    void Process(const btDbvtNode* leaf) override {
      auto* c = static_cast<Collider*>(leaf->data);
      const ShapeState& s = c->shapeState();
      if (s.aabbMin.x > hi.x || s.aabbMax.x < lo.x || s.aabbMin.y > hi.y || s.aabbMax.y < lo.y || s.aabbMin.z > hi.z ||
          s.aabbMax.z < lo.z)
        return;
      if (accept(*c)) out.push_back(c);
    }
  } policy(found, accept, lo, hi);
  tree.collideTVNoStackAlloc(tree.m_root, btDbvtVolume::FromMM(ToBt(lo), ToBt(hi)), stack, policy);
}

namespace {
// A query's path, origin + s * dir for s from 0, with the query's own half size added to every box it meets.
struct Path {
  Vector3 o, inv, grow;
  Path(Vector3 origin, Vector3 dir, Vector3 g) : o(origin), grow(g) {
    // A zero component gets a huge inverse: its slab then either holds the whole path or none of it.
    inv = {dir.x != 0 ? 1 / dir.x : BT_LARGE_FLOAT, dir.y != 0 ? 1 / dir.y : BT_LARGE_FLOAT,
           dir.z != 0 ? 1 / dir.z : BT_LARGE_FLOAT};
  }
  bool Crosses(const btVector3& lo, const btVector3& hi, float maxDistance, float& enter, float& exit) const {
    float x1 = (lo.x() - grow.x - o.x) * inv.x, x2 = (hi.x() + grow.x - o.x) * inv.x;
    float y1 = (lo.y() - grow.y - o.y) * inv.y, y2 = (hi.y() + grow.y - o.y) * inv.y;
    float z1 = (lo.z() - grow.z - o.z) * inv.z, z2 = (hi.z() + grow.z - o.z) * inv.z;
    enter = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
    exit = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), maxDistance));
    return enter <= exit;
  }
};
}  // namespace

template <class Accept, class Visit>
void PhysicsWorld::Impl::Closest(Vector3 o, Vector3 d, float& best, Vector3 grow, const Accept& accept,
                                 const Visit& visit) {
  if (tree.empty()) return;
  walk.clear();
  const Path path(o, d, grow);
  float e, exit;
  if (!path.Crosses(tree.m_root->volume.Mins(), tree.m_root->volume.Maxs(), best, e, exit)) return;
  walk.push_back({tree.m_root, e});
  while (!walk.empty()) {
    NodeEntry top = walk.back();
    walk.pop_back();
    if (top.entry > best) continue;
    const btDbvtNode* n = top.node;
    if (n->isleaf()) {
      auto* c = static_cast<Collider*>(n->data);
      if (!accept(*c)) continue;
      const ShapeState& s = c->shapeState();
      float s0, s1;
      if (path.Crosses(ToBt(s.aabbMin), ToBt(s.aabbMax), best, s0, s1)) visit(*c, s0, s1);
      continue;
    }
    const btDbvtNode *a = n->childs[0], *b = n->childs[1];
    float ea, eb;
    bool ha = path.Crosses(a->volume.Mins(), a->volume.Maxs(), best, ea, exit);
    bool hb = path.Crosses(b->volume.Mins(), b->volume.Maxs(), best, eb, exit);
    // The nearer child goes on top, so it is opened first.
    if (ha && hb) {
      if (ea <= eb) {
        walk.push_back({b, eb});
        walk.push_back({a, ea});
      } else {
        walk.push_back({a, ea});
        walk.push_back({b, eb});
      }
    } else if (ha) {
      walk.push_back({a, ea});
    } else if (hb) {
      walk.push_back({b, eb});
    }
  }
}

bool PhysicsWorld::Impl::Cast(Vector3 o, Vector3 d, float r, float maxDistance, int layerMask, bool hitTriggers,
                              RaycastHit* hit) {
  auto accept = [&](const Collider& c) {
    return c.shapeState().valid && (hitTriggers || !c.isTrigger()) && InMask(layerMask, c);
  };
  float best = maxDistance;
  Collider* bestCollider = nullptr;
  CastHit bestHit;
  Closest(o, d, best, Vector3(r, r, r), accept, [&](Collider& c, float s0, float s1) {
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
  if (tree.empty()) return 0;
  struct Policy final : btDbvt::ICollide {
    std::vector<Collider*>& out;
    Vector3 c;
    float r;
    int mask;
    bool triggers;
    Policy(std::vector<Collider*>& o, Vector3 centre, float radius, int m, bool t)
        : out(o), c(centre), r(radius), mask(m), triggers(t) {}
    void Process(const btDbvtNode* leaf) override {
      auto* col = static_cast<Collider*>(leaf->data);
      if ((!triggers && col->isTrigger()) || !InMask(mask, *col)) return;
      if (physics_detail::SphereOverlaps(col->shapeState(), c, r)) out.push_back(col);
    }
  } policy(out, c, r, layerMask, hitTriggers);
  btVector3 g(r, r, r);
  tree.collideTVNoStackAlloc(tree.m_root, btDbvtVolume::FromMM(ToBt(c) - g, ToBt(c) + g), stack, policy);
  return static_cast<int>(out.size());
}

// --- character controllers ---------------------------------------------------------------------------------

Vector3 PhysicsWorld::Impl::MoveController(CharacterController& cc, Vector3 motion, CollisionFlags& flags,
                                           std::vector<CharacterController::PendingHit>& hits) {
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
    Closest(from, dir, best, grow, accept, [&](Collider& c, float s0, float s1) {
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
  struct Policy final : btDbvt::ICollide {
    Impl& m;
    Collider* trigger = nullptr;
    explicit Policy(Impl& impl) : m(impl) {}
    void Process(const btDbvtNode* leaf) override {
      auto* other = static_cast<Collider*>(leaf->data);
      Collider& t = *trigger;
      if (other == &t) return;
      // Two triggers: the one with the lower id finds the pair.
      if (other->isTrigger() && other->GetInstanceID() < t.GetInstanceID()) return;
      const ShapeState &ts = t.shapeState(), &os = other->shapeState();
      if (!os.valid || !BoxesOverlap(ts, os)) return;
      if (!m.LayersCollide(t.gameObject().layer(), other->gameObject().layer())) return;
      Body bt = BodyOf(t), bo = BodyOf(*other);
      if (!bt.object && !bo.object) return;
      if (!bt.detect || !bo.detect) return;
      if (bt.object && bt.object == bo.object) return;
      if (bt.controller && other->transform().IsChildOf(&bt.controller->transform())) return;
      if (bo.controller && t.transform().IsChildOf(&bo.controller->transform())) return;
      if (!physics_detail::ShapesOverlap(ts, os)) return;
      m.current.push_back(
          {PairKey(t, *other), Ref<Collider>(&t), Ref<Collider>(other), ts.attachGeneration, os.attachGeneration});
    }
  } policy(*this);
  for (Collider* t : triggers) {
    const ShapeState& s = t->shapeState();
    if (!s.valid) continue;
    policy.trigger = t;
    tree.collideTVNoStackAlloc(tree.m_root, Volume(s), stack, policy);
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
