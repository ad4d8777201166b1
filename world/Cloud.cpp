/*
 * Counts the craft's contacts through the hit flag: OnTriggerEnter sets it, and the delayed
 * routine or OnDisable clears it.
 */
#include "world/Cloud.h"

#include "core/GameState.h"
#include "core/Player.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Cloud)

void Cloud::OnTriggerEnter(engine::Collider& other) {
  GameState* game = GameState::Instance();
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  if (!hit && craft && craft->character.Get() == &other) {
    hit = true;
    craft->NotifyHitCloud();
  }
  // Every contact, the craft's or not, re-arms the count three seconds later.
  StartRoutine(ResetCloudCollision());
}

void Cloud::OnDisable() {
  SpawnObjectScriptBase::OnDisable();
  // A pooled cloud is thus ready to count on its next use, even if the delayed reset has not run.
  hit = false;
}

engine::Routine Cloud::ResetCloudCollision() {
  co_await engine::WaitForSeconds{kResetCollisionTime};
  hit = false;
}
