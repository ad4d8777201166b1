/*
 * Runs an ordered list of child events as one coroutine and gives the editor access to the same
 * list. Execute awaits each child's routine, started through GameEventStateManager so that its
 * limits apply, then asks CheckShouldRepeat whether another pass follows. The group owns its
 * children, so the raw pointers returned by AddChild, FindDirectChild and GetSelectedChild are
 * good only while the entry stays in events.
 */
#include "world/GameEventGroup.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

// The argument only selects the overload and its value is not read. The numbers have to match the
// enumerators in the header.
const engine::EnumNames& ReflectEnumNames(RepeatConditions) {
  static const engine::EnumNames names{"RepeatConditions",
                                       {{"UntilDestroy", 0},
                                        {"Count", 1},
                                        {"FixedTime", 2},
                                        {"PlayerTimeToPass_LessThan", 3},
                                        {"PlayerDistance_X_LessThan", 4}}};
  return names;
}

void GameEventGroup::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "events", events);
  engine::Visit(v, "repeatCondition", repeatCondition, AttrOmit("repeat_condition"));
  engine::Visit(v, "bRepeat", bRepeat, AttrOmit("repeat"));
  engine::Visit(v, "repeatVal", repeatVal, AttrOmit("repeat_value"));
}

std::string GameEventGroup::ToString() const {
  std::string s = "GameEventGroup: " + eventID + "\n    Events: ";
  for (const auto& child : events) {
    s += ",";
    // A none entry has no text of its own.
    if (child) s += child->ToString();
  }
  s += "\n";
  return s;
}

std::string GameEventGroup::GetInlineTitle() const {
  return (eventID.empty() ? std::string(KindName()) : eventID) + "(" + std::to_string(events.size()) + ")";
}

std::string GameEventGroup::GetHeaderTitle() const {
  const std::string count = "(" + std::to_string(events.size()) + ")";
  return eventID.empty() ? KindName() + count : eventID + count + "\n" + KindName();
}

GameEventBase* GameEventGroup::AddChild(std::string_view kindName) {
  std::unique_ptr<GameEventBase> e = engine::TypeRegistry<GameEventBase>::Get().Create(kindName);
  if (!e) return nullptr;
  events.push_back(std::move(e));
  return events.back().get();
}

GameEventBase* GameEventGroup::GetSelectedChild() {
  // Adding a child does not touch the index, so it is checked against the present size before use.
  if (selectedChildIndex < 0 || selectedChildIndex >= static_cast<int32_t>(events.size())) return nullptr;
  return events[static_cast<size_t>(selectedChildIndex)].get();
}

bool GameEventGroup::SetSelectedChild(int32_t) {
  // The editor only ever clears the selection this way.
  if (selectedChildIndex < 0) return false;
  selectedChildIndex = -1;
  return true;
}

// Looks one level down only, which lets FindInTree resolve a path part by part. When siblings
// share an id, the first in run order is returned.
GameEventBase* GameEventGroup::FindDirectChild(std::string_view childID) {
  for (const auto& child : events)
    if (child && child->eventID == childID) return child.get();
  return nullptr;
}

engine::Routine GameEventGroup::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  // Held as Refs because the source can be destroyed while a child is awaited; both are tested
  // again before each child.
  const engine::Ref<SpawnObjectScriptBase> src = source;
  const engine::Ref<engine::SceneObject> obj = source ? &source->gameObject() : nullptr;
  bool repeat = true;
  int32_t passes = 0;
  const float startTime = engine::Time::time();
  while (repeat) {
    const int64_t passFrame = engine::Time::frameCount();
    // An index stays usable if events grows during an await, where an iterator might not.
    for (size_t i = 0; i < events.size(); ++i) {
      GameEventBase* child = events[i].get();
      if (!obj) co_return;
      if (!src) {
        engine::Log::Error("source scriptable in GameEventGroup was null, exiting...");
        co_return;
      }
      if (!child) continue;
      if (child->MeetsRequirements()) {
        // The children get the group's own context id. A refused start gives an empty handle, so
        // the group simply moves on to the next child.
        const engine::RoutineHandle h = GameEventStateManager::StartEventRoutine(*child, *src.Get(), contextID);
        co_await h;
      } else {
        // A child whose conditions fail costs one frame, so three blocked children in a row take
        // three frames.
        co_await engine::WaitForNextFrame{};
      }
    }
    repeat = CheckShouldRepeat(obj.Get(), 0, passes, startTime);
    GameState* game = GameState::Instance();
    // A missing player is only logged here and does not end the loop by itself.
    if (!game || !game->mPlayer) engine::Log::Error("GameEventGroup was still executing outside of game mode!");
    ++passes;
    if (repeat && engine::Time::frameCount() == passFrame) co_await engine::WaitForNextFrame{};
  }
}

bool GameEventGroup::CheckShouldRepeat(engine::SceneObject* sourceObj, int32_t, int32_t repeatCountCurrent,
                                       float startTime) const {
  if (!bRepeat) return false;
  GameState* game = GameState::Instance();
  Player* p = game ? game->mPlayer.Get() : nullptr;
  const float sourceX = sourceObj ? sourceObj->transform().position().x : 0;
  switch (repeatCondition) {
    case RepeatConditions::UntilDestroy: return true;
    // Execute passes the count from before the pass just finished. With repeatVal 3 it sees 0 and
    // 1, both below 2, and repeats, then sees 2 and stops: three passes in all.
    case RepeatConditions::Count: return static_cast<float>(repeatCountCurrent) < repeatVal - 1;
    // Time is tested only between passes, so a running pass is not cut short. With repeatVal 5 and
    // passes of 2 seconds, the tests at 2 and 4 repeat and the one at 6 stops.
    case RepeatConditions::FixedTime: return engine::Time::time() - startTime < repeatVal;
    case RepeatConditions::PlayerTimeToPass_LessThan: {
      if (!p) return false;
      const float a = PredictPlayerPostion(p);
      const float v = p->MeasuredVelocity().x;
      // A player standing still or moving backwards along x keeps the group repeating, and the
      // division below never sees a zero or negative speed.
      if (v < 0.01f) return true;
      // The group repeats while the time left is above repeatVal. With the source at x 100, the
      // predicted player at 40 and a speed of 20, 3 seconds remain: repeatVal 2 repeats, repeatVal
      // 4 stops.
      return (sourceX - a) / v > repeatVal;
    }
    case RepeatConditions::PlayerDistance_X_LessThan:
      if (!p) return false;
      // The distance is signed, so it turns negative once the player is past the source, and a
      // repeatVal of 0 or more then ends the repeating.
      return sourceX - PredictPlayerPostion(p) > repeatVal;
  }
  return false;
}
