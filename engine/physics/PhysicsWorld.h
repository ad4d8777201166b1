// The collision world: every enabled collider, the casts against them, the layer collision matrix and the
// once-a-frame step that finds trigger enter and exit. No dynamics: bodies move only when their transforms do.
//
//   engine::World world;
//   engine::PhysicsWorld physics;              // becomes current and hooks itself into world's physics phase
//   engine::RaycastHit hit;
//   if (engine::Physics::Raycast(origin, engine::Vector3::down(), &hit, 100, 1 << 10)) ...
//
// Colliders register with the current PhysicsWorld when they are enabled and leave it when disabled (the
// shape is kept, so pooled objects come and go cheaply). With no PhysicsWorld they keep their state and
// join the next one created.
//
// Casts see colliders where their transforms were at the last physics step, or when they were enabled, or
// at the last SyncTransforms(); a character controller's Move always starts from its transform as it is.
// A cast that starts inside a collider does not report that collider. Triangle meshes are one-sided: a
// triangle (a, b, c) faces the side that Cross(b - a, c - a) points to, clockwise seen from the front.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;
class World;

// Layers whose bits are set in a mask take part in a cast.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
inline constexpr int kAllLayers = ~0;

// Whether a cast reports trigger colliders. UseGlobal follows PhysicsWorld::queriesHitTriggers (true by default).
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Collider* collider = nullptr;  // valid until the end of the frame; keep a Ref beyond that
  Vector3 point;                 // on the collider's surface
  Vector3 normal;                // the surface normal there, facing the cast
  float distance = 0;            // along the cast's direction from its origin
  SceneObject* gameObject() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

class PhysicsWorld {
public:
  // Becomes current. Hooks its Step into the physics phase of the given world (the current one by default);
  // create it after that World so that it goes before it.
  PhysicsWorld();
  explicit PhysicsWorld(World* world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Current() { return sCurrent; }

  // Brings moved colliders up to date, then finds trigger enter and exit and sends them. Run once a frame
  // by the world's physics phase; tests without a World call it themselves.
  void Step();
  // Brings colliders whose transforms moved up to date now.
  void SyncTransforms();

  // The gravity the game applies itself (no body here falls).
  Vector3 gravity() const { return mGravity; }
  void SetGravity(Vector3 g) { mGravity = g; }
  bool queriesHitTriggers() const { return mQueriesHitTriggers; }
  void SetQueriesHitTriggers(bool hit) { mQueriesHitTriggers = hit; }

  // Layer pairs that neither block character controllers nor report triggers. Casts are not affected.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Casts. Direction need not be normalised (a zero direction hits nothing). maxDistance may be Infinity.
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr, float maxDistance = Mathf::Infinity,
               int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = Mathf::Infinity,
               int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
  }
  bool Linecast(Vector3 start, Vector3 end, RaycastHit* hit = nullptr, int layerMask = kDefaultRaycastLayers,
                QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Sweeps a sphere; colliders it overlaps at the start are not reported.
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit = nullptr,
                  float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Colliders touching or inside the sphere, in no particular order; results is cleared first and its
  // storage reused. Returns the count.
  int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Colliders in the world now (enabled on active objects).
  size_t colliderCount() const;

  struct Impl;  // Bullet-side state (PhysicsWorld.cpp)
  Impl& impl() { return *mImpl; }

private:
  void Init(World* world);
  static PhysicsWorld* sCurrent;
  PhysicsWorld* mPrevious = nullptr;
  World* mWorld = nullptr;
  int mHookId = 0;
  void* mHookTarget = nullptr;
  Vector3 mGravity{0, -9.81f, 0};
  bool mQueriesHitTriggers = true;
  uint32_t mIgnore[32] = {};  // bit b of mIgnore[a]: layers a and b ignore each other
  std::unique_ptr<Impl> mImpl;
};

// The same casts on the current PhysicsWorld. With none they hit nothing (and log that once).
namespace Physics {
Vector3 gravity();
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr, float maxDistance = Mathf::Infinity,
             int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = Mathf::Infinity,
             int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
bool Linecast(Vector3 start, Vector3 end, RaycastHit* hit = nullptr, int layerMask = kDefaultRaycastLayers,
              QueryTriggers triggers = QueryTriggers::UseGlobal);
bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit = nullptr,
                float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                QueryTriggers triggers = QueryTriggers::UseGlobal);
int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
}  // namespace Physics

}  // namespace engine
