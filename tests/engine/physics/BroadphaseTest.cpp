// [Physics][Broadphase] What the collision world keeps of its colliders' boxes: a world churned by moves, pool
// swaps, size changes and far jumps still answers every cast as a check of every box by hand does; a shift of
// the whole field by whole chunks (the floating origin) keeps every collider findable and every trigger pair
// standing; colliders too large for a cell, or too far out for the grid, are found like the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Collider;
using engine::RaycastHit;

class PhysicsBroadphase : public PhysicsTest {};

// The same numbers on every run.
struct Random {
  std::mt19937 engine{2024};
  float Range(float a, float b) { return std::uniform_real_distribution<float>(a, b)(engine); }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }
};

// An axis-aligned box as the test placed it, to check the world against.
struct Placed {
  engine::BoxCollider* collider;
  Vector3 pos, size;
  bool active = true;
  Vector3 lo() const { return pos - size * 0.5f; }
  Vector3 hi() const { return pos + size * 0.5f; }
};

TEST_F(PhysicsBroadphase, AChurnedWorldAnswersCastsAsACheckOfEveryBoxDoes) {
  Random r;
  std::vector<Placed> boxes;
  auto randomSize = [&] {
    // Mostly building-sized; some wider than a cell takes, a few far larger (a ground, a cloud bank).
    int kind = r.Below(10);
    if (kind < 7) return Vector3(r.Range(0.5f, 20), r.Range(0.5f, 80), r.Range(0.5f, 20));
    if (kind < 9) return Vector3(r.Range(60, 250), r.Range(1, 30), r.Range(60, 250));
    return Vector3(r.Range(300, 900), r.Range(1, 10), r.Range(300, 900));
  };
  auto randomPos = [&] { return Vector3(r.Range(-2000, 2000), r.Range(-50, 300), r.Range(-2000, 2000)); };
  for (int i = 0; i < 400; ++i) {
    Placed p{nullptr, randomPos(), randomSize()};
    // A dense heap in one spot, so that some cells hold many colliders.
    if (i % 5 == 0) p.pos = Vector3(r.Range(100, 110), r.Range(0, 20), r.Range(100, 110));
    p.collider = Box("B" + std::to_string(i), p.pos, p.size);
    boxes.push_back(p);
  }

  auto check = [&](int round) {
    SCOPED_TRACE("round " + std::to_string(round));
    size_t active = 0;
    for (const Placed& p : boxes) active += p.active;
    ASSERT_EQ(physics.colliderCount(), active);
    int wrong = 0, checked = 0;
    // Rays along one axis from outside the field: the answer is the nearest face met, unless the ray grazes
    // an edge. Straight down from high above, and along +x from one side.
    struct Rays {
      int axis;
      float from;
      Vector3 dir;
    };
    for (const Rays& rays : {Rays{1, 1000, Vector3::down()}, Rays{0, -3000, Vector3::right()}}) {
      const int a = rays.axis, b = (a + 1) % 3, c = (a + 2) % 3;
      const bool down = rays.dir[a] < 0;
      for (int i = 0; i < 300; ++i) {
        Vector3 o(r.Range(-2100, 2100), r.Range(-60, 320), r.Range(-2100, 2100));
        o[a] = rays.from;
        const Placed* best = nullptr;
        float bestDistance = 0;
        bool unclear = false;
        for (const Placed& p : boxes) {
          if (!p.active) continue;
          Vector3 lo = p.lo(), hi = p.hi();
          float edge = std::min(std::min(o[b] - lo[b], hi[b] - o[b]), std::min(o[c] - lo[c], hi[c] - o[c]));
          if (std::fabs(edge) < 0.01f) unclear = true;
          if (edge < 0) continue;
          float distance = down ? o[a] - hi[a] : lo[a] - o[a];
          if (!best || distance < bestDistance) best = &p, bestDistance = distance;
        }
        if (unclear) continue;
        ++checked;
        RaycastHit hit;
        bool got = physics.Raycast(o, rays.dir, &hit);
        if (got != (best != nullptr) ||
            (best && (hit.collider != best->collider || std::fabs(hit.distance - bestDistance) > 1e-2f)))
          ++wrong;
      }
    }
    // Spheres here and there, some in the heap.
    std::vector<Collider*> found;
    for (int i = 0; i < 200; ++i) {
      Vector3 c = i % 4 ? Vector3(r.Range(-2100, 2100), r.Range(-60, 320), r.Range(-2100, 2100))
                        : Vector3(r.Range(95, 115), r.Range(-5, 25), r.Range(95, 115));
      float radius = r.Range(1, 60);
      std::set<Collider*> expected;
      bool unclear = false;
      for (const Placed& p : boxes) {
        if (!p.active) continue;
        Vector3 q = Vector3::Max(p.lo(), Vector3::Min(p.hi(), c));
        float d = (q - c).magnitude();
        if (std::fabs(d - radius) < 0.01f) unclear = true;
        if (d <= radius) expected.insert(p.collider);
      }
      if (unclear) continue;
      ++checked;
      physics.OverlapSphere(c, radius, found);
      if (std::set<Collider*>(found.begin(), found.end()) != expected || found.size() != expected.size()) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
    EXPECT_GT(checked, 600);
  };

  check(0);
  for (int round = 1; round <= 12; ++round) {
    for (int i = 0; i < 120; ++i) {
      Placed& p = boxes[static_cast<size_t>(r.Below(int(boxes.size())))];
      engine::SceneObject& o = p.collider->gameObject();
      switch (r.Below(6)) {
        case 0:  // a short move, within its cell or just over the edge
          p.pos += Vector3(r.Range(-3, 3), r.Range(-3, 3), r.Range(-3, 3));
          o.transform().SetPosition(p.pos);
          break;
        case 1:  // a jump across the field
          p.pos = randomPos();
          o.transform().SetPosition(p.pos);
          break;
        case 2:  // back to the pool, or out of it somewhere else (the pool's swap)
          if (p.active) {
            o.SetActive(false);
          } else {
            p.pos = randomPos();
            o.transform().SetPosition(p.pos);
            o.SetActive(true);
          }
          p.active = !p.active;
          break;
        case 3:  // grown past what a cell takes, or shrunk back
          p.size = randomSize();
          p.collider->SetSize(p.size);
          break;
        case 4:  // into the heap
          p.pos = Vector3(r.Range(100, 110), r.Range(0, 20), r.Range(100, 110));
          o.transform().SetPosition(p.pos);
          break;
        default:  // off and on again in the same frame, moved in between
          o.SetActive(false);
          p.pos += Vector3(r.Range(-100, 100), 0, r.Range(-100, 100));
          o.transform().SetPosition(p.pos);
          o.SetActive(true);
          p.active = true;
          break;
      }
    }
    world.Step();
    check(round);
  }
}

TEST_F(PhysicsBroadphase, AShiftOfTheWholeFieldByWholeChunksKeepsEveryColliderAndTriggerPair) {
  // Two chunks of rows of buildings, a ground under them, a pickup trigger with a body inside it and a
  // cloud trigger above.
  constexpr float kChunk = 960, kPlot = 15;
  std::vector<engine::BoxCollider*> buildings;
  for (int row = 0; row < 128; row += 3)
    for (int col = 0; col < 64; col += 2)
      buildings.push_back(Box("B", {kPlot * float(row) + 7.5f, 10, kPlot * float(col) + 7.5f}, {10, 20, 10}));
  auto* ground = Box("Ground", {kChunk, -1, kChunk / 2}, {2 * kChunk, 2, kChunk});
  auto* pickup = Sphere("Pickup", {500, 40, 500}, 3);
  pickup->SetIsTrigger(true);
  auto* craft = Sphere("Craft", {500, 40, 500}, 1);
  craft->gameObject().AddComponent<engine::Rigidbody>();
  craft->gameObject().AddComponent<Listener>();
  auto* cloud = Box("Cloud", {1200, 200, 300}, {300, 40, 300});
  cloud->SetIsTrigger(true);
  world.Step();
  auto* heard = craft->gameObject().GetComponent<Listener>();
  ASSERT_EQ(heard->log, std::vector<std::string>{"enter:Pickup"});

  std::vector<Vector3> start;
  for (auto* b : buildings) start.push_back(b->transform().position());
  auto shiftAll = [&](float dx) {
    for (auto* b : buildings) b->transform().Translate({dx, 0, 0}, engine::Space::World);
    for (Collider* c : {static_cast<Collider*>(ground), static_cast<Collider*>(pickup),
                        static_cast<Collider*>(craft), static_cast<Collider*>(cloud)})
      c->transform().Translate({dx, 0, 0}, engine::Space::World);
    world.Step();
  };
  float offset = 0;
  for (float dx : {-kChunk, -kChunk, -2 * kChunk, 3 * kChunk, -500.0f}) {
    shiftAll(dx);
    offset += dx;
    SCOPED_TRACE("shifted to " + std::to_string(offset));
    int misses = 0;
    for (size_t i = 0; i < buildings.size(); ++i) {
      Vector3 p = start[i] + Vector3(offset, 0, 0);
      RaycastHit hit;
      if (!physics.Raycast(p + Vector3(0, 100, 0), Vector3::down(), &hit) || hit.collider != buildings[i]) ++misses;
      // Where it stood before the last shift, only the ground is left (or another building that moved there).
      Vector3 was = p - Vector3(dx, 0, 0);
      if (physics.Raycast(was + Vector3(0, 100, 0), Vector3::down(), &hit) && hit.collider == buildings[i]) ++misses;
    }
    EXPECT_EQ(misses, 0);
    RaycastHit hit;
    // Between two rows of buildings.
    ASSERT_TRUE(physics.Raycast({offset + 22.5f, 5, 5}, Vector3::down(), &hit));
    EXPECT_EQ(hit.collider, ground);
    ASSERT_TRUE(physics.Raycast({offset + 1200, 300, 300}, Vector3::down(), &hit));
    EXPECT_EQ(hit.collider, cloud);
    EXPECT_EQ(physics.colliderCount(), buildings.size() + 4);
  }
  // Moving together, the craft never left the pickup.
  EXPECT_EQ(heard->log, std::vector<std::string>{"enter:Pickup"});
  // Every building rises a little, staying in its cell, frame after frame.
  for (int frame = 1; frame <= 3; ++frame) {
    for (auto* b : buildings) b->transform().Translate({0, 0.5f, 0}, engine::Space::World);
    world.Step();
    int wrong = 0;
    for (size_t i = 0; i < buildings.size(); ++i) {
      RaycastHit hit;
      Vector3 p = start[i] + Vector3(offset, 100, 0);
      if (!physics.Raycast(p, Vector3::down(), &hit) || hit.collider != buildings[i] ||
          std::fabs(hit.point.y - (20 + 0.5f * float(frame))) > 1e-3f)
        ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "frame " << frame;
  }
}

TEST_F(PhysicsBroadphase, HugeAndFarCollidersAreFoundLikeTheRest) {
  auto* box = Box("Box", {50, 0, 50}, {10, 10, 10});
  RaycastHit hit;
  struct Case {
    const char* label;
    Vector3 pos, size;
  };
  const Case cases[] = {
      {"building", {50, 0, 50}, {10, 10, 10}},
      {"wider than a cell takes", {50, 0, 50}, {2000, 10, 10}},
      {"back to a building", {70, 0, 40}, {10, 10, 10}},
      {"beyond the grid's reach", {1e8f, 0, -1e8f}, {100, 10, 100}},
      {"further still, and huge", {-3e9f, 0, 2e9f}, {1e4f, 10, 1e4f}},
      {"home again", {50, 0, 50}, {10, 10, 10}},
  };
  Vector3 previous = box->transform().position();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    box->transform().SetPosition(c.pos);
    box->SetSize(c.size);
    world.Step();
    ASSERT_TRUE(physics.Raycast(c.pos + Vector3(0, 100, 0), Vector3::down(), &hit));
    EXPECT_EQ(hit.collider, box);
    std::vector<Collider*> found;
    EXPECT_EQ(physics.OverlapSphere(c.pos, 1, found), 1);
    // Nothing is left where it was before.
    if ((previous - c.pos).magnitude() > 1e4f) {
      EXPECT_FALSE(physics.Raycast(previous + Vector3(0, 100, 0), Vector3::down(), &hit));
      EXPECT_EQ(physics.OverlapSphere(previous, 1, found), 0);
    }
    previous = c.pos;
  }
  EXPECT_EQ(physics.colliderCount(), 1u);
}

}  // namespace
}  // namespace physicstest
