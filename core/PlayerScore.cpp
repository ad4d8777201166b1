// The craft's points, pickups, multiplier and regions: distance and tris score (times the multiplier), five
// tris in a combo raise the multiplier, a contact or a pain pickup takes five levels off it, and every region
// cleared is counted with its own statistics and, flown without a contact, a bonus.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/MusicGenerator.h"
#include "core/Player.h"
#include "core/SunPivot.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/Platform.h"
#include "progression/PlayerStats.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"
#include "world/GameEventStateManager.h"
#include "world/LightOverride.h"
#include "world/Powerup_RandomSpawner.h"
#include "world/SpawnObjectScriptBase.h"

using engine::Log;
namespace Time = engine::Time;

namespace {

// A twelfth of an octave per pip already in the combo.
constexpr float kComboPitchStep = 0.0833333358f;
// Levels lost per hit; ResetMultiplier stops the fall at the starting multiplier.
constexpr int32_t kMultiplierDrop = 5;

// The craft must not be null, as its script component is handed to the event. Handlers run inside
// this call, so the craft's state may have changed when it returns.
void FireGameEvent(const char* path, Player* craft, bool warnIfMissing) {
  CallJournal::Note(std::string("GameEvent ") + path);
  if (GameEventStateManager* events = GameEventStateManager::Instance())
    events->ExecuteEvent(path, craft->scriptComponent.Get(), -1, warnIfMissing);
}

void PlayOnMainCamera(::MusicGenerator* music, const std::shared_ptr<engine::AudioClip>& clip) {
  if (clip && music) music->PlayOneShotFX(clip, ::MusicGenerator::MainCameraSource(), 1);
}

// The held-pickup cap that the two master abilities raise.
int32_t HeldCap(ItemID master, ItemID master2) {
  // The second master ability is tested first so that it wins when both are active. Unlike
  // MaxJumps and MaxShields, this never falls below 1 and does not look at whether the pickup is
  // unlocked.
  if (Player::AbilityActive(master2)) return 3;
  if (Player::AbilityActive(master)) return 2;
  return 1;
}

}  // namespace

// Null when there is no game state, as with Stats and MusicGenerator below, so callers test the
// result before using it.
PlayerStats* Player::StatsLogic() const {
  GameState* game = GameState::Instance();
  return game ? game->mStatsLogic.Get() : nullptr;
}

PlayerCurrentStats* Player::Stats() const {
  GameState* game = GameState::Instance();
  return game ? game->mStats.get() : nullptr;
}

::MusicGenerator* Player::MusicGenerator() const {
  GameState* game = GameState::Instance();
  return game ? game->mMusicGenerator.Get() : nullptr;
}

int32_t Player::GetStartMultiplier(Player*) {
  if (!Player::ItemUnlocked(ItemID::Feature_Multiplier)) return 1;
  static constexpr ItemID kStarts[] = {ItemID::StartingMultiplier5, ItemID::StartingMultiplier4,
                                       ItemID::StartingMultiplier3, ItemID::StartingMultiplier2,
                                       ItemID::StartingMultiplier1};
  // The list runs from the highest upgrade down and the first unlocked one decides:
  // StartingMultiplier5 at index 0 gives 6, StartingMultiplier3 at index 2 gives 4,
  // StartingMultiplier1 gives 2.
  for (int32_t i = 0; i < 5; ++i)
    if (ItemUnlocked(kStarts[i])) return 6 - i;
  return 1;
}

// Takes points before the multiplier. Fractions are carried in pointRemainder, so small amounts
// per call are not lost: 0.5 points at multiplier 3 make 1.5, of which 1 is scored and 0.5 waits
// for the next call.
void Player::AddPoints(float points) {
  if (!roundStats) return;
  CurrentRoundStats& r = *roundStats;
  r.pointRemainder += static_cast<float>(r.multiplier) * points;
  if (!(r.pointRemainder > 1)) return;
  // The cap keeps the conversion to an integer in range; whatever lies above it stays in the
  // remainder for later calls.
  const auto whole = static_cast<int32_t>(std::min(r.pointRemainder, static_cast<float>(INT32_MAX / 2)));
  r.pointRemainder -= static_cast<float>(whole);
  r.score += whole;
  // The region score grows with the total and is what AdvanceToStage later takes back out of the
  // region statistic.
  r.currentRegionScore += whole;
  CountStat(PlayerStatType::Score, whole);
  CountStat(PlayerStatType::Score_Region, whole);
  PlayerCurrentStats* stats = Stats();
  if (stats && !PlayerStats::PlayerHasAttachments(*stats)) CountStat(PlayerStatType::Score_NoAttachments, whole);
}

// The multiplied value goes to the extra points and the HUD, but AddPoints gets the plain one
// because it multiplies by itself. A tri of 100 at multiplier 4 shows 400 and scores 400; passing
// the shown value on would score 1600.
void Player::GiveExtraPoints(int32_t points) {
  if (!roundStats) return;
  const auto shown = static_cast<int32_t>(static_cast<float>(points) * static_cast<float>(roundStats->multiplier));
  roundStats->extraPoints += shown;
  AddPoints(static_cast<float>(points));
  if (VantorScreen_GameHud* hud = hudObj.Get()) hud->AddPoints(static_cast<float>(shown));
}

void Player::LevelUpMultiplier() {
  if (!roundStats) return;
  roundStats->triComboCount = 0;
  roundStats->multiplier += 1;
  // Only a new high for the round counts. After a fall from 7 to 2, climbing back to 7 adds
  // nothing to the statistic, and 8 does.
  if (roundStats->multiplier > roundStats->currentRoundMaxMultiplier) {
    roundStats->currentRoundMaxMultiplier = roundStats->multiplier;
    CountStat(PlayerStatType::MultiplierReached, 1);
  }
  UpdateMultiplierHud();
  VantorManager::ActivateCodeEvent("Multiplier_Levelup");
  PlayOnMainCamera(MusicGenerator(), mTriLevelupSound);
}

void Player::ResetMultiplier(bool flashHud) {
  if (!roundStats) return;
  // With a starting multiplier of 1, 7 falls to 2 and 4 falls to 1; with a start of 6, 8 falls
  // only to 6.
  roundStats->multiplier = std::max(roundStats->multiplier - kMultiplierDrop, GetStartMultiplier());
  if (!Player::ItemUnlocked(ItemID::Feature_Multiplier)) return;
  // The count and the HUD's pips are cleared together, so that the next combo starts from nothing
  // in both.
  roundStats->triComboCount = 0;
  if (VantorScreen_GameHud* hud = hudObj.Get()) hud->ResetTriComboCount();
  if (flashHud) {
    SetPlayerMessage(this, "MULTIPLIER REDUCED!", 3, 5, true);
    VantorManager::ActivateCodeEvent("Multiplier_Downgrade");
  }
  UpdateMultiplierHud();
}

// bDead is read after the wait, so a hit that has killed the craft by then lowers the multiplier
// without the message or the downgrade event.
engine::Routine Player::DetermineHitMultiplier() {
  co_await engine::WaitForSeconds{0.1f};
  // A shield that fired within that tenth of a second saves the multiplier.
  if (!inShieldSequence) ResetMultiplier(!bDead);
}

// The total the HUD shows beside the held jumps: 0 until the pickup is unlocked, unless a master
// ability is active.
int32_t Player::MaxJumps() const {
  if (Player::AbilityActive(ItemID::Ability_JumpMaster2)) return 3;
  if (Player::AbilityActive(ItemID::Ability_JumpMaster)) return 2;
  return Player::ItemUnlocked(ItemID::Pickup_Jump) ? 1 : 0;
}

int32_t Player::MaxShields() const {
  if (Player::AbilityActive(ItemID::Ability_ShieldMaster2)) return 3;
  if (Player::AbilityActive(ItemID::Ability_ShieldMaster)) return 2;
  return Player::ItemUnlocked(ItemID::Pickup_Shield) ? 1 : 0;
}

// Only jumps and shields have a cap; a living craft can take the other kinds at will.
// NotifyTouchedPowerup adds without checking, so this has to be asked beforehand.
bool Player::CanGrabPowerup(int32_t type) const {
  if (bDead) return false;
  if (type == kJump)
    return NumJumpPowerups() < HeldCap(ItemID::Ability_JumpMaster, ItemID::Ability_JumpMaster2);
  if (type == kShield)
    return NumShieldPowerups() < HeldCap(ItemID::Ability_ShieldMaster, ItemID::Ability_ShieldMaster2);
  return true;
}

// Applies the pickup's effect by kind, then plays the shared sounds at the end. An unknown kind
// leaves before the sounds, as does a pain pickup whose event has removed the craft.
void Player::NotifyTouchedPowerup(int32_t type, std::shared_ptr<engine::AudioClip> touchSound) {
  if (!roundStats || !playerDef) return;
  CurrentRoundStats& r = *roundStats;
  GameState* game = GameState::Instance();
  SunPivot* sun = game ? game->sunPivot() : nullptr;
  ::MusicGenerator* music = MusicGenerator();
  float pitch = 1;
  switch (type) {
    case kBoost: {
      // Set, not added: a second boost during the first restarts the time instead of stacking it.
      mPowerupBoostTimeLeft = mPowerupBoostTime;
      if (!GameState::IsVRMode()) LerpCameraFov(mCameraDefaultFOV + 10, 0.4f);
      FireGameEvent("CameraShakes.SpeedBoost", this, true);
      // EndBooster puts back both this speed target and the widened view.
      maxSpeedTarget = playerDef->maxSpeed * mPowerupBoostMaxSpeedScale;
      // Only the player's first five boosts ever explain themselves.
      PlayerCurrentStats* stats = Stats();
      // Read before this boost is counted below, so the fifth boost still sees 4. Counting first
      // would cut the explanations to four.
      if (stats && PlayerStats::GetStat(*stats, PlayerStatType::SpeedBoosts_Collected, true) <= 4)
        SetPlayerMessage(this, "Daylight Extended!", 2, 0, true);
      if (sun) sun->GotSpeedBoost();
      if (music) music->PlayerStartedSpeedPowerup();
      CountStat(PlayerStatType::SpeedBoosts_Collected, 1);
      CountStat(PlayerStatType::SpeedBoostsCollected_Region, 1);
      // Kept beside the region statistic so that AdvanceToStage knows how much to subtract.
      r.currentRegionSpeedBoostsCollected += 1;
      if (isInAir) CountStat(PlayerStatType::SpeedBoostsCollected_InAir, 1);
      if (sun) {
        auto tint = std::make_shared<LightOverride>();
        tint->mOverrideSkyColor = true;
        tint->mSkyColor = ColorSerialized{0, 0, 255, 255};
        tint->mDuration = 5;
        tint->mBlendWeight = 0.03f;
        tint->mBlendInTime = 0.5f;
        tint->mBlendOutTime = 1;
        sun->AddColorOverride(std::move(tint));
      }
      break;
    }
    case kJump:
      if (engine::MeshRenderer* mesh = mJumpPowerupMesh.Get()) mesh->SetEnabled(true);
      r.numJumpPowerups += 1;
      // The jump was added just above, so with the button showing, SetPlayerMessage now refuses
      // new text. The empty message still passes and removes what was on the line.
      if (VantorScreen_GameHud::ShowJumpButton())
        SetPlayerMessage(this, "", -1, 0, false);
      else
        TryHint("Jump");
      UpdateHUD_Jumps();
      break;
    case kTri: {
      // Taken before this tri is counted, so the first of a combo plays at pitch 1, the second at
      // about 1.083 and the fifth at about 1.333.
      const int32_t c = r.triComboCount;
      // Scored before the combo can raise the multiplier: at multiplier 2 the fifth tri still
      // gives 200, and the next one gives 300.
      GiveExtraPoints(100);
      CountStat(PlayerStatType::CoinsCollected, 1);
      r.trisCollected += 1;
      CountStat(PlayerStatType::CoinsCollected_Region, 1);
      r.trisCollectedThisRegion += 1;
      if (isInAir) {
        r.trisCollectedInAir += 1;
        CountStat(PlayerStatType::CoinsCollected_InAir, 1);
      }
      pitch = 1 + static_cast<float>(c) * kComboPitchStep;
      if (Player::ItemUnlocked(ItemID::Feature_Multiplier)) {
        r.triComboCount += 1;
        if (VantorScreen_GameHud* hud = hudObj.Get()) hud->AddTriComboPip();
        // LevelUpMultiplier sets the count back to zero, which starts the next combo. Without the
        // multiplier feature this block is skipped and tris do not build up a combo.
        if (r.triComboCount == TRI_COMBO_COUNT_MAX) LevelUpMultiplier();
      }
      break;
    }
    case kShield:
      r.numShieldPowerups += 1;
      if (engine::MeshRenderer* mesh = mShieldPowerupMesh.Get()) mesh->SetEnabled(true);
      UpdateHUD_Shields();
      break;
    case kRegionWarp:
      if (engine::Application::isDevelopmentBuild()) Log::Info("Doing region warp");
      Powerup_RandomSpawner::lastTimeUsedRegionWarp = Time::time();
      DoWarpSequence();
      break;
    case kPain: {
      // The event fired below may end with this craft destroyed. The reference reveals that before
      // another member is touched.
      const engine::Ref<Player> self(this);
      mDesiredVelocity *= 0.25f;
      if (sun) sun->HitPainPowerup();
      DoPainEffect();
      FireGameEvent("HitPainObject", this, true);
      // Returns instead of breaking, since the sound code after the switch uses members too.
      if (!self.Get()) return;
      CountStat(PlayerStatType::Collisions, 1);
      // Takes effect at once, without the short grace for a shield that DetermineHitMultiplier
      // gives.
      ResetMultiplier(true);
      break;
    }
    default:
      Log::Warning("Unknown pickup kind " + std::to_string(type) + " touched");
      return;
  }
  if (touchSound && music) {
    engine::AudioSource* coin = mCoinAudioSource.Get();
    // The raised pitch is set on the coin source alone, so that sounds on the main camera's source
    // keep theirs. Without a coin source the tri plays there unpitched.
    if (pitch != 1 && coin) {
      coin->SetPitch(pitch);
      music->PlayOneShotFX(touchSound, coin, 1);
    } else {
      music->PlayOneShotFX(touchSound, ::MusicGenerator::MainCameraSource(), 1);
    }
  }
  lastTouchPitch = pitch;
  // Flips between 0 and 1, so two grab sounds take turns across all known kinds of pickup.
  mPowerupGrabSoundIdx = 1 - mPowerupGrabSoundIdx;
  PlayOnMainCamera(music, mPowerupGrabSoundIdx == 0 ? mPowerupGrabSound1 : mPowerupGrabSound2);
}

// Closes the region just flown and starts the next. Bonus, statistics, resets, storing and event
// follow in that order, because each step relies on the ones before it.
void Player::AdvanceToStage(int32_t stage) {
  GameState* game = GameState::Instance();
  const int32_t s0 = game && game->overrideParms() ? std::max(0, game->overrideParms()->startStageIndex) : 0;
  if (game) game->SetGameVar("region", static_cast<float>(stage + 1));
  // Entering the starting stage closes no region. With a start of 0, stage 0 skips this block and
  // stage 1 is the first to count a region, except on a return from a portal world.
  if (roundStats && (stage > s0 || (game && game->returningFromPortalWorld))) {
    CurrentRoundStats& r = *roundStats;
    PlayerCurrentStats* stats = Stats();
    // Paid before the region score is taken back, because the bonus itself adds to that score.
    if (hudObj.Get() && stats && !stats->bCollidedThisRegion) PerfectRegionBonus();
    CountStat(PlayerStatType::RegionsCleared, 1);
    // CountStat works by adding, so the region statistics are brought down by a negative amount:
    // 37 tris in this region are taken off as -37. The counters must still hold their values here
    // and are cleared further down.
    CountStat(PlayerStatType::CoinsCollected_Region, -r.trisCollectedThisRegion);
    CountStat(PlayerStatType::SpeedBoostsCollected_Region, -r.currentRegionSpeedBoostsCollected);
    CountStat(PlayerStatType::Score_Region, -static_cast<int32_t>(r.currentRegionScore));
    CountStat(PlayerStatType::BarrelRolls_Region, -r.barrelRollsThisRegion);
    if (r.trisCollectedThisRegion == 0) CountStat(PlayerStatType::Regions_NoTris, 1);
    // A region flown straight counts for both.
    if (!r.bCurrentRegionTurnedRight) CountStat(PlayerStatType::RegionsCleared_TurnLeft, 1);
    if (!r.bCurrentRegionTurnedLeft) CountStat(PlayerStatType::RegionsCleared_TurnRight, 1);
    if (game && game->IsApocalypseMode()) CountStat(PlayerStatType::RegionsCleared_Apocalypse, 1);
    r.trisCollectedThisRegion = 0;
    r.barrelRollsThisRegion = 0;
    r.currentRegionSpeedBoostsCollected = 0;
    r.currentRegionScore = 0;
    r.bCurrentRegionTurnedLeft = false;
    r.bCurrentRegionTurnedRight = false;
    // Stored once all the counts above are in, so they are part of what is saved.
    Platform::StoreStats();
    FireGameEvent("RegionCleared", this, false);
  }
  // Outside the block, so the music hears of every advance, the first included; it is given the
  // index of the stage before this one.
  if (::MusicGenerator* music = MusicGenerator()) music->EndStage(stage - 1);
}

// The bonus is multiplied like other extra points: at multiplier 3 it is worth 3000.
void Player::PerfectRegionBonus() {
  GiveExtraPoints(1000);
  SetPlayerMessage(this, "PERFECT REGION!", 3, 0, false);
}

void Player::UpdateDistanceTraveled() {
  if (bDoingIntro || !roundStats) return;
  engine::Transform* t = myT.Get();
  if (!t) t = &transform();
  CurrentRoundStats& r = *roundStats;
  const float x = t->position().x;
  // Flying backwards adds nothing, but prevXPos still follows, so a stretch flown again counts
  // again: from 100 back to 90 and on to 100 adds 10.
  const float dx = std::max(0.0f, x - r.prevXPos);
  r.distance += dx;
  const auto whole = static_cast<int32_t>(r.distance);
  // Statistics take whole units only. Going from 10.4 to 11.2 counts 1, and the 0.2 stays in the
  // running distance for later.
  if (whole != r.intDistance) {
    CountStat(PlayerStatType::DistanceTraveled, whole - r.intDistance);
    r.intDistance = whole;
  }
  // Distance in the air keeps its own fraction and whole count, so short hops add up across the
  // round.
  if (isInAir) {
    r.currentRoundDistanceTraveledInAir += dx;
    const auto air = static_cast<int32_t>(r.currentRoundDistanceTraveledInAir);
    if (air != r.intAirDistance) {
      CountStat(PlayerStatType::DistanceTraveled_InAir, air - r.intAirDistance);
      r.intAirDistance = air;
    }
  }
  r.prevXPos = x;
}

void Player::NotifyHitCloud() { CountStat(PlayerStatType::CloudsTouched, 1); }

void Player::TriggerMagnetEffect() {
  engine::SceneObject* prefab = mMagnetFXPrefab.Get();
  engine::Transform* pivot = mShipPivot.Get();
  if (!prefab) return;
  const engine::Vector3 at = pivot ? pivot->position() : transform().position();
  engine::SceneObject* fx = engine::Instantiate(*prefab, at, transform().rotation());
  if (!fx) return;
  // Templates are kept switched off; the copy is the one that shows.
  fx->SetActive(true);
  // Attached to the craft so that the effect flies along for the 0.75 seconds it lives.
  fx->transform().SetParent(&transform(), true);
  engine::Destroy(fx, 0.75f);
}

void Player::EndBooster() {
  if (playerDef) maxSpeedTarget = playerDef->maxSpeed;
  // A dead craft's camera is left as it is. The view narrows more slowly than it widened, 1.75
  // against 0.4.
  if (!bDead && !GameState::IsVRMode()) LerpCameraFov(mCameraDefaultFOV, 1.75f);
  if (::MusicGenerator* music = MusicGenerator()) music->PlayerEndingSpeedPowerup();
}

// With visualsOnly the mesh is hidden but the held jumps remain; otherwise they all go, not just
// one. DisableShieldPowerup does the same for shields.
void Player::DisableJumpPowerup(bool visualsOnly) {
  if (engine::MeshRenderer* mesh = mJumpPowerupMesh.Get()) mesh->SetEnabled(false);
  if (!visualsOnly) SetNumJumpPowerups(0);
}

void Player::DisableShieldPowerup(bool visualsOnly) {
  if (engine::MeshRenderer* mesh = mShieldPowerupMesh.Get()) mesh->SetEnabled(false);
  if (!visualsOnly) SetNumShieldPowerups(0);
}

void Player::EnableBoosterJets(bool enabled) {
  // Jets that no longer exist are passed over.
  for (const engine::Ref<engine::MeshRenderer>& jet : mBoosterJets)
    if (engine::MeshRenderer* r = jet.Get()) r->SetEnabled(enabled);
}
