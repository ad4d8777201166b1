// Inside the physics module only: the collision world's tree of collider boxes, its lists and the scratch
// storage that keeps casts free of allocation once warmed up.
#pragma once

#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Narrowphase.h"

namespace engine {

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner) : owner(owner) {}
  ~Impl();

  PhysicsWorld& owner;
  btDbvt tree;
  std::vector<Collider*> colliders;  // every collider in the world
  std::vector<Collider*> triggers;   // the trigger colliders among them
  // Colliders whose transforms reported a change since the last sync: a sync costs what moved, however many
  // colliders stand still.
  std::vector<Collider*> changed;
  std::vector<Collider*> moved;  // scratch: moved in this sync
  size_t reinserts = 0;             // leaves put in since the tree was last rebuilt
  btAlignedObjectArray<const btDbvtNode*> stack;
  struct NodeEntry {
    const btDbvtNode* node;
    float entry;
  };
  std::vector<NodeEntry> walk;                                   // scratch: nodes still to visit, nearest on top
  std::vector<btDbvtNode*> leafNodes, innerNodes, rebuildStack;  // scratch for Rebuild
  struct LeafRecord {
    btVector3 center, lengths, sum;  // sum: mins + maxs, the sort key along each axis
    btDbvtNode* node;
  };
  std::vector<LeafRecord> leafRecords;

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
  void UpdateLeaf(Collider& c);
  void TransformChanged(Collider& c);
  void TriggerChanged(Collider& c);
  void SyncAll();
  // Rebuilds the tree balanced (median splits), reusing its nodes.
  void Rebuild();

  // Queries.
  template <class Accept>
  void GatherBox(Vector3 lo, Vector3 hi, const Accept& accept);
  // Visits the accepted colliders along the path front to back, skipping whatever lies beyond best; the
  // visit (collider, s0, s1) lowers best when it finds something nearer.
  template <class Accept, class Visit>
  void Closest(Vector3 origin, Vector3 dir, float& best, Vector3 grow, const Accept& accept, const Visit& visit);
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
