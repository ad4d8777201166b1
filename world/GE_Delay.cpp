/*
 * Holds its routine back until a condition is met, so that whatever awaits it goes on only then.
 * Execute picks the wait by delayType; the two player waits test first and then poll once a frame,
 * so they can end without waiting at all.
 */
#include "world/GE_Delay.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

const engine::EnumNames& ReflectEnumNames(GE_Delay::DelayType) {
  static const engine::EnumNames names{
      "DelayType", {{"Seconds", 0}, {"PlayerDistance_X_LessThan", 1}, {"PlayerTimeToPass_LessThan", 2}}};
  return names;
}

void GE_Delay::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "delayTime", delayTime, Attr());
  engine::Visit(v, "delayType", delayType, Attr());
}

engine::Routine GE_Delay::Execute(SpawnObjectScriptBase* source, int32_t) {
  GameEventStateManager::LiveRoutine live;
  const float d = delayTime;
  // With no source, or once its transform is gone, both player waits end.
  const engine::Ref<engine::Transform> t = source ? &source->transform() : nullptr;
  switch (delayType) {
    case DelayType::Seconds: co_await engine::WaitForSeconds{d}; break;
    case DelayType::PlayerDistance_X_LessThan:
      while (t) {
        GameState* game = GameState::Instance();
        // The gap is signed: a source at 500 and a predicted player at 450 give 50, which is under
        // a threshold of 60. Once the player is past, the gap is negative.
        if (t->position().x - PredictPlayerPostion(game ? game->mPlayer.Get() : nullptr) < d) break;
        co_await engine::WaitForNextFrame{};
      }
      break;
    case DelayType::PlayerTimeToPass_LessThan:
      while (t) {
        GameState* game = GameState::Instance();
        Player* p = game ? game->mPlayer.Get() : nullptr;
        if (!p) break;
        const float distance = t->position().x - PredictPlayerPostion(p);
        const float speed = p->CurrentMaxSpeed();
        // Speeds near zero are left out, which also protects the division. A gap of 300 at speed
        // 150 is 2 s, so a delayTime of 3 ends the wait.
        if (speed > 0.01f && distance / speed < d) break;
        co_await engine::WaitForNextFrame{};
      }
      break;
  }
}
