/*
 * Looks a hint up by name and tries it; unknown names are ignored.
 */
#include "core/Player.h"
#include "ui/HintManager.h"

void Player::TryHint(const char* hint) {
  if (!hint) return;
  if (std::optional<HintType> type = HintManager::FromName(hint)) HintManager::TryHint(*type);
}
