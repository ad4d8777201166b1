// Inside the physics module only: the collision world's broad phase, its lists and the scratch storage that
// keeps casts free of allocation once warmed up.
#pragma once

#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Broadphase.h"
#include "engine/physics/detail/Narrowphase.h"

namespace engine {

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner) : owner(owner) {}
  ~Impl();

  PhysicsWorld& owner;
  physics_detail::Broadphase broad;
  std::vector<Collider*> colliders;  // every collider in the world
  std::vector<Collider*> triggers;   // the trigger colliders among them
  // Colliders whose transforms reported a change since the last sync: a sync costs what moved, however many
  // colliders stand still.
  std::vector<Collider*> changed;
  // Colliders enabled or disabled since the last flush: the lists and the broad phase take them in or let
  // them go together, at the next query or step, so that a pool switching hundreds of colliders a frame
  // overlaps their trips to memory instead of waiting on each in turn.
  std::vector<Collider*> pending;
  // Each listed collider's state, side by side with colliders: moving the last one into a freed place
  // tells its state without first reading the collider, which is rarely in the cache.
  std::vector<physics_detail::ShapeState*> colliderStates;

  std::vector<Collider*> found;  // scratch: colliders whose boxes meet a query box

  struct Pair {
    uint64_t key;
    Ref<Collider> trigger, other;
    uint32_t triggerGeneration, otherGeneration;
  };
  std::vector<Pair> previous, current;
  struct Event {
    Ref<Collider> trigger, other;
    bool enter;
  };
  std::vector<Event> events;
  std::vector<Component*> recipients;
  bool stepping = false;

  // Membership.
  void Attach(Collider& c);
  void Detach(Collider& c);
  // Settles the collider's switch now, if it waits in this world's list (it is going, or moving to another
  // world).
  void Resolve(Collider& c);
  // Brings the lists and the broad phase up to date with the colliders enabled and disabled since.
  void Flush() {
    if (!pending.empty()) FlushPending();
  }
  void FlushPending();
  void MarkPending(Collider& c);
  // Lists or lets go of a collider taken off the list of switches, as it is now.
  void Apply(Collider& c);
  // Takes a listed collider out of the lists and the broad phase.
  void Forget(Collider& c);
  void UpdateLeaf(Collider& c);
  void TransformChanged(Collider& c);
  void TriggerChanged(Collider& c);
  void SyncAll();
  // SyncAll's usual case: few colliders moved.
  void SyncMoved();

  // Queries.
  template <class Accept>
  void GatherBox(Vector3 lo, Vector3 hi, const Accept& accept);
  bool Cast(Vector3 origin, Vector3 dir, float radius, float maxDistance, int layerMask, bool hitTriggers,
            RaycastHit* hit);
  int Overlap(Vector3 center, float radius, int layerMask, bool hitTriggers, std::vector<Collider*>& out);
  bool LayersCollide(int a, int b) const { return ((owner.mIgnore[a & 31] >> (b & 31)) & 1u) == 0; }

  // Character controllers.
  Vector3 MoveController(CharacterController& cc, Vector3 motion, CollisionFlags& flags,
                         std::vector<CharacterController::PendingHit>& hits);

  // Triggers.
  void FindTriggerPairs();
  void SendTriggerEvents();
  void Send(Collider& self, Collider& other, bool enter);
};

}  // namespace engine
