// Moves and rotates spawned world objects over time for the move and rotate events. One record per moving
// object holds both its move and its rotation; records come from a pool filled once at start-up and go back to
// it when their work is over. The spawn manager advances every scheduled record once a frame, after the craft
// has moved; when more than 250 records are scheduled, distant and unseen objects are advanced less often (the
// time step covers the frames they skipped, so their motion stays right).
//
//   MovementManager::init();                                   // once, at start-up
//   MovementInstance* m = MovementManager::StartMovement(obj, target, parms);
//   const int32_t id = m->movementUniqueID;                    // the move is over once m->moving is false
//   ...                                                        // or m->movementUniqueID != id
//   MovementManager::UpdateAll();                              // every frame
//   MovementManager::Cleanup();                                // every run start: objects stay where they are
//
// Everything is static; no instance of the class is made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "world/MoveObjectParameters.h"
#include "world/RotateObjectParameters.h"

namespace engine {
class Transform;
class SceneObject;
}  // namespace engine
class SpawnObjectScriptBase;

class MovementManager {
public:
  // One moving object's move and rotation. The parameters are copies of the starting event's, taken at the
  // start: a record may outlive the world whose event started it by a frame.
  class MovementInstance {
  public:
    RotateObjectParameters rotateParms;
    MoveObjectParameters movementParms;
    engine::Ref<SpawnObjectScriptBase> movingObject;
    engine::Ref<engine::Transform> moveTargetTransform;
    engine::Vector3 targetPosition;
    float moveTimeLeft = 0;
    engine::Vector3 moveStartOffsetPos;
    bool moving = false;
    engine::Vector3 velocity;
    float rotateTimeLeft = 0;
    engine::Quaternion targetRotation = engine::Quaternion::identity();
    engine::Ref<engine::Transform> rotateTargetTransform;
    int32_t rotationUniqueID = -1;
    int32_t movementUniqueID = -1;
    engine::Quaternion rotateStart = engine::Quaternion::identity();
    bool rotating = false;
    float lastUpdateTime = 0;
    int32_t nextUpdateFrame = 0;
  };

  static constexpr int32_t NUM_MOVEMENTS = 350;
  // At most this many records are advanced in one frame, and throttling starts above it.
  static constexpr int32_t kMaxUpdatesPerFrame = 250;

  MovementManager() = delete;

  static void init();
  static MovementInstance* StartMovement(SpawnObjectScriptBase* moveObject, engine::SceneObject* target,
                                         const MoveObjectParameters& movementParms);
  static MovementInstance* StartRotation(SpawnObjectScriptBase* rotateObject, engine::Transform* targetTransform,
                                         const RotateObjectParameters& rotateParms);
  static void UpdateAll();
  static void Cleanup();

  static engine::Vector3 CalcTargetPosWorld(const engine::Transform* targetObj, engine::Vector3 offset,
                                            OffsetSpace targetOffsetSpace);
  static engine::Quaternion CalcTargetRotation(const engine::Transform* targetObj, engine::Quaternion offsetRot);
  // The curve of a move or rotation at time fraction t (Accelerate counts as linear).
  static float Ease(MoveObjectType type, float t);

  // For tests and benches.
  static size_t ActiveCount() { return activeMovements.size(); }
  static size_t PooledCount() { return movementParmsPool.size(); }
  static size_t RecordCount() { return sAllRecords.size(); }
  // Frees every record (tests start from a fresh program).
  static void ResetProcessState();

private:
  static MovementInstance* GetAndScheduleMovementInstance(SpawnObjectScriptBase* obj);
  static MovementInstance* GetAMovementInstance();
  static void UpdateLocation(MovementInstance& m);
  static void UpdateRotation(MovementInstance& m, engine::Quaternion& result);
  static void UpdateFacingRotation(const MoveObjectParameters& parms, engine::Vector3 velocity,
                                   engine::Transform& transform);
  static void Release(MovementInstance& m);

  // Owns every record ever made; the pool and the active list point into it, so records never move.
  static inline std::vector<std::unique_ptr<MovementInstance>> sAllRecords;
  static inline std::vector<MovementInstance*> movementParmsPool;
  static inline std::vector<MovementInstance*> activeMovements;
  static inline float currentTime = 0;
  static inline int32_t currentFrame = 0;
  static inline int32_t nextUpdateIndex = 0;
  static inline int32_t movementCurrentID = 0;
  static inline int32_t rotate_CurrentID = 0;
};

using MovementInstance = MovementManager::MovementInstance;
