/*
 * Turns the time left in the server day, as the running game reports it, into HH:MM:SS text; both
 * functions are static, so a caller needs no screen object.
 */
#include "ui/VantorScreen_Leaderboards.h"

#include <cstdio>

#include "core/GameState.h"
#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_Leaderboards)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_Leaderboards, VantorScreen_Base>();
  return true;
}();
}  // namespace

std::string VantorScreen_Leaderboards::FormatCountdown(int64_t milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  const int64_t seconds = milliseconds / 1000;
  char buf[16];
  // Each unit is cut to its own range: 90061000 ms is 25 h 1 min 1 s and gives "01:01:01".
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>((seconds / 3600) % 24),
                static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
  return buf;
}

bool VantorScreen_Leaderboards::GetCountdownText(std::string& text) {
  text.clear();
  GameState* game = GameState::Instance();
  if (!game) return false;
  const int64_t left = game->GetWorldTimeLeftMS();
  // Only -1 means "not known"; other negative values go on and show as 00:00:00.
  if (left == -1) return false;
  text.assign(FormatCountdown(left));
  return true;
}
