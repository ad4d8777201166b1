// A camera shake effect: a few quick jolts of a camera's local position and rotation that die away. It sits on
// the camera's object (added on the first shake) and offsets the camera after everything else has moved it in
// the frame, so whatever places the camera keeps doing so and the shake rides on top.
//
//   engine::CameraShake::Shake(*camera, {.numShakes = 3, .positionAmount = {1, 1, 0}, .speed = 2});
//   engine::CameraShake::CancelShake();   // every running shake, the camera back where it was put
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class SceneObject;

struct CameraShakeParams {
  int numShakes = 1;
  // Largest displacement per local axis, and largest turn per axis in degrees, at the first jolt.
  Vector3 positionAmount;
  Vector3 rotationAmount;
  // A push along the camera's local -z at the first jolt, on top of the displacement.
  float distance = 0;
  // Jolts per tenth of a second.
  float speed = 1;
  // 0 to 1: the share of strength each jolt loses to the next.
  float decay = 0.5f;
  // Kept for callers that shake the UI with the camera; no UI is shaken here.
  float guiShakeFactor = 0;
  // Scaled time (frozen at time scale 0) or real time.
  bool multiplyByTimeScale = true;
};

class CameraShake final : public Component {
  ENGINE_COMPONENT(CameraShake)
  CameraShake() = default;
  CameraShake(const CameraShake&) = default;

  static void Shake(SceneObject& camera, const CameraShakeParams& params);
  static void CancelShake();
  // Whether any camera is shaking.
  static bool IsShaking();

  bool shaking() const { return !mShakes.empty(); }
  // The parameters of the newest running shake, or none.
  const CameraShakeParams* newestShake() const { return mShakes.empty() ? nullptr : &mShakes.back().params; }
  // The offset applied this frame, in the camera's local space.
  Vector3 currentPositionOffset() const { return mPositionOffset; }

  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  struct Active {
    CameraShakeParams params;
    int jolt = 0;
    float joltTime = 0;
    Vector3 direction;
    Vector3 turn;
  };
  void NewJolt(Active& a);
  void Restore();

  std::vector<Active> mShakes;
  Vector3 mPositionOffset;
  Quaternion mRotationOffset = Quaternion::identity();
  // What the camera was given before the shake moved it, and what the shake wrote; when the camera is found
  // elsewhere, something else has placed it since, and that placement is the new base.
  Vector3 mBasePosition, mWrittenPosition;
  Quaternion mBaseRotation = Quaternion::identity(), mWrittenRotation = Quaternion::identity();
  bool mApplied = false;
  uint32_t mRandom = 0x2545F491u;
};

}  // namespace engine
