/*
 * Adds the event's light override to the sun and finishes at once, without waiting for a frame.
 */
#include "world/GE_ColorOverride.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/SpawnObjectScriptBase.h"

void GE_ColorOverride::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  // The visit below dereferences the pointer, so a null one must be replaced first; an existing
  // record is visited in place.
  if (!colorOverride) colorOverride = std::make_shared<LightOverride>();
  engine::Visit(v, "colorOverride", *colorOverride);
}

engine::Routine GE_ColorOverride::Execute(SpawnObjectScriptBase*, int32_t) {
  GameEventStateManager::LiveRoutine live;
  GameState* game = GameState::Instance();
  if (SunPivot* sun = game ? game->sunPivot() : nullptr) sun->AddColorOverride(colorOverride);
  co_return;
}
