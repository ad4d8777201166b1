// The craft's solar power: the light level the sun writes every second frame becomes the power level, which
// drains in shadow, refills at once in sunlight and picks the meter's step (and so the speed cap); an empty
// meter blinks and says so, and after sunset a craft that has slowed too much ends the run.
#include <algorithm>

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/SunPivot.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "progression/PlayerStats.h"

namespace {

bool SunIsSet() {
  GameState* game = GameState::Instance();
  SunPivot* sun = game ? game->sunPivot() : nullptr;
  return sun && sun->SunIsSet();
}

MusicGenerator* Music() {
  GameState* game = GameState::Instance();
  return game ? game->mMusicGenerator.Get() : nullptr;
}

// The glow of a ship without trails: a neutral tint.
constexpr engine::Color kUntrailedGlow = engine::Color::white();

}  // namespace

float Player::ShadowPowerDepleteTime() const {
  float t = 1;
  if (Player::ItemUnlocked(ItemID::Ability_Battery)) t = Player::AbilityActive(ItemID::Ability_Battery) ? 3.0f : 1.0f;
  if (Player::ItemUnlocked(ItemID::Ability_Battery2) && Player::AbilityActive(ItemID::Ability_Battery2)) t += 2;
  return t;
}

void Player::UpdatePowerMeter(float dt) {
  engine::Color meterColor = engine::Color::white();
  engine::Color glowColor = TrailGlowColor(mPowerupBoostTimeLeft > 0, kUntrailedGlow);
  const float previous = mCurrentPowerLevelScale;
  // A speed boost runs on stored power: the meter stays full whatever the sun says.
  if (mPowerupBoostTimeLeft > 0) mCurrentLightLevel = 1;
  const float light = mCurrentLightLevel;

  if (light != previous) {
    if (SunIsSet() && !sunWentDownThisRound) {
      sunWentDownThisRound = true;
      GameState* game = GameState::Instance();
      CallJournal::Note("PlayerStats.UpdateStat SunsetsReached");
      if (PlayerStats* logic = game ? game->mStatsLogic.Get() : nullptr)
        logic->UpdateStat(game->mStats.get(), PlayerStatType::SunsetsReached, 1);
    }
    const int32_t steps = static_cast<int32_t>(mPowerMeterLevels.size());
    int32_t step = std::max(0, steps - 1);
    if (light < 1 || light > mCurrentPowerLevelScale) {
      // Sunlight refills at once; shade drains at a fixed rate.
      if (light > mCurrentPowerLevelScale) mCurrentPowerLevelScale = light;
      if (dt != 0)
        mCurrentPowerLevelScale = engine::Mathf::MoveTowards(mCurrentPowerLevelScale, light, dt / ShadowPowerDepleteTime());
      else
        mCurrentPowerLevelScale = light;
      step = std::max(0, static_cast<int32_t>(mCurrentPowerLevelScale * static_cast<float>(steps - 1)));
    }
    if (engine::MeshRenderer* meter = mMeterMesh.Get())
      meter->material()->SetTextureOffset("_MainTex", {0.1f + 0.4f * mCurrentPowerLevelScale, 0});
    mCurrentPowerMeterLevel = step;
  }

  if (mCurrentPowerLevelScale <= 0.01f) {
    meterColor = meterBlinkColor;
    glowColor = engine::Color::black();
    if (previous > 0.01f && mMeterSound) {
      SetPlayerMessage(this, "[Solar Energy Depleted!]", -1, 10, true);
      StopRoutine("BlinkMeter");
      StartRoutine("BlinkMeter", BlinkMeter());
    }
  } else if (previous <= 0.01f) {
    SetPlayerMessage(this, "", -1, 0, false);
    StopRoutine("BlinkMeter");
  }
  if (engine::MeshRenderer* meter = mMeterMesh.Get()) meter->material()->SetColor(meterColor);
  if (shipGlowMaterial) shipGlowMaterial->SetColor("_TintColor", glowColor);
  UpdateTrailColors(mPowerupBoostTimeLeft > 0);
}

engine::Routine Player::BlinkMeter() {
  for (;;) {
    if (::MusicGenerator* music = Music()) music->PlayOneShotFX(mMeterSound, ::MusicGenerator::MainCameraSource(), 1);
    meterBlinkColor = engine::Color::red();
    co_await engine::WaitForSeconds{0.5f};
    meterBlinkColor = engine::Color{0, 0, 0, 0};
    co_await engine::WaitForSeconds{0.5f};
  }
}

void Player::NotifySunWentDown() {
  bDead = true;
  EndRoundCommon("The sun went down and you ran out of solar energy.");
}
