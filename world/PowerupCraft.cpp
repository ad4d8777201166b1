#include "world/PowerupCraft.h"

#include "core/GameSeams.h"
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

bool MagnetActive() {
  const GameState* game = GameState::Instance();
  return IsAbilityActive(game, ItemID::Ability_Magnet) || IsAbilityActive(game, ItemID::Ability_Magnet2);
}

bool CanGrabPowerup(Player&, Powerup::PowerupType) {
  seam::NotBuilt("Player.CanGrabPowerup");
  return true;
}

void TriggerMagnetEffect(Player&) { seam::NotBuilt("Player.TriggerMagnetEffect"); }

void NotifyTouchedPowerup(Player&, Powerup::PowerupType, const std::shared_ptr<engine::AudioClip>&) {
  seam::NotBuilt("Player.NotifyTouchedPowerup");
}

double Distance(const Player& player) { return player.LastFrameDist(); }

}  // namespace powerup_craft
