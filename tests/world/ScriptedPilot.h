// A pilot for headless runs: before each frame it looks ahead along a fan of rays over the field and steers
// the craft, through its steering override, toward the longest clear one. It sees only the buildings'
// colliders (not tris, pickups or triggers), so it flies the field as a cautious player would, not a perfect one.
//
//   ScriptedPilot pilot;
//   for (...) { pilot.Steer(*craft); world.Step(); }
#pragma once

#include <cmath>

#include "core/GameState.h"
#include "core/Player.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Transform.h"

namespace field_test {

class ScriptedPilot {
public:
  // Half the fan's width, in degrees from straight ahead, and the step between its rays.
  float fanDegrees = 70;
  float stepDegrees = 7;
  // How far ahead it looks: this many seconds at the craft's region speed, never less than minLook.
  float lookSeconds = 1.5f;
  float minLook = 300;
  static constexpr float kReach = 6;

  void Steer(Player& craft) {
    const engine::Vector3 at = craft.transform().position() + engine::Vector3{0, 1, 0};
    const float look = std::max(minLook, craft.CurrentStageSpeed() * lookSeconds);
    const float ahead = Clear(at, 0, look);
    if (ahead >= look) {
      craft.OverrideSteering(0);
      return;
    }
    float bestAngle = 0, bestScore = ahead;
    for (float a = stepDegrees; a <= fanDegrees; a += stepDegrees)
      for (float side : {-1.0f, 1.0f}) {
        // A clear ray wins; among clear ones the straighter, so the craft does not swing wide for nothing.
        const float score = Clear(at, side * a, look) - a * 0.05f;
        if (score > bestScore) {
          bestScore = score;
          bestAngle = side * a;
        }
      }
    // Positive steering turns the craft to its right, toward -z as it flies along +x.
    craft.OverrideSteering(bestAngle > 0 ? -1.0f : 1.0f);
  }

  // The free distance along the ray of the craft's width at angle degrees from +x (positive toward +z), up to look.
  static float Clear(engine::Vector3 from, float degrees, float look) {
    const float r = degrees * 3.14159265f / 180;
    const engine::Vector3 dir{std::cos(r), 0, std::sin(r)};
    engine::RaycastHit hit;
    // As wide as the craft with a margin, so a gap it cannot fit through reads as closed.
    if (engine::Physics::SphereCast(from, kReach, dir, &hit, look, 1 << GameState::LAYER_BUILDINGS,
                                    engine::QueryTriggers::Ignore))
      return hit.distance;
    return look;
  }
};

}  // namespace field_test
