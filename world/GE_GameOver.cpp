/*
 * Ends the run by handing the event's message to the player's ForceGameOver, then lets one frame
 * pass before the routine finishes.
 */
#include "world/GE_GameOver.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_GameOver::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "message", message, Attr());
}

engine::Routine GE_GameOver::Execute(SpawnObjectScriptBase*, int32_t) {
  GameEventStateManager::LiveRoutine live;
  GameState* game = GameState::Instance();
  // Without a game state or a player there is no run to end, and only the frame wait remains.
  if (Player* p = game ? game->mPlayer.Get() : nullptr) p->ForceGameOver(message);
  co_await engine::WaitForNextFrame{};
}
