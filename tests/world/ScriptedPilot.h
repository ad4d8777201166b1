// A pilot for headless runs: before each frame it looks ahead over the field along lanes beside the craft's
// line and steers the craft, through its steering override, into the one with the longest clear run. It sees
// only the buildings' colliders (not tris, pickups or triggers), so it flies the field as a cautious player
// would, not a perfect one.
//
//   ScriptedPilot pilot;
//   for (...) { pilot.Steer(*craft); world.Step(); }
#pragma once

#include <algorithm>
#include <cmath>

#include "core/GameState.h"
#include "core/Player.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Transform.h"

namespace field_test {

class ScriptedPilot {
public:
  // How far ahead it looks: this many seconds at the craft's forward speed, never less than minLook.
  float lookSeconds = 1.5f;
  float minLook = 300;
  // The widest sideways move it plans, and the sideways speed it counts on for it (the craft's strafe limit
  // at speed is somewhat above).
  float widest = 240;
  float strafeSpeed = 180;
  static constexpr float kReach = 6;

  void Steer(Player& craft) {
    const engine::Vector3 at = craft.transform().position() + engine::Vector3{0, 1, 0};
    const engine::Vector3 v = craft.MeasuredVelocity();
    const float fwd = std::max(v.x, 50.0f);
    const float look = std::max(minLook, fwd * lookSeconds);
    // Lanes beside the craft's line: each reached by a diagonal that must be clear too, and scored by the
    // clear run beyond it, less a little for the move, so a clear line ahead is kept.
    float bestDz = 0, bestScore = -1;
    for (float dz = -widest; dz <= widest; dz += 12) {
      const float t = std::abs(dz) / strafeSpeed;
      const engine::Vector3 reach = at + engine::Vector3{fwd * t, 0, dz};
      if (dz != 0 && Blocked(at, reach)) continue;
      const float score = Clear(reach, look) - std::abs(dz) * 0.25f;
      if (score > bestScore) {
        bestScore = score;
        bestDz = dz;
      }
    }
    // Toward the chosen lane, braking the sideways drift on the way in.
    const float wantVz = std::clamp(bestDz * 3, -strafeSpeed, strafeSpeed);
    float steer = std::clamp((wantVz - v.z) / 80, -1.0f, 1.0f);
    if (std::abs(steer) < 0.02f) steer = 0;
    // Positive steering turns the craft to its right, toward -z as it flies along +x.
    craft.OverrideSteering(-steer);
  }

  // The free distance straight along +x from a point, as wide as the craft with a margin, up to look.
  static float Clear(engine::Vector3 from, float look) {
    engine::RaycastHit hit;
    if (engine::Physics::SphereCast(from, kReach, {1, 0, 0}, &hit, look, 1 << GameState::LAYER_BUILDINGS,
                                    engine::QueryTriggers::Ignore))
      return hit.distance;
    return look;
  }
  static bool Blocked(engine::Vector3 from, engine::Vector3 to) {
    const engine::Vector3 d = to - from;
    return engine::Physics::SphereCast(from, kReach, d.normalized(), nullptr, d.magnitude(),
                                       1 << GameState::LAYER_BUILDINGS, engine::QueryTriggers::Ignore);
  }
};

}  // namespace field_test
