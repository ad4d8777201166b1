/*
 * Looks up the text for a hint type and queues it as a player message, doing nothing when there is
 * no text, game or player.
 */
#include "ui/HintManager.h"

#include "core/GameState.h"
#include "core/Player.h"
#include "core/StringManager.h"
#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(HintManager)

std::optional<std::string> HintManager::HintText(HintType type) {
  switch (type) {
    case HintType::Steer:
      return std::string("Touch To Steer\n(edge of screen = turn faster)");
    case HintType::Jump:
      // This text comes from the string table, so it can be missing even for a valid type.
      return StringManager::GetString("Gameplay_Hint_Jump", true);
    case HintType::AvoidClouds:
      return std::string("Avoid The Shadows!");
  }
  // Reached by a number cast to HintType that matches no case; TryHint then returns early.
  return std::nullopt;
}

std::optional<HintType> HintManager::FromName(const std::string& name) {
  if (name == "Steer") return HintType::Steer;
  if (name == "Jump") return HintType::Jump;
  if (name == "AvoidClouds") return HintType::AvoidClouds;
  return std::nullopt;
}

void HintManager::TryHint(HintType type) {
  std::optional<std::string> text = HintText(type);
  if (!text) return;
  GameState* game = GameState::Instance();
  Player* player = game ? game->mPlayer.Get() : nullptr;
  if (!player) return;
  Player::SetPlayerMessage(player, *text, 3.0f, 0, false);
}
