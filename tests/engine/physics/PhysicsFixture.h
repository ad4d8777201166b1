// A scene world with a collision world, and builders for the few shapes the physics tests place.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

namespace physicstest {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// Hears every physics hook on its object.
class Listener : public engine::Component {
  ENGINE_COMPONENT(Listener)
  std::vector<std::string> log;
  std::vector<engine::ControllerColliderHit> hits;
  std::vector<Vector3> positionAtHit;
  void OnTriggerEnter(engine::Collider& other) override { log.push_back("enter:" + other.name()); }
  void OnTriggerExit(engine::Collider& other) override { log.push_back("exit:" + other.name()); }
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override {
    hits.push_back(hit);
    positionAtHit.push_back(transform().position());
  }
};

// A closed box of 12 triangles, clockwise seen from outside, from -h to +h.
inline std::shared_ptr<engine::CollisionMesh> BoxMesh(Vector3 h) {
  auto m = std::make_shared<engine::CollisionMesh>();
  for (int i = 0; i < 8; ++i) m->vertices.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  // Each face as a quad a, b, c, d going clockwise seen from outside.
  const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) m->indices.insert(m->indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
  return m;
}

// A square floor of triangles facing up, centred on the origin.
inline std::shared_ptr<engine::CollisionMesh> FloorMesh(float half) {
  auto m = std::make_shared<engine::CollisionMesh>();
  m->vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
  m->indices = {0, 3, 2, 0, 2, 1};
  return m;
}

class PhysicsTest : public ::testing::Test {
protected:
  engine::World world;
  engine::PhysicsWorld physics;  // after the world, so it goes first

  SceneObject* Object(const std::string& name, Vector3 pos, int layer = 0, Quaternion rot = Quaternion::identity()) {
    SceneObject* o = world.CreateObject(name);
    o->SetLayer(layer);
    o->transform().SetPositionAndRotation(pos, rot);
    return o;
  }
  engine::BoxCollider* Box(const std::string& name, Vector3 pos, Vector3 size, int layer = 0,
                           Quaternion rot = Quaternion::identity()) {
    auto* b = Object(name, pos, layer, rot)->AddComponent<engine::BoxCollider>();
    b->SetSize(size);
    return b;
  }
  engine::SphereCollider* Sphere(const std::string& name, Vector3 pos, float radius, int layer = 0) {
    auto* s = Object(name, pos, layer)->AddComponent<engine::SphereCollider>();
    s->SetRadius(radius);
    return s;
  }
  engine::CharacterController* Character(const std::string& name, Vector3 pos, int layer = 0) {
    SceneObject* o = Object(name, pos, layer);
    o->AddComponent<Listener>();
    auto* cc = o->AddComponent<engine::CharacterController>();
    cc->SetRadius(0.5f);
    cc->SetHeight(2.0f);
    cc->SetStepOffset(0.0f);
    return cc;
  }
};

}  // namespace physicstest
