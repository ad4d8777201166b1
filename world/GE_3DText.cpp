/*
 * Shows two sky messages at the source's position through the player and hangs them under the
 * source's transform. Execute runs through without waiting, so the event is over as soon as the
 * texts have been asked for.
 */
#include "world/GE_3DText.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_3DText::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "text", text, Attr());
  engine::Visit(v, "subtext", subtext, Attr());
}

engine::Routine GE_3DText::Execute(SpawnObjectScriptBase* source, int32_t) {
  GameEventStateManager::LiveRoutine live;
  if (!source) {
    engine::Log::Info("Couldn't spawn 3D Text in game event because there was no source object.");
    co_return;
  }
  // Read once, so that both messages are requested at the same point.
  const engine::Vector3 position = source->transform().position();
  GameState* game = GameState::Instance();
  Player* p = game ? game->mPlayer.Get() : nullptr;
  if (!p) co_return;
  // Parented to the source, so the text moves and goes with it.
  if (engine::SceneObject* o = p->AddSkyMessage(text, -1, 0, 1, position, nullptr))
    o->transform().SetParent(&source->transform(), true);
  // Checked apart from the first message: if one call returns null, the other text still gets its
  // parent.
  if (engine::SceneObject* o = p->AddSkyMessage(subtext, -1, 0, 1, position, nullptr))
    o->transform().SetParent(&source->transform(), true);
}
