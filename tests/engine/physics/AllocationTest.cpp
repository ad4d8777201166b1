// Casts, controller moves, pool swaps and the physics step allocate nothing in a steady frame: scratch storage
// is kept and reused once warmed up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.h"

// The collision library allocates through its own hooks; count those too.
void btAlignedAllocSetCustom(void* (*allocFunc)(size_t), void (*freeFunc)(void*));

// GCC can't see that the replacement operator delete pairs with the malloc above.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }

namespace {
void* CountedAlloc(size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
void CountedFree(void* p) { std::free(p); }
}  // namespace
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace physicstest {
namespace {

class PhysicsAllocation : public PhysicsTest {};

TEST_F(PhysicsAllocation, SteadyFramesAllocateNothing) {
  // A small field: boxes, spheres, a mesh building, a floor and a cloud.
  std::vector<engine::BoxCollider*> buildings;
  for (int i = 0; i < 200; ++i)
    buildings.push_back(Box("B", {float(i % 20) * 15, 10, float(i / 20) * 15}, {10, 20, 10}, 10));
  for (int i = 0; i < 20; ++i) Sphere("S", {float(i) * 15, 40, 7}, 3, 14)->SetIsTrigger(true);
  auto* m = Object("Mesh", {100, 0, 200}, 10)->AddComponent<engine::MeshCollider>();
  m->SetSharedMesh(BoxMesh({5, 30, 5}));
  Object("Floor", {0, 0, 0}, 12)->AddComponent<engine::MeshCollider>()->SetSharedMesh(FloorMesh(1000));
  // A craft pressing along a building, inside a trigger.
  auto* craft = Character("Craft", {-6, 5, 3});
  Sphere("Pickup", {-6, 5, 3}, 2)->SetIsTrigger(true);
  auto* listener = craft->gameObject().GetComponent<Listener>();  // the test's own recorder, kept from growing
  listener->hits.reserve(64);
  listener->positionAtHit.reserve(64);
  // Something flying alone through the sky, from one empty stretch into the next.
  auto* flyer = Sphere("Flyer", {0, 500, 0}, 1);
  std::vector<engine::Collider*> found;
  found.reserve(256);
  engine::RaycastHit hit;
  int i = 0;
  auto frame = [&] {
    ++i;
    for (int i = 0; i < 50; ++i) {
      float x = float(i) * 6;
      physics.Raycast({x, 100, 50}, Vector3::down(), &hit, 200, (1 << 10) | (1 << 12));
      physics.Raycast({-20, 5, float(i) * 3}, Vector3::right(), &hit);
      physics.Linecast({x, 60, 0}, {x + 5, 30, 150}, &hit);
      physics.SphereCast({x, 60, -30}, 2, Vector3(0.2f, -0.5f, 1), &hit, engine::Mathf::Infinity);
      physics.OverlapSphere({x, 10, 20}, 12, found);
    }
    craft->Move({2, -0.1f, (i % 2) ? 0.5f : -0.5f});
    // Pools at work: buildings go back and come out again elsewhere, trading places, and back next frame.
    for (int k = 0; k < 40; ++k) {
      auto& a = buildings[size_t(k)]->gameObject();
      auto& b = buildings[size_t(199 - k * 3)]->gameObject();
      Vector3 pa = a.transform().position(), pb = b.transform().position();
      a.SetActive(false);
      b.SetActive(false);
      a.transform().SetPosition(pb);
      b.transform().SetPosition(pa);
      a.SetActive(true);
      b.SetActive(true);
    }
    flyer->transform().SetPosition({float(i) * 70, 500, 0});
    world.Step();  // the scene's frame too, which takes in what the pools switched on
  };
  btAlignedAllocSetCustom(CountedAlloc, CountedFree);
  for (int f = 0; f < 3; ++f) frame();  // warms the scratch storage up
  gAllocations = 0;
  gCounting = true;
  for (int f = 0; f < 3; ++f) frame();
  gCounting = false;
  btAlignedAllocSetCustom(nullptr, nullptr);
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_TRUE(craft->collisionFlags() == engine::CollisionFlags::Sides);  // it did press on the building
}

}  // namespace
}  // namespace physicstest
