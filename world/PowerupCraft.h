// What a pickup asks of the craft and of the player's unlocks, in one place.
#pragma once

#include <memory>

#include "progression/ItemID.h"
#include "world/Powerup.h"

class GameState;

namespace powerup_craft {
// The player's record says so (false without a game, its stats or its statistics logic).
bool IsItemUnlocked(const GameState* game, ItemID item);
bool IsAbilityActive(const GameState* game, ItemID ability);
bool MagnetActive();
bool CanGrabPowerup(Player& player, Powerup::PowerupType type);
void TriggerMagnetEffect(Player& player);
void NotifyTouchedPowerup(Player& player, Powerup::PowerupType type, const std::shared_ptr<engine::AudioClip>& sound);
double Distance(const Player& player);
}  // namespace powerup_craft
