// [World][Movement] The movement manager: curves, moves toward still and moving targets, rotations, record
// reuse and pooling, throttling above 250 records, and clean-up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GameEventFixture.h"

using engine::Quaternion;
using engine::Vector3;
using worldtest::EventTest;

namespace {

// Starts moves and rotations on test objects, then alternates Step, which advances the clock, with
// UpdateAll, which visits the active records and applies their progress. A record is taken when a
// move starts, is shared by the move and rotation of one object, and goes back to the pool on a
// visit after its work has ended, so ending and pooling are separate moments. The record lists
// belong to the manager as a whole, which is why tests that count records or run several cases
// call Cleanup in between. With no target, the offset is the destination itself.
MoveObjectParameters Move(MoveObjectType type, float time, Vector3 offset) {
  MoveObjectParameters p;
  p.moveType = type;
  p.Interpolate_Time = time;
  p.offset = {offset.x, offset.y, offset.z};
  return p;
}

}  // namespace

// At half time ease-in gives 1 - cos(45 degrees) = 0.2929 and the steep curve 0.5 * 0.5 = 0.25.
// The linear and smooth curves both pass through 0.5 here, so this point cannot tell those two
// apart.
TEST_F(EventTest, CurvesAtHalfTime) {
  const struct {
    MoveObjectType type;
    float e;
  } cases[] = {
      {MoveObjectType::Interpolate_Linear, 0.5f},
      {MoveObjectType::Interpolate_Smooth, 0.5f},
      {MoveObjectType::Interpolate_EaseIn, 1 - std::cos(0.5f * 1.5707964f)},
      {MoveObjectType::Ineterpolate_EaseInSteep, 0.25f},
      {MoveObjectType::Accelerate, 0.5f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(MovementManager::Ease(c.type, 0.5f), c.e) << int(c.type);
  // Checks against a plain number as well, as the table entry above repeats the cosine formula.
  EXPECT_NEAR(MovementManager::Ease(MoveObjectType::Interpolate_EaseIn, 0.5f), 0.2929f, 1e-4f);
}

// 60 steps are one second, half of the two-second move, so x must be 100 times the curve's value
// at 0.5: 25 for the steep curve, for example.
TEST_F(EventTest, ATwoSecondMoveIsAtItsCurveAfterOneSecond) {
  const struct {
    MoveObjectType type;
    float fraction;
  } cases[] = {
      {MoveObjectType::Interpolate_Linear, 0.5f},
      {MoveObjectType::Interpolate_Smooth, 0.5f},
      {MoveObjectType::Ineterpolate_EaseInSteep, 0.25f},
      {MoveObjectType::Interpolate_EaseIn, 0.2929f},
  };
  for (const auto& c : cases) {
    SpawnObjectScriptBase* s = Source("S");
    const MoveObjectParameters parms = Move(c.type, 2, {100, 0, 0});
    MovementManager::StartMovement(s, nullptr, parms);
    for (int i = 0; i < 60; ++i) {
      Step();
      MovementManager::UpdateAll();
    }
    EXPECT_NEAR(s->transform().position().x, 100 * c.fraction, 0.1f) << int(c.type);
    // Ends the half-done move, so that the next curve starts with no active record left from this
    // one.
    MovementManager::Cleanup();
  }
}

// A timed move of length 0 finishes inside the start call, but its record stays active until the
// next UpdateAll. For an accelerating move the time does not decide the end, so 0 there does not
// mean finished.
TEST_F(EventTest, InstantAndAcceleratingMoves) {
  SpawnObjectScriptBase* s = Source("S", {1, 2, 3});
  MovementInstance* m = MovementManager::StartMovement(s, nullptr, Move(MoveObjectType::Interpolate_Linear, 0, {7, 8, 9}));
  EXPECT_FALSE(m->moving);
  EXPECT_EQ(s->transform().position(), (Vector3{7, 8, 9})) << "time 0: at the end at once";
  Step();
  MovementManager::UpdateAll();
  EXPECT_EQ(MovementManager::ActiveCount(), 0u) << "the finished record went back";

  // Y and z equal the object's present place, so any movement would be along x only.
  MoveObjectParameters still = Move(MoveObjectType::Accelerate, 0, {100, 8, 9});
  still.Acceleration = 50;
  still.Accelerate_MaxSpeed = 0;
  m = MovementManager::StartMovement(s, nullptr, still);
  EXPECT_TRUE(m->moving) << "an accelerating move with time 0 still runs";
  for (int i = 0; i < 30; ++i) {
    Step();
    MovementManager::UpdateAll();
  }
  EXPECT_EQ(s->transform().position(), (Vector3{7, 8, 9})) << "a cap of 0 never moves";
  EXPECT_TRUE(m->moving);

  MoveObjectParameters go = still;
  go.Accelerate_MaxSpeed = 30;
  go.Acceleration = 60;
  m = MovementManager::StartMovement(s, nullptr, go);
  // Reaching speed 30 at 60 per second squared takes half a second and 7.5 units; the remaining 85
  // or so take under 3 seconds. About 200 frames are needed, and the bound of 300 keeps a move
  // that never arrives from hanging the test.
  for (int i = 0; i < 300 && m->moving; ++i) {
    Step();
    MovementManager::UpdateAll();
  }
  EXPECT_FALSE(m->moving);
  EXPECT_EQ(s->transform().position(), (Vector3{100, 8, 9})) << "arrives within a unit, then snaps";
}

TEST_F(EventTest, AMoveFollowsAMovingTargetAndItsOwnOrientation) {
  SpawnObjectScriptBase* s = Source("S", {0, 0, 0});
  engine::SceneObject* target = engine::SceneObject::Create("T");
  target->transform().SetPosition({50, 0, 0});
  MovementInstance* m = MovementManager::StartMovement(s, target, Move(MoveObjectType::Interpolate_Linear, 1, {0, 10, 0}));
  Step();
  MovementManager::UpdateAll();
  const float firstX = s->transform().position().x;
  // The target advances one unit a frame while the one-second move runs. The loop tests m->moving
  // before it shifts the target again, so the place read afterwards is the one the last update
  // saw.
  for (int i = 1; i < 100 && m->moving; ++i) {
    target->transform().SetPosition({50 + i * 1.0f, 0, 0});
    Step();
    MovementManager::UpdateAll();
  }
  EXPECT_GT(firstX, 0.0f);
  const Vector3 final = target->transform().position() + Vector3{0, 10, 0};
  EXPECT_NEAR(s->transform().position().x, final.x, 1e-3f) << "the target's final place plus the offset";
  EXPECT_NEAR(s->transform().position().y, final.y, 1e-3f);

  // The object as its own target, Local: the start plus the offset turned by its own orientation.
  SpawnObjectScriptBase* self = Source("Self", {0, 0, 0});
  self->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  // With the object as its own target, the goal has to be fixed at the start. If it were read
  // again each frame, it would run ahead of the object and never be reached.
  MoveObjectParameters local = Move(MoveObjectType::Interpolate_Linear, 0.5f, {0, 0, 10});
  local.targetOffsetSpace = OffsetSpace::Local;
  MovementManager::StartMovement(self, &self->gameObject(), local);
  // 40 frames are two thirds of a second, enough for the half-second move to finish.
  for (int i = 0; i < 40; ++i) {
    Step();
    MovementManager::UpdateAll();
  }
  const Vector3 end = self->transform().position();
  // A quarter turn about y carries the z axis onto x, so the object should end near (10, 0, 0).
  const Vector3 expected = Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 10};
  EXPECT_NEAR(end.x, expected.x, 1e-3f);
  EXPECT_NEAR(end.z, expected.z, 1e-3f);
}

// An object has at most one current record, with separate moving and rotating halves. Starting one
// half again gives that half a new id and leaves the other running, so the active count stays at
// 1.
TEST_F(EventTest, OneRecordPerObjectAndItsHalvesGoOnApart) {
  SpawnObjectScriptBase* s = Source("S");
  MovementInstance* m = MovementManager::StartMovement(s, nullptr, Move(MoveObjectType::Interpolate_Linear, 2, {10, 0, 0}));
  RotateObjectParameters r;
  r.Interpolate_Time = 1;
  r.rotationOffset = {0, 0, 90};
  MovementInstance* again = MovementManager::StartRotation(s, nullptr, r);
  EXPECT_EQ(m, again) << "a rotation of a moving object shares its record";
  EXPECT_TRUE(m->moving);
  EXPECT_TRUE(m->rotating);
  // Read before the second start, which overwrites the id in this same record.
  const int32_t moveId = m->movementUniqueID;
  MovementManager::StartMovement(s, nullptr, Move(MoveObjectType::Interpolate_Linear, 2, {20, 0, 0}));
  EXPECT_NE(m->movementUniqueID, moveId) << "a second move takes over";
  EXPECT_TRUE(m->rotating) << "while the rotation goes on";
  EXPECT_EQ(MovementManager::ActiveCount(), 1u);

  // Recycling mid-move ends the record at its next visit and pools it.
  const size_t pooled = MovementManager::PooledCount();
  s->BroadcastRecycledIntoPool();
  Step();
  MovementManager::UpdateAll();
  EXPECT_EQ(MovementManager::ActiveCount(), 0u);
  EXPECT_EQ(MovementManager::PooledCount(), pooled + 1);
  // The record can still be read through the old pointer because it was pooled and not freed; its
  // move id is reset to -1 there.
  EXPECT_EQ(m->movementUniqueID, -1);
}

TEST_F(EventTest, CleanupLeavesObjectsWhereTheyAre) {
  SpawnObjectScriptBase* s = Source("S");
  MovementManager::StartMovement(s, nullptr, Move(MoveObjectType::Interpolate_Linear, 2, {10, 0, 0}));
  for (int i = 0; i < 30; ++i) {
    Step();
    MovementManager::UpdateAll();
  }
  // Half a second into a two-second move of 10 units, so the object is on its way at about 2.5,
  // neither at the start nor at the end.
  const Vector3 at = s->transform().position();
  MovementManager::Cleanup();
  EXPECT_EQ(MovementManager::ActiveCount(), 0u);
  // Clean-up returns every record, so the pool is back to its full size.
  EXPECT_EQ(MovementManager::PooledCount(), static_cast<size_t>(MovementManager::NUM_MOVEMENTS));
  EXPECT_EQ(s->moveInstanceParms, nullptr);
  // Time goes on after the clean-up, so a record that was still driving the object would move it
  // here.
  Step(10);
  MovementManager::UpdateAll();
  EXPECT_EQ(s->transform().position(), at);
}

TEST_F(EventTest, ThrottlingStartsAbove250Records) {
  // The distances in the object names are measured from the craft, so it stands at the origin.
  MakeCraft({0, 0, 0});
  // How many of the next 12 frames moved each watched object.
  auto advancesOver12Frames = [&](size_t records) {
    // Drops the records of the previous call, so that exactly the requested number is active.
    MovementManager::Cleanup();
    std::vector<SpawnObjectScriptBase*> filler;
    SpawnObjectScriptBase* at900 = Source("At900", {900, 0, 0});
    SpawnObjectScriptBase* at1200 = Source("At1200", {1200, 0, 0});
    SpawnObjectScriptBase* at1600 = Source("At1600", {1600, 0, 0});
    // With 1000 seconds to run, no move ends during the 12 frames and the number of records stays
    // constant.
    const MoveObjectParameters slow = Move(MoveObjectType::Interpolate_Linear, 1000, {0, 0, 0});
    for (SpawnObjectScriptBase* s : {at900, at1200, at1600}) {
      MoveObjectParameters p = slow;
      const Vector3 pos = s->transform().position();
      // Keeps each object's own x, so its distance ahead does not change, and lets y rise by 100
      // in 1000 seconds. That is about 0.0017 a frame, small but enough to differ from the last
      // value.
      p.offset = {pos.x, 100, 0};
      MovementManager::StartMovement(s, nullptr, p);
    }
    // Starts at 3 because the watched objects already hold three records.
    for (size_t i = 3; i < records; ++i) MovementManager::StartMovement(Source("F"), nullptr, slow);
    std::vector<int> moved(3, 0);
    std::vector<float> last{0, 0, 0};
    SpawnObjectScriptBase* watched[] = {at900, at1200, at1600};
    for (int f = 0; f < 12; ++f) {
      Step();
      MovementManager::UpdateAll();
      for (int k = 0; k < 3; ++k) {
        const float y = watched[k]->transform().position().y;
        if (y != last[k]) ++moved[k];
        last[k] = y;
      }
    }
    return moved;
  };
  const std::vector<int> all = advancesOver12Frames(250);
  EXPECT_EQ(all, (std::vector<int>{12, 12, 12})) << "250 records: every one every frame";
  // One record more turns throttling on. 12 frames divide evenly by 2, 3 and 4, so the counts 6, 4
  // and 3 are exact whichever frame each object's turn falls on.
  const std::vector<int> throttled = advancesOver12Frames(251);
  EXPECT_EQ(throttled[0], 6) << "900 ahead: every second frame";
  EXPECT_EQ(throttled[1], 4) << "1200 ahead: every third frame";
  EXPECT_EQ(throttled[2], 3) << "1600 ahead: every fourth frame";
}

// Any elapsed time divided by an infinite duration is 0, which leaves the object at its start. A
// NaN coordinate would fail the comparison, as NaN equals nothing.
TEST_F(EventTest, AnEndlessMoveFromAFileStaysPut) {
  SpawnObjectScriptBase* s = Source("S", {1, 2, 3});
  MovementManager::StartMovement(s, nullptr,
                                 Move(MoveObjectType::Interpolate_Linear, std::numeric_limits<float>::infinity(), {9, 9, 9}));
  Step();
  MovementManager::UpdateAll();
  EXPECT_EQ(s->transform().position(), (Vector3{1, 2, 3})) << "not a position that is not a number";
}

// Recycling only marks the old record, which stays active until its next visit, so for a moment
// two records refer to the same object. When the old one is pooled, it may clear the object's link
// only if that link still points to itself; otherwise the new move would be cut off.
TEST_F(EventTest, AMoveStartedRightAfterRecyclingSurvivesTheOldRecordsEnd) {
  SpawnObjectScriptBase* s = Source("S");
  MovementInstance* old = MovementManager::StartMovement(s, nullptr, Move(MoveObjectType::Interpolate_Linear, 2, {10, 0, 0}));
  s->BroadcastRecycledIntoPool();
  // Out of the pool again at once, and moved anew before the old record's next visit.
  MovementInstance* fresh = MovementManager::StartMovement(s, nullptr, Move(MoveObjectType::Interpolate_Linear, 2, {0, 10, 0}));
  ASSERT_NE(old, fresh);
  Step();
  // This one visit both pools the old record and advances the new one, which leaves a single
  // active record.
  MovementManager::UpdateAll();
  EXPECT_EQ(s->moveInstanceParms, fresh) << "pooling the old record leaves the new one in place";
  EXPECT_TRUE(fresh->moving);
  EXPECT_EQ(MovementManager::ActiveCount(), 1u);
}
