// On the craft: two slanted rays ahead, left and right, tested on alternate frames; where one meets a
// building close by (and far enough from the last whoosh on that side), the spawn manager plays a pooled
// whoosh there.
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Transform;
}

class WhizTrigger : public engine::Component {
  ENGINE_COMPONENT(WhizTrigger)
  WhizTrigger() = default;
  WhizTrigger(const WhizTrigger&) = default;

  float rayDistance = 50;
  // Degrees each ray turns from the forward direction about the vertical.
  float angle = 45;
  // Least distance between two sounding hit points on one side.
  float distanceThreshold = 5;
  engine::Vector3 lastHitLeft, lastHitRight;
  bool testLeft = false;
  static constexpr float MIN_WHIZ_DEBOUNCE_PER_SIDE = 0.15f;
  // Game time before which each side stays silent.
  float leftDebounce = 0, rightDebounce = 0;

  // One ray at testAngle degrees (negative: left); true when it sounded, and lastHit is then its hit point.
  bool TestRay(engine::Vector3& lastHit, float testAngle);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

private:
  engine::Ref<engine::Transform> _transform;
};
