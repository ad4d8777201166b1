/*
 * Answers the pickups' questions about unlocks and abilities from the given game's statistics, and
 * passes the rest straight on to the craft. A null game, stats or statistics logic reads as locked
 * or inactive, so callers need no check of their own.
 */
#include "world/PowerupCraft.h"

#include "core/GameState.h"
#include "core/Player.h"

namespace powerup_craft {

bool IsItemUnlocked(const GameState* game, ItemID item) {
  if (!game || !game->mStats || !game->mStatsLogic) return false;
  return game->mStatsLogic->IsItemUnlocked(*game->mStats, item);
}

bool IsAbilityActive(const GameState* game, ItemID ability) {
  if (!game || !game->mStats || !game->mStatsLogic) return false;
  return game->mStatsLogic->IsAbilityActive(*game->mStats, ability);
}

// Either magnet ability is enough; before a game exists both queries return false, and so does
// this.
bool MagnetActive() {
  const GameState* game = GameState::Instance();
  return IsAbilityActive(game, ItemID::Ability_Magnet) || IsAbilityActive(game, ItemID::Ability_Magnet2);
}

bool CanGrabPowerup(Player& player, Powerup::PowerupType type) { return player.CanGrabPowerup(type); }

void TriggerMagnetEffect(Player& player) { player.TriggerMagnetEffect(); }

void NotifyTouchedPowerup(Player& player, Powerup::PowerupType type, const std::shared_ptr<engine::AudioClip>& sound) {
  player.NotifyTouchedPowerup(type, sound);
}

double Distance(const Player& player) { return player.Distance(); }

}  // namespace powerup_craft
