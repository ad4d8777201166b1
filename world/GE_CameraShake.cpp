/*
 * Shakes the primary camera once, weaker the farther the craft is from the source. Execute lets a
 * frame pass, measures the distance, turns it into a power from 0 to 1 and hands a filled
 * parameter record to the engine. Power scales the amounts and the distance, while count, speed
 * and decay go over unchanged.
 */
#include "world/GE_CameraShake.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "engine/math/Mathf.h"
#include "engine/render/CameraShake.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_CameraShake::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "numShakes", numShakes, Attr());
  engine::Visit(v, "positionExtents", positionExtents);
  engine::Visit(v, "rotationExtents", rotationExtents);
  engine::Visit(v, "initialDistance", initialDistance, Attr());
  engine::Visit(v, "speed", speed, Attr());
  engine::Visit(v, "decay", decay, Attr());
  engine::Visit(v, "rangeMin", rangeMin, Attr("shake_range_min"));
  engine::Visit(v, "rangeMax", rangeMax, Attr("shake_range_max"));
}

engine::Routine GE_CameraShake::Execute(SpawnObjectScriptBase* source, int32_t) {
  GameEventStateManager::LiveRoutine live;
  // Held as a Ref because the source may be gone once the frame has passed.
  const engine::Ref<SpawnObjectScriptBase> src = source;
  co_await engine::WaitForNextFrame{};
  GameState* game = GameState::Instance();
  Player* p = game ? game->mPlayer.Get() : nullptr;
  // Without a craft or a source the distance counts as 0, which means full power for a rangeMin of
  // 0 or more.
  const float d = p && src ? (src->transform().position() - p->transform().position()).magnitude() : 0;
  float power = 1;
  // An empty or reversed range skips the falloff and leaves full power everywhere; it also keeps
  // the division below from dividing by zero.
  if (rangeMin < rangeMax) {
    // Linear falloff: with the defaults 50 and 150, a distance of 75 gives 1 - 25/100 = 0.75, and
    // 150 gives 0, which ends the event without a shake.
    power = 1 - engine::Mathf::Clamp01((d - rangeMin) / (rangeMax - rangeMin));
    if (power <= 0) {
      co_await engine::WaitForNextFrame{};
      co_return;
    }
  }
  if (engine::SceneObject* camera = game ? game->primaryCamera.Get() : nullptr) {
    engine::CameraShakeParams shake;
    shake.numShakes = numShakes;
    shake.positionAmount = positionExtents.ToVector() * power;
    shake.rotationAmount = rotationExtents.ToVector() * power;
    shake.distance = initialDistance * power;
    shake.speed = speed;
    shake.decay = decay;
    shake.guiShakeFactor = 0;
    shake.multiplyByTimeScale = true;
    engine::CameraShake::Shake(*camera, shake);
  }
  co_await engine::WaitForNextFrame{};
}
