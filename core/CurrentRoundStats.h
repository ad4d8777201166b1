// The record of the current run. A fresh run makes a new one; a run that goes on into a portal world and
// back keeps it, so score, multiplier, held pickups and counters carry over. The game controller owns it;
// the craft, the HUD and the end-of-run screen share it.
#pragma once

#include <cstdint>

class CurrentRoundStats {
public:
  int64_t score = 0;
  // Whole points added alongside score; taken off the region-score statistic at a region boundary.
  int64_t currentRegionScore = 0;
  // Fraction of a point not yet added.
  float pointRemainder = 0;
  int32_t multiplier = 0;
  int32_t trisCollected = 0;
  int32_t trisCollectedThisRegion = 0;
  int32_t barrelRollsThisRegion = 0;
  int32_t trisCollectedInAir = 0;
  int32_t triComboCount = 0;
  double distance = 0;
  int32_t intDistance = 0;
  int32_t intAirDistance = 0;
  int32_t speedBoostsCollectedInAir = 0;
  int32_t currentRegionSpeedBoostsCollected = 0;
  float currentRoundDistanceTraveledInAir = 0;
  int32_t coinsCollectedInAir = 0;
  int32_t currentRoundMaxMultiplier = 0;
  int32_t extraPoints = 0;
  float prevXPos = 0;
  double lastFrameDistance = 0;
  bool bCurrentRegionTurnedLeft = false;
  bool bCurrentRegionTurnedRight = false;
  // Game time at which the run started.
  float roundStartTime = 0;
  int32_t numJumpPowerups = 0;
  int32_t numShieldPowerups = 0;
  // The run has been through a portal: no second portal spawns.
  bool enteredPortal = false;
};
