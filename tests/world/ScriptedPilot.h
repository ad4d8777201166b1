// A pilot for headless runs: before each frame it looks ahead over the field along lanes beside the craft's
// line and steers the craft, through its steering override, into the best one: the longest clear run, and
// among lanes clear far enough, the one holding a speed boost or tris ahead (a pain pickup counts against a
// lane). It sees the buildings' colliders and the pickups' triggers, so it flies the field as a good player
// would, never a perfect one: it only takes what lies in a lane it can reach by a clear diagonal.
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
#include "world/Powerup.h"

namespace field_test {

class ScriptedPilot {
public:
  // How far ahead it looks: this many seconds at the craft's forward speed, never less than minLook.
  float lookSeconds = 2.5f;
  float minLook = 300;
  // The widest sideways move it plans, and the sideways speed it counts on for it (the craft's strafe limit
  // at speed is somewhat above).
  float widest = 240;
  float strafeSpeed = 180;
  // Off, it flies for clear air only (a cautious player who ignores what lies in the lanes).
  bool seeksPickups = true;
  // What a lane's first pickup ahead is worth, in units of clear run.
  float boostWorth = 500;
  float triWorth = 40;
  float painWorth = -400;
  // Half the berth it gives what it sees: wider among things that move, which it sees only where they are.
  float berth = 8;
  static constexpr float kLag = 0.3f;
  static constexpr float kKeep = 150;

  void Steer(Player& craft) {
    const engine::Vector3 at = craft.transform().position() + engine::Vector3{0, 1, 0};
    const engine::Vector3 v = craft.MeasuredVelocity();
    const float fwd = std::max(v.x, 50.0f);
    const float look = std::max(minLook, fwd * lookSeconds);
    // Lanes beside the craft's line: each reached by a diagonal that must be clear too, and scored by the
    // clear run beyond it, less a little for the move, so a clear line ahead is kept.
    float bestDz = 0, bestScore = -1e9f;
    // Where the craft gets to before a new steer tells: straight on, drifting as it already does.
    const engine::Vector3 turn = at + engine::Vector3{fwd * kLag, 0, v.z * kLag};
    for (float dz = -widest; dz <= widest; dz += 12) {
      // From there across at the sideways speed it counts on; the path to the lane must be clear all along.
      const float t = kLag + std::abs(dz - v.z * kLag) / strafeSpeed;
      const engine::Vector3 reach = at + engine::Vector3{fwd * t, 0, dz};
      if (Blocked(at, turn) || Blocked(turn, reach)) continue;
      const float clear = Clear(reach, look);
      float score = clear - std::abs(dz) * 0.25f;
      // A pickup counts only where the lane stays clear well past it, so it never lures the craft into a wall.
      if (seeksPickups) score += PickupWorth(at, reach, clear, fwd);
      // A lane once chosen is kept unless another is clearly better: dithering between two loses the time
      // either move needs.
      if (hasTarget && clear >= look * 0.5f && std::abs(at.z + dz - targetZ) <= 12) score += kKeep;
      if (score > bestScore) {
        bestScore = score;
        bestDz = dz;
      }
    }
    hasTarget = true;
    targetZ = at.z + bestDz;
    // Toward the chosen lane, braking the sideways drift on the way in.
    const float wantVz = std::clamp(bestDz * 3, -strafeSpeed, strafeSpeed);
    float steer = std::clamp((wantVz - v.z) / 80, -1.0f, 1.0f);
    if (std::abs(steer) < 0.02f) steer = 0;
    // Positive steering turns the craft to its right, toward -z as it flies along +x.
    craft.OverrideSteering(-steer);
  }

  // The free distance straight along +x from a point, as wide as the craft with a margin, up to look.
  float Clear(engine::Vector3 from, float look) const {
    engine::RaycastHit hit;
    if (engine::Physics::SphereCast(from, berth, {1, 0, 0}, &hit, look, 1 << GameState::LAYER_BUILDINGS,
                                    engine::QueryTriggers::Ignore))
      return hit.distance;
    return look;
  }
  bool Blocked(engine::Vector3 from, engine::Vector3 to) const {
    const engine::Vector3 d = to - from;
    if (d.magnitude() < 1) return false;
    return engine::Physics::SphereCast(from, berth, d.normalized(), nullptr, d.magnitude(),
                                       1 << GameState::LAYER_BUILDINGS, engine::QueryTriggers::Ignore);
  }

private:
  bool hasTarget = false;
  float targetZ = 0;
  // The worth of the first pickup the lane's line meets within its clear run, or 0. The cast starts ahead of
  // the craft so it never meets the craft itself, and on the diagonal's own line where the lane is the
  // craft's (dz 0).
  float PickupWorth(engine::Vector3 at, engine::Vector3 reach, float clear, float fwd) const {
    const engine::Vector3 from = (reach.x - at.x < kAhead ? engine::Vector3{at.x + kAhead, reach.y, reach.z} : reach);
    const float span = clear - (from.x - reach.x) - fwd * kClearPast;
    if (span <= 0) return 0;
    engine::RaycastHit hit;
    if (!engine::Physics::SphereCast(from, berth, {1, 0, 0}, &hit, span, kPickupLayers,
                                     engine::QueryTriggers::Collide))
      return 0;
    engine::SceneObject* o = hit.gameObject();
    const Powerup* p = o ? o->GetComponentInParent<Powerup>() : nullptr;
    if (!p) return 0;
    // Nearer is surer: the worth fades to half at the end of the run.
    const float nearness = 1 - 0.5f * hit.distance / span;
    switch (p->mType) {
      case Powerup::PT_Boost: return boostWorth * nearness;
      case Powerup::PT_Coin: return triWorth * nearness;
      case Powerup::PT_Pain: return painWorth;
      default: return 0;
    }
  }
  static constexpr float kAhead = 15;
  // Seconds of clear lane a pickup needs beyond it to count: time to leave the lane after taking it.
  static constexpr float kClearPast = 1;
  static constexpr int kPickupLayers = ~((1 << GameState::LAYER_BUILDINGS) | (1 << GameState::LAYER_GROUND) |
                                         (1 << GameState::LAYER_CLOUDS) | (1 << GameState::LAYER_GUISHIP) |
                                         (1 << GameState::LAYER_NO_COLLISION));
};

}  // namespace field_test
