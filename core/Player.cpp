/*
 * Carries the player's craft through a run: scoring, steering, hover physics, jumps, the intro,
 * camera placement and highscores. InitGameMode prepares the craft for a world and must come
 * before StartRound, which resets the state of each run and starts the intro. From then on Update
 * scores the frame and calls DoPhysics, which lets UpdatePlayerDesiredVelocity steer, adds gravity
 * and lift, and moves the character controller. mDesiredVelocity is the state they share: steering
 * rebuilds its horizontal part, physics its vertical part, and what the move achieved corrects it.
 * Many calls can end the craft, so a Ref to it is tested after them before a member is touched
 * again.
 */
#include "core/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/PlaneShadow.h"
#include "core/TrailData.h"
#include "core/TrailTwist.h"
#include "core/VKAInput.h"
#include "core/VRControls.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/Platform.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"
#include "ui/VelkoraHUD.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSpawnManager.h"

using engine::Input;
using engine::KeyCode;
using engine::Log;
using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Time = engine::Time;

ENGINE_REGISTER_COMPONENT(Player)

namespace {

float Sign(float v) { return Mathf::Sign(v); }

}  // namespace

// Prefers the game's primary camera and falls back to the engine's main one when there is no
// GameState, no camera object or no Camera on it. The result can still be null, so callers test
// it.
engine::Camera* Player::MainCamera() {
  if (GameState* game = GameState::Instance())
    if (engine::SceneObject* cam = game->primaryCamera.Get())
      if (engine::Camera* c = cam->GetComponent<engine::Camera>()) return c;
  return engine::Camera::main();
}

void Player::PowerMeterLevel::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "mMeterScale", mMeterScale);
  engine::Visit(v, "mSpeedScale", mSpeedScale);
}

Player::Player() = default;
Player::Player(const Player& other) = default;
Player::~Player() = default;
engine::Component* Player::CloneComponent() const { return new Player(*this); }

// Does nothing without a GameState. The journal note comes before the test for the stats logic, so
// a count is noted even when no logic is there to store it.
void Player::CountStat(PlayerStatType type, int32_t amount) {
  GameState* game = GameState::Instance();
  if (!game) return;
  CallJournal::Note(std::string("PlayerStats.UpdateStat ") + PlayerStatTypeName(type));
  if (PlayerStats* logic = game->mStatsLogic.Get()) logic->UpdateStat(game->mStats.get(), type, amount);
}

// Answers false while the game, its stats or the stats logic is missing, so an item counts as
// locked until all three exist.
bool Player::ItemUnlocked(ItemID id) {
  GameState* game = GameState::Instance();
  PlayerStats* logic = game ? game->mStatsLogic.Get() : nullptr;
  return logic && game->mStats && logic->IsItemUnlocked(*game->mStats, id);
}

bool Player::AbilityActive(ItemID id) {
  GameState* game = GameState::Instance();
  PlayerStats* logic = game ? game->mStatsLogic.Get() : nullptr;
  return logic && game->mStats && logic->IsAbilityActive(*game->mStats, id);
}

// mCameraDefaultFOV is the field of view that ResetFOV gives back to the camera, at the start of a
// run and in CleanupRound, outside VR.
void Player::ResetProcessState() {
  mCameraDefaultFOV = 60;
  TRI_COMBO_COUNT_MAX = 5;
  mPowerupGrabSoundIdx = 0;
}

void Player::Reflect(engine::FieldVisitor& v) {
  Component::Reflect(v);
  engine::Visit(v, "accel", accel);
  engine::Visit(v, "absoluteMaxSpeed", absoluteMaxSpeed);
  engine::Visit(v, "mPointsPerDistance", mPointsPerDistance);
  engine::Visit(v, "switchBackAccelIncrease", switchBackAccelIncrease);
  engine::Visit(v, "mShipPivot", mShipPivot);
  engine::Visit(v, "engineAudioSource", engineAudioSource);
  engine::Visit(v, "mPowerupBoostTime", mPowerupBoostTime);
  engine::Visit(v, "mPowerupBoostMaxSpeedScale", mPowerupBoostMaxSpeedScale);
  engine::Visit(v, "mPowerupBoostAccelScale", mPowerupBoostAccelScale);
  engine::Visit(v, "mPowerupJumpImpulse", mPowerupJumpImpulse);
  engine::Visit(v, "mTurningJetsMod", mTurningJetsMod);
  engine::Visit(v, "bNoDeath", bNoDeath);
  engine::Visit(v, "gameEventTest", gameEventTest);
  engine::Visit(v, "mPowerMeterLevels", mPowerMeterLevels);
  engine::Visit(v, "Sound_Jumped", Sound_Jumped);
  engine::Visit(v, "reboundForce", reboundForce);
  engine::Visit(v, "mShipMesh", mShipMesh);
  engine::Visit(v, "mGlowMesh", mGlowMesh);
  engine::Visit(v, "mTurnJets", mTurnJets);
  engine::Visit(v, "mCameraRoot", mCameraRoot);
  engine::Visit(v, "shipName", shipName);
  engine::Visit(v, "mJumpPowerupMesh", mJumpPowerupMesh);
  engine::Visit(v, "mShieldPowerupMesh", mShieldPowerupMesh);
  engine::Visit(v, "mMeterMesh", mMeterMesh);
  engine::Visit(v, "meterBlinkColor", meterBlinkColor);
  engine::Visit(v, "mMeterSound", mMeterSound);
  engine::Visit(v, "leftProjector", leftProjector);
  engine::Visit(v, "rightProjector", rightProjector);
  engine::Visit(v, "mTriLevelupSound", mTriLevelupSound);
  engine::Visit(v, "mPowerupGrabSound1", mPowerupGrabSound1);
  engine::Visit(v, "mPowerupGrabSound2", mPowerupGrabSound2);
  engine::Visit(v, "mMagnetFXPrefab", mMagnetFXPrefab);
  engine::Visit(v, "mBoosterJets", mBoosterJets);
  engine::Visit(v, "mBoosterRoot", mBoosterRoot);
  engine::Visit(v, "mGroundBlurPrefab", mGroundBlurPrefab);
  engine::Visit(v, "wingTipFX_Default", wingTipFX_Default);
  engine::Visit(v, "wingTipFX_Water", wingTipFX_Water);
  engine::Visit(v, "SkyMessageTemplate", SkyMessageTemplate);
  ReflectCrashAndSequences(v);
}

// ---------------------------------------------------------------------------------------------------------
// Small rules

float Player::LinearLerp(float start, float target, float speed) {
  // speed is the largest step for this one call, so callers multiply a rate by the frame time.
  // Within one step of the target it returns the target itself, which prevents swinging around it:
  // from 100 to 103 with speed 2 the calls give 102, then 103.
  if (Mathf::Abs(target - start) <= speed) return target;
  return start + Sign(target - start) * speed;
}

// Wraps rather than clamps: 270 becomes -90 and -190 becomes 170, while 180 and -180 both stay as
// they are. The roll code needs signed angles, so that a lean to one side is negative and to the
// other positive.
float Player::clamp180(float angle) {
  while (angle > 180) angle -= 360;
  while (angle < -180) angle += 360;
  return angle;
}

std::string Player::GetIOSTouchModeLabel(IOSTouchMode forMode) {
  switch (forMode) {
    case IOSTouchMode::TouchArea: return "Regular Touch";
    case IOSTouchMode::ForceTouch: return "3D Touch";
  }
  return "";
}

// Without a spawn manager the stage is 0, which leaves the speed formulas below at their base
// value.
int32_t Player::Stage() const {
  GameState* game = GameState::Instance();
  WorldSpawnManager* manager = game ? game->spawnManager() : nullptr;
  return manager ? manager->currentStage : 0;
}

float Player::CurrentMaxSpeed() const {
  // Builds on maxSpeed, which DoPhysics slides towards its target, so boosts and the power meter
  // count here. With maxSpeed 100, an increase of 0.1 per region and stage 3 the result is 130,
  // unless absoluteMaxSpeed is lower.
  const float perRegion = playerDef ? playerDef->speedIncreasePerRegion : 0;
  return std::min(absoluteMaxSpeed, maxSpeed * (1 + static_cast<float>(Stage()) * perRegion));
}

float Player::CurrentStageSpeed() const {
  // The same formula on the definition's fixed maxSpeed, so the result depends on the stage but
  // not on a boost or the meter level.
  if (!playerDef) return 0;
  return std::min(absoluteMaxSpeed,
                  playerDef->maxSpeed * (1 + static_cast<float>(Stage()) * playerDef->speedIncreasePerRegion));
}

Vector3 Player::MeasuredVelocity() const {
  // The controller's own velocity, not the wanted one in mDesiredVelocity. The stuck test and the
  // barrel roll rely on that difference. Without a controller it is zero.
  engine::CharacterController* c = character.Get();
  return c ? c->velocity() : Vector3{};
}

// ---------------------------------------------------------------------------------------------------------
// The frame step

void Player::Update() {
  // InitGameMode sets playerDef, so frames before it do nothing. The code below may therefore use
  // playerDef without testing it.
  if (!playerDef || InShieldOrPortalEvent()) return;
  GameState* game = GameState::Instance();
  const CurrentGameState state = game ? game->CurrentState() : GS_Unititialized;
  if (state == GS_EditMode) return;
  const bool paused = game && game->Paused();
  // Calls further down can end the craft. After each of them StillHere(self) has to be asked
  // before another member is used, and a new call of that kind needs the same test.
  const engine::Ref<Player> self(this);

  // The press is only noted here; DoPhysics spends it on a jump. actionDebounce is set by
  // SetPaused to 0.05 s after a resume, so that the press which ends a pause does not also make
  // the craft jump.
  if (!paused && engine::InputMap::Get().GetButtonDown("Action") && roundStats && roundStats->numJumpPowerups > 0 &&
      Time::time() > actionDebounce)
    bPendingAction = true;
  if (!paused && engine::InputMap::Get().GetButtonDown("CameraToggle") && !bDead) ToggleCameraMode();

  // The pitch follows the forward speed as a share of the definition's top speed: half speed gives
  // 0.5. The limits keep a standing craft at 0.25 and a boosted one at 1.5 or below.
  if (engine::AudioSource* engine_ = engineAudioSource.Get())
    engine_->SetPitch(Mathf::Clamp(mDesiredVelocity.x / playerDef->maxSpeed, 0.25f, 1.5f));

  // After game over the engine pitch above still follows the speed, but scoring and physics stop.
  if (state == GS_GameOver) return;
  if (state == GS_Playing && roundStats) {
    UpdatePowerMeter(Time::deltaTime());
    if (!StillHere(self)) return;
    // With no light left, falling below the minimum speed counts as the sun having gone down. The
    // stuck test in DoPhysics asks for a light level above 0, so the same slowness is not also
    // treated as a crash.
    if (mCurrentLightLevel == 0 && mDesiredVelocity.x < MinSpeed()) {
      NotifySunWentDown();
      if (!StillHere(self)) return;
    }
    // The distance of this frame is the difference around UpdateDistanceTraveled. It is held at 0
    // or more, so being pushed back costs no points, and it is 0 while the craft is dead, not
    // racing or without any wanted velocity.
    const double before = roundStats->distance;
    UpdateDistanceTraveled();
    if (!bDead && mDesiredVelocity != Vector3::zero() && bRacing)
      roundStats->lastFrameDistance = std::max(0.0, roundStats->distance - before);
    else
      roundStats->lastFrameDistance = 0;
    // During the shield sequence the distance still counts but earns no points.
    if (!inShieldSequence) AddPoints(static_cast<float>(roundStats->lastFrameDistance) * mPointsPerDistance);
    if (Time::frameCount() % 2 == 0) UpdateScoreLabel();
  }

  if (engine::Application::isDevelopmentBuild()) {
    DebugKeys(self);
    if (!StillHere(self)) return;
  }

  DoPhysics();
  if (!StillHere(self)) return;
  UpdateHorizonAndGround();
}

// Test keys, reached from Update in development builds only. The powerup, death and warp keys can
// end the craft, hence the tests of self between them; Update tests once more after the call.
void Player::DebugKeys(const engine::Ref<Player>& self) {
  GameState* game = GameState::Instance();
  if (Input::GetKeyDown(KeyCode::T) && !gameEventTest.empty())
    if (GameEventStateManager* events = GameEventStateManager::Instance())
      events->ExecuteEvent(gameEventTest, scriptComponent.Get(), -1, true);
  if (Input::GetKeyDown(KeyCode::U)) {
    const int32_t stage = Stage() + 1;
    OverrideStage(stage);
    SetPlayerMessage(this, "Stage Override: " + std::to_string(stage), 3, 10, true);
  }
  if (Input::GetKeyDown(KeyCode::S)) NotifyTouchedPowerup(kBoost);
  if (Input::GetKeyDown(KeyCode::G)) NotifyTouchedPowerup(kTri);
  if (Input::GetKeyDown(KeyCode::J)) NotifyTouchedPowerup(kJump);
  if (!StillHere(self)) return;
  if (Input::GetKeyDown(KeyCode::D)) {
    Die();
    if (!StillHere(self)) return;
  }
  if (Input::GetKeyDown(KeyCode::C) && roundStats) roundStats->score *= 10;
  if (Input::GetKeyDown(KeyCode::E)) NotifyTouchedPowerup(kShield);
  if (Input::GetKeyDown(KeyCode::W)) DoWarpSequence();
  if (!StillHere(self)) return;
  if (Input::GetKeyUp(KeyCode::L) && game && game->mStats) {
    if (PlayerStats* logic = game->mStatsLogic.Get()) {
      logic->ForceLevelUp(game->mStats.get());
      SetPlayerMessage(this, "Forced Player Level: " + std::to_string(game->mStats->Level), 1, 10, false);
    }
  }
  if (Input::GetKeyUp(KeyCode::O) && game && game->mStats)
    if (PlayerStats* logic = game->mStatsLogic.Get()) logic->ForceObjectiveFinish(game->mStats.get(), -1);
}

void Player::UpdateTimeFactor(float scalar) {
  // Multiplies the time scale already in force, so repeated calls add up. The limits hold it
  // between a quarter and double speed: at scale 1 a factor of 3 gives 2.
  const float scale = Mathf::Clamp(Time::timeScale() * scalar, 0.25f, 2.0f);
  Time::SetTimeScale(scale);
  SetPlayerMessage(this, "Time Scale: " + std::to_string(scale), 1, 10, false);
}

void Player::DoPhysics() {
  const float dt = Time::deltaTime();
  // A frame of no length, as with the time scale at 0, must stop here because the measured
  // velocity and the roll rate below are divided by dt.
  if (!playerDef || dt == 0) return;
  const engine::Ref<Player> self(this);
  stuckFactor = std::max(0.0f, stuckFactor - dt);
  // Without a boost the power meter sets the speed to aim for; during a boost the target is left
  // alone. The level is clamped to the list, so one below 0 uses the first entry and one past the
  // end uses the last.
  if (mPowerupBoostTimeLeft <= 0 && !mPowerMeterLevels.empty()) {
    const size_t step = static_cast<size_t>(std::clamp<int32_t>(mCurrentPowerMeterLevel, 0,
                                                                 static_cast<int32_t>(mPowerMeterLevels.size()) - 1));
    maxSpeedTarget = playerDef->maxSpeed * mPowerMeterLevels[step].mSpeedScale;
  }
  if (InShieldOrPortalEvent()) return;
  // Speeding up runs at 200 units per second each second, slowing down at 50. A change from 100 to
  // 200 takes half a second, and the way back takes two.
  if (maxSpeedTarget != maxSpeed)
    maxSpeed = LinearLerp(maxSpeed, maxSpeedTarget, dt * (maxSpeedTarget > maxSpeed ? 200.0f : 50.0f));
  if (!bDead && bRacing) {
    UpdatePlayerDesiredVelocity();
    if (!StillHere(self)) return;
  }

  engine::CharacterController* controller = character.Get();
  engine::Transform& t = transform();
  // Hover probe: what lies below, from the controller's centre.
  Vector3 g = engine::Physics::gravity();
  const float controllerHeight = controller ? controller->height() : 0;
  // The distance to hold between the ground and the craft: the float height plus half the
  // controller's height. With a float height of 1 and a controller 2 high it is 2.
  const float h0 = desiredFloatHeight + 0.5f * controllerHeight;
  Vector3 pos = t.position();
  // The fallback when the ray hits nothing: the height above y = 0. The ray is just as long, so it
  // finds only what lies between the craft and that level. At y = 0 it would have no length and is
  // not cast.
  float d = Mathf::Abs(pos.y);
  if (pos.y != 0) {
    const float centreY = controller ? controller->center().y : 0;
    engine::RaycastHit hit;
    // Only buildings and ground carry the craft; other layers are passed over by the probe.
    const int mask = (1 << GameState::LAYER_BUILDINGS) | (1 << GameState::LAYER_GROUND);
    if (engine::Physics::Raycast(Vector3{pos.x, pos.y + centreY, pos.z}, Vector3::down(), &hit, Mathf::Abs(pos.y),
                                 mask))
      d = hit.distance;
  }
  // Negative when the craft is lower than it should hover, positive when it is higher.
  const float e = d - h0;
  float lift = 0;
  // A damped spring that can push up but not pull down. The depth below hover height pushes, a
  // fall adds to it and a climb takes away from it. With reboundForce 50, a depth of 0.5 and a
  // vertical speed of -1 it gives 25 + 50 = 75; 100 is the limit.
  if (e < 0) lift = Mathf::Clamp(-e * reboundForce - reboundForce * mDesiredVelocity.y, 0.0f, 100.0f);
  // The intro pins the craft at hover height above y = 0. Gravity and lift are switched off, as
  // they would otherwise build up vertical speed against the pinned height.
  if (bDoingIntro && !bDead) {
    g = Vector3::zero();
    lift = 0;
    pos.y = h0;
    t.SetPosition(pos);
  }
  // More than one unit above hover height counts as flying. DoJump uses this to recognise a double
  // jump, and the wingtip effects stop.
  isInAir = e > 1;
  mDesiredVelocity += (g + Vector3{0, lift, 0}) * dt;

  Vector3 step = mDesiredVelocity * dt;
  // Cuts the downward step so that the move does not aim below 65 percent of hover height, even in
  // a fast fall. With h0 = 2 the floor is 1.3: from y = 1.4 a step of -0.3 becomes -0.1.
  const float floor = 0.65f * h0;
  if (pos.y + step.y < floor) step.y = floor - pos.y;
  // Must be read before the move, because the real displacement is measured from it.
  const Vector3 before = t.position();
  if (controller)
    controller->Move(step);
  else
    t.SetPosition(before + step);
  // A contact hook may have ended the craft during the move.
  if (!StillHere(self)) return;
  // What the move achieved, collisions included. If the craft was held up or pushed up, the wanted
  // vertical speed is raised to match: wanting -10 and getting 0 leaves 0. Without this, gravity
  // would pile up fall speed while the craft is being held.
  const Vector3 measured = (t.position() - before) / dt;
  if (measured.y > mDesiredVelocity.y) mDesiredVelocity.y = measured.y;

  UpdateGroundBlur();

  // The intro turns the pivot itself, so rolling waits until it is over.
  if (bRacing && !bDoingIntro) {
    if (engine::Transform* pivot = mShipPivot.Get()) {
      const float r = clamp180(pivot->localEulerAngles().z);
      // The trail twist takes the roll rate in degrees per second, hence the roll of the last
      // frame and the division by dt.
      UpdateTrailTwist((r - lastFrameRoll) / dt);
      lastFrameRoll = r;
      // Grows with the lean, from 0 when level to 1 at 60 degrees, and slows rolling further into
      // a turn below.
      const float k = Mathf::Clamp01(Mathf::Abs(r) / 60);
      const float b = Mathf::Clamp01(5 * dt);
      // Moves the roll a share b of the way towards -45 degrees times the steering. At dt = 0.02,
      // b is 0.1: full steering from level aims at -4.5, and without steering a roll of 20 aims at
      // 18, so the craft levels out by itself.
      const float target = Mathf::Clamp(mTurnAccel * -45 * b + r * (1 - b), -45.0f, 45.0f);
      if (doingBarrelRoll) {
        // A full turn takes half a second. The last frame may go slightly past 360 degrees; the
        // ordinary roll then takes over from there and levels the rest.
        barrelRollPct += 2 * dt;
        if (barrelRollPct > 1) doingBarrelRoll = false;
        const Vector3 eul = pivot->localEulerAngles();
        pivot->SetLocalEulerAngles({0, eul.y, barrelRollDirection * 360 * barrelRollPct});
      } else {
        float delta = target - r;
        // Steering right is positive but rolls to negative angles, so differing signs mean the
        // craft is rolling towards the steered side. That step shrinks with the present lean: at
        // 30 degrees half of it remains, at 45 a quarter.
        if (mTurnAccel != 0 && Sign(mTurnAccel) != Sign(delta)) delta *= 1 - k;
        pivot->Rotate(Vector3::forward(), delta, engine::Space::Self);
      }
      // Keeps only yaw and roll, so that no pitch collects on the pivot from turning it frame
      // after frame.
      const Vector3 eul = pivot->localEulerAngles();
      pivot->SetLocalEulerAngles({0, eul.y, eul.z});
      const float rAfter = clamp180(pivot->localEulerAngles().z);
      const bool tipsAllowed = !isInAir && !doingBarrelRoll;
      // 40.5 degrees is nine tenths of the largest lean, so a wingtip effect shows only in a hard
      // turn. The two flags are the two sides and cannot both be true.
      UpdateWingtipFX(tipsAllowed && rAfter > 40.5f, tipsAllowed && rAfter < -40.5f);
    }
    if (engine::Transform* cam = mCamera.Get()) {
      // The camera tilts with the real sideways speed, 5 degrees at maxStrafeSpeed. The present
      // roll is subtracted, so the rotation sets an angle rather than adding to the last one. In
      // VR the view is not tilted.
      const float c = clamp180(measured.z / playerDef->maxStrafeSpeed * 5);
      if (!GameState::IsVRMode()) {
        const float current = clamp180(cam->localEulerAngles().z);
        cam->Rotate(Vector3::forward(), clamp180(c - mGryoWheel - current), engine::Space::Self);
      }
    }
    if (roundStats && roundStats->numJumpPowerups > 0 && bPendingAction) {
      DoJump();
      if (!StillHere(self)) return;
      bPendingAction = false;
    }
    if (roundStats) {
      VantorScreen_GameHud* hud = hudObj.Get();
      // Brings up the HUD once a run has gone 500 units, if nothing else has. activatedHud keeps
      // this to once per run; StartRound clears it. The steering hint is only for players with at
      // most one round behind them.
      if ((!hud || !hud->gameObject().activeInHierarchy()) && roundStats->distance > 500 && !activatedHud) {
        VantorManager::ActivateCodeEvent("GameHud_Activate");
        GameState* game = GameState::Instance();
        if (game && game->mStats &&
            PlayerStats::GetStat(*game->mStats, PlayerStatType::RoundsPlayed, true) <= 1)
          TryHint("Steer");
        activatedHud = true;
      }
      // The craft counts as stuck when its real forward speed is below the minimum although it is
      // racing. The first 5 units are exempt. A shield powerup turns the crash into the shield
      // sequence; without one the craft dies.
      if (roundStats->distance > 5 && MeasuredVelocity().x < MinSpeed() && !bNoDeath && !inShieldSequence && !bDead &&
          mCurrentLightLevel > 0) {
        if (roundStats->numShieldPowerups <= 0) {
          Log::Info("stuck crash");
          mDesiredVelocity = Vector3::zero();
          Die();
        } else {
          DoShieldSequence();
        }
        if (!StillHere(self)) return;
      }
    }
  }

  if (t.position().y < -200) {
    FellOutOfWorld();
    if (!StillHere(self)) return;
  }
  // A press that found no jump powerup is dropped here. Kept, it would set off a jump later, as
  // soon as a powerup was picked up.
  bPendingAction = false;
}

// Gives steering from -1 (left) to 1 (right), and exactly 0 with no finger down, which the caller
// takes as leave to read the axis.
float Player::GetMobileSteeringInput() const {
  GameState* game = GameState::Instance();
  const IOSTouchMode mode = game ? game->currentIOSTouchMode : IOSTouchMode::TouchArea;
  const float width = static_cast<float>(engine::Screen::width());
  if (width <= 0) return 0;
  const int count = Input::touchCount();
  if (mode == IOSTouchMode::ForceTouch) {
    if (count == 0) return 0;
    float sum = 0;
    // Each finger pulls to its half of the screen with its pressure, full at three quarters of the
    // possible maximum: 3 out of 8 gives 0.5. The sum is averaged, so equal pressure on both sides
    // cancels out.
    for (int i = 0; i < count; ++i) {
      const engine::Touch touch = Input::GetTouch(i);
      const float side = Mathf::Clamp((touch.position.x / width - 0.5f) * 2, -1.0f, 1.0f);
      const float strength = std::min(1.0f, touch.pressure / (touch.maximumPossiblePressure * 0.75f));
      sum += side < 0 ? -strength : strength;
    }
    return sum / static_cast<float>(count);
  }
  if (count == 0) return 0;
  // Only the first finger steers here. Steering is full at 60 percent of the way from the middle
  // to the edge: a touch at 65 percent of the width gives 0.3 / 0.6 = 0.5, and one at 80 percent
  // gives 1.
  const float side = Mathf::Clamp((Input::GetTouch(0).position.x / width - 0.5f) * 2, -1.0f, 1.0f);
  return side > 0 ? std::min(side / 0.6f, 1.0f) : std::max(side / 0.6f, -1.0f);
}

// Splits the wanted velocity into forward, sideways and vertical parts, changes the first two and
// puts them together again. The vertical part passes through unchanged, as gravity, lift and jumps
// are added elsewhere.
void Player::UpdatePlayerDesiredVelocity() {
  const float dt = Time::deltaTime();
  engine::Transform& t = transform();
  const Vector3 F = t.forward();
  const Vector3 R = t.right();
  const Vector3 v = mDesiredVelocity;
  float a = accel;
  const float cap = CurrentMaxSpeed();
  const float fwd = Vector3::Dot(v, F);
  const float ratio = fwd / playerDef->maxSpeed;
  const engine::Ref<Player> self(this);

  // Runs the boost clock down and raises the acceleration meanwhile. EndBooster is called in the
  // one frame in which the time runs out.
  if (mPowerupBoostTimeLeft > 0) {
    mPowerupBoostTimeLeft -= dt;
    a *= mPowerupBoostAccelScale;
    if (mPowerupBoostTimeLeft <= 0) {
      EndBooster();
      if (!StillHere(self)) return;
    }
  }
  // Sideways acceleration and top speed follow the forward speed, so a standing craft cannot
  // strafe. Beyond maxSpeed they grow more slowly: at a ratio of 1.5 the acceleration is 1.1 times
  // and the sideways limit 1.25 times the definition's value.
  float sa = playerDef->strafeAccel * (ratio > 1 ? 1 + (ratio - 1) * 0.2f : ratio);
  const float sc = playerDef->maxStrafeSpeed * (ratio > 1 ? 1 + (ratio - 1) * 0.5f : ratio);
  if (engine::Application::isDevelopmentBuild() && Input::GetKey(KeyCode::LeftShift)) sa *= 2;

  // Touch first, as on a phone: with no finger down it gives exactly 0 and the axis steers.
  float s = GetMobileSteeringInput();
  if (s == 0) {
    // The axis reaches full steering at 95 percent of its travel, so a stick that falls a little
    // short of its end still gives 1.
    s = Mathf::Clamp(VKAInput::GetAxis("Horiz") / 0.95f, -1.0f, 1.0f);
    if (roundStats) {
      if (s > 0.05f) roundStats->bCurrentRegionTurnedRight = true;
      if (s < -0.05f) roundStats->bCurrentRegionTurnedLeft = true;
    }
    if (GameState::IsVRMode()) {
      float vr = 0;
      if (VRControls::GetVRSteering(vr)) s = vr;
    }
  }
  // Any value but 0 replaces touch, axis and VR steering alike; 0 means no override.
  if (overrideSteeringAxis != 0) s = overrideSteeringAxis;

  // Sideways speed as a share of its maximum, negated because steering right moves the craft
  // towards negative z. Only a sharp reversal starts a barrel roll: drifting at -0.9 and steering
  // 1 differ by 1.9, which is enough, while -0.7 and 1 are not.
  const float lat = -MeasuredVelocity().z / playerDef->maxStrafeSpeed;
  if (!doingBarrelRoll && Sign(lat) != Sign(s) && Mathf::Abs(lat - s) > 1.8f) {
    doingBarrelRoll = true;
    barrelRollPct = 0;
    barrelRollDirection = -Sign(s);
    if (roundStats) roundStats->barrelRollsThisRegion += 1;
    CountStat(PlayerStatType::BarrelRolls, 1);
    CountStat(PlayerStatType::BarrelRolls_Region, 1);
  }

  // Steering has no effect on the velocity during the intro or in the first 10 units of a run.
  const bool gated = (roundStats && roundStats->distance < 10) || bDoingIntro;
  const float steer = gated ? 0 : s;
  const float mag = std::min(Mathf::Abs(steer), 1.0f);
  // A speed above the cap is cut to it at once. Slowing still looks gradual because the cap itself
  // falls gradually, through maxSpeed in DoPhysics.
  const float newFwd = std::min(cap, fwd + a * dt);
  float side = Vector3::Dot(v, R);
  mTurnAccel = steer;
  if (AbilityActive(ItemID::Ability_TurningJets)) mTurnAccel *= mTurningJetsMod;
  // Sideways braking fades as the player steers: full with no steering, none at full steering.
  side *= 1 - dt * playerDef->strafeBrakeFriction * ratio * (1 - mag);
  // The share of the sideways limit in use. A limit of 0, as at a standstill, counts as fully
  // used, which avoids the division by zero.
  const float q = sc != 0 ? std::min(1.0f, Mathf::Abs(side / sc)) : 1.0f;
  float h = 1;
  // Steering against the drift is strengthened, the more so the faster the drift, for quick
  // changes of side. Steering along with it weakens towards the limit: at 0.6 of it the push is
  // 0.8, at 0.8 it is 0.6, and at the limit it is 0.
  if (Mathf::Abs(mTurnAccel) > 0.05f && Mathf::Abs(side) > 0.01f && Sign(mTurnAccel) != Sign(side))
    h = 1 + q * switchBackAccelIncrease;
  else if (q > 0.01f)
    h = Mathf::Sqrt(1 - q * q);
  side += dt * sa * mTurnAccel * h;
  if (Mathf::Abs(side) > sc) side = sc * Sign(side);
  mDesiredVelocity = F * newFwd + R * side + Vector3{0, v.y, 0};
}

void Player::DoJump() {
  // A refusal here costs no powerup. The caller drops the press either way.
  if (inWarpSequence || inShieldSequence || !roundStats || roundStats->numJumpPowerups <= 0) return;
  if (isInAir) CountStat(PlayerStatType::DoubleJumps, 1);
  // Sets the vertical speed instead of adding to it, so a jump in mid-fall starts as strongly as
  // one from hover height.
  mDesiredVelocity.y = mPowerupJumpImpulse;
  roundStats->numJumpPowerups -= 1;
  if (roundStats->numJumpPowerups == 0) DisableJumpPowerup(true);
  GameState* game = GameState::Instance();
  ::MusicGenerator* music = game ? game->mMusicGenerator.Get() : nullptr;
  if (Sound_Jumped && music) music->PlayOneShotFX(Sound_Jumped, ::MusicGenerator::MainCameraSource(), 1);
  if (music) music->PlayerJumped();
  CountStat(PlayerStatType::JumpPowerupsUsed, 1);
  if (GameEventStateManager* events = GameEventStateManager::Instance())
    events->ExecuteEvent("DoJump", scriptComponent.Get(), -1, true);
  UpdateHUD_Jumps();
}

void Player::SetPaused(bool paused) {
  if (!paused) {
    // Starts the short wait after a resume during which Update ignores the action button. Pausing
    // instead makes sure the HUD has been activated for this run.
    actionDebounce = Time::time() + 0.05f;
    return;
  }
  if (!activatedHud) {
    VantorManager::ActivateCodeEvent("GameHud_Activate");
    activatedHud = true;
  }
}

void Player::FellOutOfWorld() {
  if (GameState* game = GameState::Instance()) game->GotoLaunchScreen(true, false);
}

// ---------------------------------------------------------------------------------------------------------
// Set-up for a world and for each run

void Player::InitGameMode(std::shared_ptr<PlayerDefinition> def) {
  // Missing stats are logged but do not stop the set-up; later uses test for them again.
  GameState* game = GameState::Instance();
  if (!game || !game->mStatsLogic) Log::Error("StatsLogic() returned null in Player.Init()!");
  if (!game || !game->mStats) Log::Error("Stats() returned null in Player.InitGameMode()!");
  myT = &transform();
  if (game) game->mPlayer = this;
  character = gameObject().GetComponent<engine::CharacterController>();
  scriptComponent = gameObject().AddComponent<SpawnObjectScriptBase>();
  // A null definition is replaced by a default one, so playerDef is set from here on.
  playerDef = def ? std::move(def) : std::make_shared<PlayerDefinition>();
  if (VantorManager* screens = VantorManager::InstanceOrNull()) hudObj = screens->gameHUD;
  if (game) {
    mCamera = game->primaryCameraRoot;
    // The camera's start pose is kept because every StartRound puts the rig back to it.
    game->GetCameraStartCoords(mCameraStartPos, mCameraStartRot);
  }
  desiredFloatHeight = playerDef->floatHeight;
  mCoinAudioSource = gameObject().AddComponent<engine::AudioSource>();
  seam::NotBuilt("VelkoraHUD.mPlayer");
  InitGroundBlur();
  if (game && game->worldDef && game->worldDef->showGround) {
    auto* shadow = gameObject().GetComponentInChildren<PlaneShadow>(true);
    WorldSpawnManager* manager = game->spawnManager();
    if (shadow && manager)
      manager->SetupShadowComponent(shadow, mShipMesh.Get());
    else if (!shadow)
      Log::Warning("The craft " + gameObject().name() + " has no PlaneShadow; it casts no shadow on the ground");
  }

  const float s = playerDef->playerScale;
  engine::CharacterController* c = character.Get();
  const float h = c ? c->height() : 0;
  // Half the height the controller gains by scaling; StartRound lifts the craft by it. With height
  // 2 and scale 1.5 it is 0.5. h has to be read before SetHeight changes it.
  scaleHeightOffset = s * h * 0.5f - h * 0.5f;
  SetupPlayerScale(s);
  if (c) {
    c->SetHeight(s * h);
    c->SetRadius(s * c->radius());
  }
  InitWingtipFX();
}

void Player::SetupPlayerScale(float scale) {
  // The model's own base scale is 2, so a player scale of 1 gives a local scale of 2, and the
  // limits allow 0.1 to 10.
  const float c = Mathf::Clamp(scale, 0.05f, 5.0f);
  if (engine::Transform* model = transform().Find("ShipPivot/playership"))
    model->SetLocalScale({2 * c, 2 * c, 2 * c});
  else
    Log::Warning("The craft has no model at ShipPivot/playership; its scale is left alone");
}

Quaternion Player::GetCameraRotation(const PlayerDefinition& def) {
  // VR uses the fixed default orientation and ignores the one in the definition.
  const Vector3Serialized& e = GameState::IsVRMode() ? PlayerDefinition::DEFAULT_CAMERA_ORIENTATION : def.cameraRotation;
  return Quaternion::Euler(e.x, e.y, e.z);
}

engine::Transform* Player::InitializeCameraRoot(Vector3 localPosition, Quaternion localRotation) {
  engine::Transform* anchor = transform().Find("PlayerCameraPivot/PlayerCameraRoot");
  if (!anchor) {
    Log::Warning("The craft has no camera anchor at PlayerCameraPivot/PlayerCameraRoot");
    return nullptr;
  }
  anchor->SetLocalPosition(localPosition);
  anchor->SetLocalRotation(localRotation);
  return anchor;
}

void Player::SetCameraMode(CameraMode mode) {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  const bool firstPerson = mode == CameraMode::FirstPerson;
  // First person puts the anchor 2 units up and 4 ahead with no rotation, and hides the ship so
  // that it does not block the view. The mode is stored in the game so that it can be applied
  // again after the next intro.
  if (firstPerson) {
    position = {0, 2, 4};
  } else if (playerDef) {
    position = playerDef->cameraOffset.ToVector();
    rotation = GetCameraRotation(*playerDef);
  }
  if (engine::Transform* pivot = mShipPivot.Get()) pivot->gameObject().SetActive(!firstPerson);
  InitializeCameraRoot(position, rotation);
  if (GameState* game = GameState::Instance()) game->currentCameraMode = mode;
}

void Player::ToggleCameraMode() {
  GameState* game = GameState::Instance();
  const CameraMode current = game ? game->currentCameraMode : CameraMode::Default;
  SetCameraMode(current == CameraMode::FirstPerson ? CameraMode::Default : CameraMode::FirstPerson);
}

void Player::StartRound(std::shared_ptr<CurrentRoundStats> stats, std::shared_ptr<PlayerDefinition> def) {
  GameState* game = GameState::Instance();
  // A death sequence from the last run must end before the state it works on is reset.
  StopRoutine("DoDeathSequence");
  if (!GameState::IsVRMode()) ResetFOV();
  roundStats = stats ? std::move(stats) : std::make_shared<CurrentRoundStats>();
  activatedHud = false;
  engine::Transform& t = transform();
  if (game && game->mPlayerStartPoint)
    t.SetPositionAndRotation(game->mPlayerStartPoint->position(), game->mPlayerStartPoint->rotation());
  if (engine::Transform* pivot = mShipPivot.Get()) pivot->SetLocalRotation(Quaternion::identity());
  const bool skipIntro = (game && game->worldDef && game->worldDef->skipIntro) || GameState::IsVRMode();
  // Two chunks of 960 units: far enough ahead that the intro's wait for the camera is over at once.
  if (skipIntro) t.SetPosition(t.position() + Vector3{2 * 960.0f, 0, 0});
  // The rig goes back to its start pose, from which the intro slides it to the craft.
  if (engine::Transform* rig = mCamera.Get()) rig->SetPositionAndRotation(mCameraStartPos, mCameraStartRot);
  const PlayerDefinition& given = def ? *def : PlayerDefinition{};
  InitializeCameraRoot(given.cameraOffset.ToVector(), GetCameraRotation(playerDef ? *playerDef : given));
  // Lifts a scaled craft by its extra half height. With a controller this goes through Move, so
  // collisions count.
  if (engine::CharacterController* c = character.Get())
    c->Move({0, scaleHeightOffset, 0});
  else
    t.SetPosition(t.position() + Vector3{0, scaleHeightOffset, 0});
  // Taken after the craft has been placed; an earlier position would make the jump to the start
  // look like distance flown.
  roundStats->prevXPos = t.position().x;

  // Each wing gets its own decal material, so the two sides can differ.
  GameState* g = game;
  // Copies the projector's material before changing it. A projector that is missing or has no
  // material is passed over. Without saved stats the decal is -1, which stands for the default
  // texture.
  auto decal = [&](engine::Projector* projector, std::shared_ptr<engine::Material>& slot, int32_t value) {
    if (!projector || !projector->material()) return;
    slot = std::make_shared<engine::Material>(*projector->material());
    projector->SetMaterial(slot);
    seam::ScreenOps::SetDecalToMaterial(slot.get(), GetTextureFromInt(value));
  };
  const int32_t leftDecal = g && g->mStats ? g->mStats->leftDecal : -1;
  const int32_t rightDecal = g && g->mStats ? g->mStats->rightDecal : -1;
  decal(leftProjector.Get(), leftDecalMat, leftDecal);
  decal(rightProjector.Get(), rightDecalMat, rightDecal);

  if (engine::MeshRenderer* glow = mGlowMesh.Get()) {
    shipGlowMaterial = glow->material();
    glow->SetMaterial(shipGlowMaterial);
  } else {
    Log::Error("mGlowMesh was null!");
  }
  FindTrailTwister();
  if (engine::SceneObject* jets = mTurnJets.Get())
    jets->SetActive(AbilityActive(ItemID::Ability_TurningJets));
  else
    Log::Error("mTurnJets were null!");
  bRacing = true;
  if (playerDef) maxSpeedTarget = playerDef->maxSpeed;
  if (engine::SceneObject* indicator = hudObj ? hudObj->portalIndicatorObj.Get() : nullptr)
    indicator->SetActive(game && game->inPortalWorld);
  if (engine::MeshRenderer* m = mShieldPowerupMesh.Get()) m->SetEnabled(roundStats->numShieldPowerups > 0);
  if (engine::MeshRenderer* m = mJumpPowerupMesh.Get()) m->SetEnabled(roundStats->numJumpPowerups > 0);
  roundStats->bCurrentRegionTurnedLeft = false;
  roundStats->bCurrentRegionTurnedRight = false;
  // A run starts on the highest meter level; an empty list gives 0 rather than -1.
  mCurrentPowerMeterLevel = std::max(0, static_cast<int32_t>(mPowerMeterLevels.size()) - 1);
  mCurrentLightLevel = 1;
  mReducedPowerTime = 0;
  UpdatePowerMeter(0);
  SetVisible(true);
  // False means the collision is not ignored: from here on buildings are solid to the craft.
  engine::Physics::IgnoreLayerCollision(GameState::LAYER_BUILDINGS, LAYER_PLAYER, false);
  StopRoutine("DoGameOverCameraSequence");
  StopRoutine("LerpCameraFOVInternal");
  mTurnAccel = 0;
  mDesiredVelocity = Vector3::zero();
  mPowerupBoostTimeLeft = 0;
  roundStats->lastFrameDistance = 0;
  StopRoutine("DoIntroSequence");
  sunWentDownThisRound = false;
  CleanupRound();
  bDead = false;
  roundEndDone = false;
  deathMethodStr.clear();
  mGryoWheel = 0;
  doingBarrelRoll = false;
  SetPlayerMessage(this, "", -1, 0, false);
  UpdateHUD_Jumps();
  UpdateHUD_Shields();
  StartRoutine("DoIntroSequence", DoIntroSequence());
  // Must come before the next line, because CurrentMaxSpeed reads maxSpeed, which may still hold a
  // value from the last run. The craft starts at full speed rather than from rest.
  if (playerDef) maxSpeed = playerDef->maxSpeed;
  mDesiredVelocity = {CurrentMaxSpeed(), 0, 0};
}

engine::Routine Player::DoIntroSequence() {
  // While this is set, DoPhysics pins the craft's height and leaves the roll alone, and steering
  // has no effect.
  bDoingIntro = true;
  // The camera holds its start pose while the craft pulls away.
  while (mCamera && transform().position().x - mCamera->position().x < 10) co_await engine::WaitForNextFrame{};
  if (GameEventStateManager* events = GameEventStateManager::Instance())
    events->ExecuteEvent("CameraShakes.Small", scriptComponent.Get(), -1, true);
  GameState* game = GameState::Instance();
  const bool quick = (game && game->worldDef && game->worldDef->skipIntro) || GameState::IsVRMode();
  // The quick intro still needs a time above 0, because progress is divided by it. At 0.01 s it is
  // usually over in a single frame.
  const float T = quick ? 0.01f : 1.0f;
  StartRoutine(DoCameraSlideToPlayer(T));
  float L = T;
  while (true) {
    co_await engine::WaitForNextFrame{};
    L = std::max(0.0f, L - Time::deltaTime());
    // The craft rolls from -45 degrees to level, slowly at first: halfway through the time it is
    // still at -33.75. At the end p is exactly 1 and the roll exactly 0.
    const float p = (T - L) / T;
    if (engine::Transform* pivot = mShipPivot.Get())
      pivot->SetLocalRotation(Quaternion::Euler(0, 0, -45 * (1 - p * p)));
    if (L <= 0) break;
  }
  if (engine::Transform* rig = mCamera.Get()) rig->SetParent(mCameraRoot.Get());
  game = GameState::Instance();
  // StartRound has set the camera anchor to the default view, so a first-person choice from before
  // has to be applied again.
  if (game && game->currentCameraMode == CameraMode::FirstPerson) SetCameraMode(CameraMode::FirstPerson);
  bDoingIntro = false;
  if (roundStats) roundStats->prevXPos = transform().position().x;
}

engine::Routine Player::DoCameraSlideToPlayer(float slideTime) {
  engine::Transform* rig = mCamera.Get();
  if (!rig) co_return;
  // The slide starts from this fixed pose but reads its goal anew each frame, because the anchor
  // moves on with the craft.
  const Vector3 P0 = rig->position();
  const Quaternion R0 = rig->rotation();
  float L = slideTime;
  while (L > 0) {
    co_await engine::WaitForNextFrame{};
    L = std::max(0.0f, L - Time::deltaTime());
    const float p = (slideTime - L) / slideTime;
    const float s = Mathf::SmoothStep(0, 1, p);
    // Anchor and rig are fetched again after every wait, as either may have gone in the meantime.
    engine::Transform* anchor = mCameraRoot.Get();
    rig = mCamera.Get();
    if (!anchor || !rig) co_return;
    rig->SetRotation(Quaternion::Slerp(R0, anchor->rotation(), s));
    rig->SetPosition(Vector3::Lerp(P0, anchor->position(), s));
  }
  if (engine::Transform* r = mCamera.Get()) r->SetParent(mCameraRoot.Get(), true);
}

void Player::LerpCameraFov(float endValue, float time) {
  // Stops a change still under way; two at once would both write the field of view in every frame.
  StopRoutine("LerpCameraFOVInternal");
  StartRoutine("LerpCameraFOVInternal", LerpCameraFOVInternal(LerpParms{endValue, time}));
}

engine::Routine Player::LerpCameraFOVInternal(LerpParms parms) {
  engine::Camera* cam = MainCamera();
  // A time of 0 or less ends here without setting the end value, and so avoids dividing by it
  // below.
  if (!cam || parms.lerpTime <= 0) co_return;
  const float f0 = cam->fieldOfView();
  float L = parms.lerpTime;
  while (L > 0) {
    // Time is taken off before the value is set, so the last pass lands exactly on endVal. From 60
    // to 90 over 2 s, the value after half a second is 67.5.
    L = std::max(L - Time::deltaTime(), 0.0f);
    if (engine::Camera* c = MainCamera()) c->SetFieldOfView(f0 + (parms.endVal - f0) * (parms.lerpTime - L) / parms.lerpTime);
    co_await engine::WaitForEndOfFrame{};
  }
}

void Player::ResetFOV() {
  if (engine::Camera* cam = MainCamera()) cam->SetFieldOfView(mCameraDefaultFOV);
}

void Player::SetVisible(bool visible) {
  if (engine::Transform* pivot = mShipPivot.Get()) pivot->gameObject().SetActive(visible);
  // The shadow is drawn from its own copy of the mesh, so hiding the ship alone would leave it on
  // the ground.
  SetShadowVisible(visible);
}

std::shared_ptr<engine::Texture> Player::GetTextureFromInt(int32_t decal) const {
  // -1 means no decal was chosen and gives the default texture. An unknown item, or one without a
  // texture name, gives null.
  if (decal == -1) return defaultTexture;
  GameState* game = GameState::Instance();
  PlayerStats* logic = game ? game->mStatsLogic.Get() : nullptr;
  const ItemUnlock* item = logic ? logic->GetItemUnlock(static_cast<ItemID>(decal)) : nullptr;
  if (!item || item->mItemTexture.empty()) return nullptr;
  return engine::RenderAssets::LoadTexture(item->mItemTexture);
}

void Player::CleanupRound() {
  // Frees the camera from the craft and from the death swing before a new run. StartRound calls it
  // after stopping the camera routines, so none of them still moves the camera.
  if (!GameState::IsVRMode()) ResetFOV();
  GameState* game = GameState::Instance();
  if (mCameraRoot && game)
    if (engine::Transform* rig = game->primaryCameraRoot.Get()) rig->SetParent(nullptr, true);
  DiscardDeathScreenshot();
  if (engine::SceneObject* pivot = deathCameraPivot.Get()) {
    // The camera rig may still ride on the death swing; it must not go with it.
    engine::Transform* rig = mCamera.Get();
    if (rig && rig->parent() == &pivot->transform()) rig->SetParent(nullptr, true);
    engine::Destroy(pivot);
  }
}

// ---------------------------------------------------------------------------------------------------------
// What other parts of a run bring

void Player::NotifyEnteringPortal(Player* player) {
  if (!player) return;
  CountStat(PlayerStatType::UserPortalsUsed, 1);
  // The craft stands still and out of sight while the portal's fade covers the way to the other world.
  player->mDesiredVelocity = Vector3::zero();
  player->SetVisible(false);
  // With racing off, DoPhysics no longer steers or accelerates, so the forward speed set to zero
  // above stays zero.
  player->bRacing = false;
  player->enteringPortal = true;
}
bool Player::SetHighscoreIfNecessary(Player*, int64_t score) {
  GameState* game = GameState::Instance();
  std::shared_ptr<WorldInfo> world = game ? game->currentMasterWorldInfo : nullptr;
  if (!world || !world->hasLeaderboards) return false;
  std::string allTimeKey, dailyKey;
  if (!GameState::GetSaveKeysForLevel(world, allTimeKey, dailyKey)) return false;

  // Read before the new value is stored, as the result depends on it. Equalling the best is not a
  // new best, and a lower score leaves the stored one as it is.
  const int64_t best = SaveGame::GetLong(allTimeKey, 0);
  const bool isNewBest = score > best;
  SaveGame::SetLong(allTimeKey, std::max(score, best));
  // A daily best of another day is no best today: the new day starts from this run.
  const int64_t dailyBest = SaveGame::DailyHighscoreIsDirty() ? 0 : SaveGame::GetLong(dailyKey, 0);
  SaveGame::SetLong(dailyKey, std::max(score, dailyBest));
  // The platform's statistic is 32 bits wide; a bigger score reaches it as the largest it can hold.
  const auto reported = static_cast<int32_t>(std::min<int64_t>(score, std::numeric_limits<int32_t>::max()));
  Platform::SetStat(PlayerStats::POINTS_RUN, reported, true);
  // Has to stay after the daily test above, which needs to judge the date of the earlier run.
  SaveGame::RecordDateInfo();
  return isNewBest;
}

void Player::OverrideStage(int32_t stage) {
  GameState* game = GameState::Instance();
  if (WorldSpawnManager* manager = game ? game->spawnManager() : nullptr) manager->OverrideStage(stage);
}
