// The end-of-run screen, as far as the screen manager reaches it so far: a screen whose object the manager
// hides at every change of the game state. The count-ups, the score submission and the payout come with
// the screen itself.
#pragma once

#include "ui/VantorScreen_Base.h"

class VantorScreen_GameOver : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_GameOver)
  VantorScreen_GameOver() = default;
  VantorScreen_GameOver(const VantorScreen_GameOver&) = default;
};
