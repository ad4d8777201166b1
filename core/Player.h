// The player's craft: the component on the craft's scene object, copied from one of the controller's ship
// templates (GameState::mPlayerPrefab). It flies the craft once a frame (forward speed under the stage's cap,
// hover over whatever lies below, gravity, steering, strafing, barrel rolls, banking, jumps, the stall test),
// sets the craft up for a world and for each run, and drives the camera rig (its two modes, the intro slide,
// field-of-view changes).
//
//   player->InitGameMode(worldDef->playerDef);              // once per craft, by the spawn manager
//   player->StartRound(game->roundStats, worldDef->playerDef);  // every run
//   player->LerpCameraFov(Player::mCameraDefaultFOV + 10, 0.4f);
//
// What a run's other parts do to the craft (points, pickups, death, the shield, messages, the music, trails
// and effects) goes through the stand-ins at the end of this header until those parts exist.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CurrentGameState.h"
#include "core/CurrentRoundStats.h"
#include "core/GameOptions.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "progression/ItemID.h"
#include "progression/PlayerStatType.h"
#include "world/PlayerDefinition.h"

namespace engine {
class AudioClip;
class AudioSource;
class Camera;
class CharacterController;
struct ControllerColliderHit;
class Projector;
class Renderer;
class Material;
class MeshRenderer;
class SceneObject;
class Texture;
class Texture2D;
class Transform;
}  // namespace engine
class SpawnObjectScriptBase;
class PlayerCurrentStats;
class PlayerStats;
class MusicGenerator;
class VantorScreen_GameHud;

class Player : public engine::Component {
  // ENGINE_COMPONENT, with the copy made in Player.cpp: the references' types need only be declared here.
public:
  static constexpr const char* kTypeName = "Player";
  const char* TypeName() const override { return kTypeName; }
  engine::Component* CloneComponent() const override;
  Player();
  Player(const Player& other);
  ~Player() override;

  // One step of the power meter: how full the meter shows and how fast the craft may go.
  struct PowerMeterLevel {
    float mMeterScale = 1;
    float mSpeedScale = 1;
    void Reflect(engine::FieldVisitor& v);
  };
  struct LerpParms {
    float endVal = 0;
    float lerpTime = 0;
  };

  // --- Statics ---------------------------------------------------------------------------------------------
  // The main camera's field of view at start-up, which the craft's camera goes back to.
  static inline float mCameraDefaultFOV = 60;
  static inline int32_t TRI_COMBO_COUNT_MAX = 5;
  // The craft's own layer; it collides with the buildings except while it dies.
  static constexpr int LAYER_PLAYER = 11;
  // Back to a fresh program (tests run many programs in one process).
  static void ResetProcessState();

  // --- Flight tuning (the craft's template sets these) -----------------------------------------------------
  float accel = 0;
  float desiredFloatHeight = 0;
  bool isInAir = false;
  float absoluteMaxSpeed = 0;
  float maxSpeed = 0;
  float maxSpeedTarget = 0;
  float mPointsPerDistance = 0;
  float switchBackAccelIncrease = 1;
  engine::Ref<engine::Transform> mShipPivot;
  engine::Ref<engine::AudioSource> engineAudioSource;
  engine::Ref<engine::Transform> myT;
  engine::Ref<engine::Transform> mCamera;
  engine::Ref<VantorScreen_GameHud> hudObj;
  std::shared_ptr<PlayerDefinition> playerDef;
  float stuckFactor = 0;
  bool inShieldSequence = false;
  bool inWarpSequence = false;
  float mPowerupBoostTime = 0;
  float mPowerupBoostMaxSpeedScale = 1;
  float mPowerupBoostAccelScale = 1;
  float mPowerupBoostTimeLeft = 0;
  float mPowerupJumpImpulse = 100;
  float mTurningJetsMod = 1.25f;
  bool bNoDeath = false;
  std::string gameEventTest;
  std::shared_ptr<CurrentRoundStats> roundStats;
  std::shared_ptr<engine::AudioClip> Sound_Jumped;
  engine::Ref<engine::CharacterController> character;
  engine::Vector3 mDesiredVelocity;
  std::vector<PowerMeterLevel> mPowerMeterLevels;
  int32_t mCurrentPowerMeterLevel = 0;
  float mCurrentPowerLevelScale = 1;
  float mCurrentLightLevel = 1;
  float mReducedPowerTime = 0;
  bool bPendingAction = false;
  bool bRacing = false;
  bool bDead = false;
  bool enteringPortal = false;
  float actionDebounce = 0;
  bool bDoingIntro = false;
  bool activatedHud = false;
  float mGryoWheel = 0;
  float mTurnAccel = 0;
  engine::Ref<SpawnObjectScriptBase> scriptComponent;
  float reboundForce = 50;
  float reboundDamping = 0.5f;
  float overrideSteeringAxis = 0;
  bool doingBarrelRoll = false;
  float barrelRollPct = 0;
  float barrelRollDirection = 1;
  float lastFrameRoll = 0;
  bool sunWentDownThisRound = false;
  std::string deathMethodStr;

  // --- Solar power (the template sets the meter) -----------------------------------------------------------
  // The power meter on the HUD ship: its material's main texture scrolls with the power level.
  engine::Ref<engine::MeshRenderer> mMeterMesh;
  // Played with each blink of an empty meter; without it an empty meter neither blinks nor says so.
  std::shared_ptr<engine::AudioClip> mMeterSound;
  // The empty meter's colour, switched by the blink.
  engine::Color meterBlinkColor{1, 0, 0, 1};

  // --- Set-up and camera (the template sets the references) ------------------------------------------------
  engine::Ref<engine::MeshRenderer> mShipMesh;
  engine::Ref<engine::MeshRenderer> mGlowMesh;
  engine::Ref<engine::SceneObject> mTurnJets;
  std::shared_ptr<engine::Material> shipGlowMaterial;
  engine::Ref<engine::Transform> mCameraRoot;
  float scaleHeightOffset = 0;
  std::string shipName;
  engine::Ref<engine::MeshRenderer> mJumpPowerupMesh;
  engine::Ref<engine::MeshRenderer> mShieldPowerupMesh;
  engine::Vector3 mCameraStartPos;
  engine::Quaternion mCameraStartRot;
  engine::Ref<engine::AudioSource> mCoinAudioSource;
  engine::Ref<engine::Projector> leftProjector;
  engine::Ref<engine::Projector> rightProjector;
  std::shared_ptr<engine::Material> leftDecalMat;
  std::shared_ptr<engine::Material> rightDecalMat;
  std::shared_ptr<engine::Texture2D> defaultTexture;

  // --- Flight ----------------------------------------------------------------------------------------------
  void DoPhysics();
  void UpdatePlayerDesiredVelocity();
  float GetMobileSteeringInput() const;
  void DoJump();
  void SetPaused(bool paused);
  void FellOutOfWorld();
  void OverrideSteering(float steering) { overrideSteeringAxis = steering; }
  void UpdateTimeFactor(float scalar);
  int32_t Stage() const;
  float CurrentMaxSpeed() const;
  float CurrentStageSpeed() const;
  float CurrentMaxSpeed_Boosted() const { return CurrentStageSpeed() * mPowerupBoostMaxSpeedScale; }
  float MaxSpeedDefault() const { return playerDef ? playerDef->maxSpeed : 0; }
  float MinSpeed() const { return 0.1f * MaxSpeedDefault(); }
  double LastFrameDist() const { return roundStats ? roundStats->lastFrameDistance : 0; }
  engine::Vector3 MeasuredVelocity() const;
  bool IsInAir() const { return isInAir; }
  bool InShieldOrPortalEvent() const { return enteringPortal || inShieldSequence || inWarpSequence; }
  static float LinearLerp(float start, float target, float speed);
  static float clamp180(float angle);
  static std::string GetIOSTouchModeLabel(IOSTouchMode forMode);

  // --- Set-up and camera -----------------------------------------------------------------------------------
  void InitGameMode(std::shared_ptr<PlayerDefinition> def);
  void StartRound(std::shared_ptr<CurrentRoundStats> stats, std::shared_ptr<PlayerDefinition> def);
  void SetupPlayerScale(float scale);
  engine::Transform* InitializeCameraRoot(engine::Vector3 localPosition, engine::Quaternion localRotation);
  static engine::Quaternion GetCameraRotation(const PlayerDefinition& def);
  void SetCameraMode(CameraMode mode);
  void ToggleCameraMode();
  void LerpCameraFov(float endValue, float time);
  void ResetFOV();
  void SetVisible(bool visible);
  std::shared_ptr<engine::Texture> GetTextureFromInt(int32_t decal) const;
  void CleanupRound();

  // --- Collisions, death and the end of a run (PlayerCrash.cpp) --------------------------------------------
  // A building touched while the craft moves: a glance bends and slows it, a head-on crash kills it (or
  // spends a shield).
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
  // Kills the craft once; the method names what killed it (empty: nothing in particular).
  void Die(const std::string& deathMethod = "");
  // The end-of-run screen's text for a death by that method.
  static std::string DeathMessage(const std::string& deathMethod);
  // A game-over event: ends the run at once with the message.
  void ForceGameOver(const std::string& message);
  // The game state's end of a run: the run's time, its tris, the analytics and the death camera.
  static void EndRound(Player* player);
  static void NotifyEnteringPortal(Player* player);
  const std::string& DeathMethod() const { return deathMethodStr; }
  int32_t LatestRoundTime() const { return latestRoundTime; }
  bool Dead() const { return bDead; }
  bool ReadyToRestart() const { return bReadyToRestart; }
  // The screen at the moment of a death, kept until written or discarded.
  void CaptureDeathScreenshot();
  void WriteDeathScreenshot();
  void DiscardDeathScreenshot();
  // The main camera: the one the controller names, else the scene's.
  static engine::Camera* MainCamera();

  engine::Ref<engine::SceneObject> mParticlePrefab;
  engine::Ref<engine::SceneObject> mDeathFXTemplate;
  engine::Ref<engine::SceneObject> spawnedDeathFX;
  engine::Ref<engine::SceneObject> mDeathEmberFXTemplate;
  std::shared_ptr<engine::AudioClip> Sound_ScrapeBuilding;
  std::shared_ptr<engine::AudioClip> Sound_Crashed;
  bool bReadyToRestart = false;
  float mLastGlanceTime = 0;
  int32_t latestRoundTime = 0;
  std::shared_ptr<engine::Texture2D> deathScreenshot;
  // The swing of the death camera; removed when the next run starts.
  engine::Ref<engine::SceneObject> deathCameraPivot;
  // The end-of-run steps have run for this run: a second road to the end finds them done.
  bool roundEndDone = false;

  // --- Shield, region warp and pain (PlayerSequences.cpp) ---------------------------------------------------
  std::shared_ptr<engine::AudioClip> Sound_UseShield;
  engine::Ref<engine::SceneObject> mShieldPortalPrefab;
  engine::Ref<engine::SceneObject> mWarpPortalPrefab;
  // The shield's search for a free spot gives up after this many heights and keeps the craft where it is.
  static constexpr int kShieldSpotTries = 16;
  // The free spot above `from` the shield lifts the craft to, looking along forward.
  static engine::Vector3 FindShieldSpot(engine::Vector3 from, engine::Vector3 forward);
  // Start the sequences as routines on the craft.
  void DoShieldSequence();
  void DoWarpSequence();
  void DoPainEffect();

  // The end of a run records the world's all-time and daily bests. True for a new all-time best. Nothing is
  // saved here.
  static bool SetHighscoreIfNecessary(Player* player, int64_t score);

  // --- Score, pickups, multiplier and regions (PlayerScore.cpp) --------------------------------------------
  // Pickup kinds, in the values of Powerup::PowerupType.
  static constexpr int32_t kBoost = 0, kJump = 1, kTri = 2, kPain = 3, kRegionWarp = 4, kShield = 5;
  // 1 to 6 from the unlocked items; the static form takes a craft that may be missing, because the controller
  // calls it before any craft exists.
  static int32_t GetStartMultiplier(Player* player);
  int32_t GetStartMultiplier() const { return GetStartMultiplier(const_cast<Player*>(this)); }
  // A pickup the craft touched (type: a Powerup::PowerupType), with the pickup's own sound or none.
  void NotifyTouchedPowerup(int32_t type, std::shared_ptr<engine::AudioClip> touchSound = nullptr);
  bool CanGrabPowerup(int32_t type) const;
  // Points times the multiplier; whole points move into the score.
  void AddPoints(float points);
  // Bonus points, multiplied and shown floating on the HUD.
  void GiveExtraPoints(int32_t points);
  void LevelUpMultiplier();
  // Multiplier - 5, not below the start multiplier; flashHud says so on the HUD.
  void ResetMultiplier(bool flashHud);
  // After a building contact: the multiplier drops a tenth of a second later unless a shield fired.
  engine::Routine DetermineHitMultiplier();
  // The spawn manager's region advance: the craft enters region stage (0 for the first).
  void AdvanceToStage(int32_t stage);
  void PerfectRegionBonus();
  void UpdateDistanceTraveled();
  void NotifyHitCloud();
  // The magnet's flash on the craft as it takes a pickup.
  void TriggerMagnetEffect();
  void EndBooster();
  void DisableJumpPowerup(bool visualsOnly);
  void DisableShieldPowerup(bool visualsOnly);
  // How many jump or shield pickups the HUD shows room for.
  int32_t MaxJumps() const;
  int32_t MaxShields() const;
  void EnableBoosterJets(bool enabled);

  // The player's unlocks and slotted abilities, and adding to a statistic, on the game's progress record
  // (false and nothing without a game).
  static bool ItemUnlocked(ItemID id);
  static bool AbilityActive(ItemID id);
  static void CountStat(PlayerStatType type, int32_t amount);
  PlayerStats* StatsLogic() const;
  PlayerCurrentStats* Stats() const;
  int32_t NumJumpPowerups() const { return roundStats ? roundStats->numJumpPowerups : 0; }
  void SetNumJumpPowerups(int32_t n) { if (roundStats) roundStats->numJumpPowerups = n; }
  int32_t NumShieldPowerups() const { return roundStats ? roundStats->numShieldPowerups : 0; }
  void SetNumShieldPowerups(int32_t n) { if (roundStats) roundStats->numShieldPowerups = n; }
  double Distance() const { return roundStats ? roundStats->distance : 0; }
  int64_t Score() const { return roundStats ? roundStats->score : 0; }
  int32_t TriComboCount() const { return roundStats ? roundStats->triComboCount : 0; }
  int32_t Multiplier() const { return roundStats ? roundStats->multiplier : 0; }
  int32_t CurrentRegionTrisCollected() const { return roundStats ? roundStats->trisCollectedThisRegion : 0; }
  int32_t LastRoundCoinsCollected() const { return roundStats ? roundStats->trisCollected : 0; }
  int32_t LastRoundMaxMultiplier() const { return roundStats ? roundStats->currentRoundMaxMultiplier : 0; }
  int32_t ExtraPoints() const { return roundStats ? roundStats->extraPoints : 0; }
  ::MusicGenerator* MusicGenerator() const;

  std::shared_ptr<engine::AudioClip> mTriLevelupSound;
  std::shared_ptr<engine::AudioClip> mPowerupGrabSound1;
  std::shared_ptr<engine::AudioClip> mPowerupGrabSound2;
  // Which grab sound was played last; process-wide, so the sounds alternate from the program's start.
  static inline int32_t mPowerupGrabSoundIdx = 0;
  engine::Ref<engine::SceneObject> mMagnetFXPrefab;
  std::vector<engine::Ref<engine::MeshRenderer>> mBoosterJets;

  // --- Messages, HUD counters and sky text (PlayerMessages.cpp) ---------------------------------------------
  // The HUD's message line: the text (empty: clear) for that many seconds (<= 0: until replaced), at a
  // priority (a lower one than the message in force is refused), blinking or not. The craft may be missing.
  static void SetPlayerMessage(Player* player, const std::string& text, float seconds, int32_t priority, bool blink);
  // A text in the sky (at position, or where the craft is visibilityDuration seconds ahead), faded in from the
  // fog to visibilityFraction of its template's colour and removed once the craft passes it; the text's
  // object, or none without a template.
  engine::SceneObject* AddSkyMessage(const std::string& text, float visibilityDuration, float rotation,
                                     float visibilityFraction, std::optional<engine::Vector3> position = {},
                                     engine::SceneObject* textTemplate = nullptr);
  // The region's number in the sky, shown until shortly after the region begins (timeToStage seconds away).
  void BeginStageMessage(float timeToStage);
  void UpdateHUD_Jumps();
  void UpdateHUD_Shields();
  void UpdateMultiplierHud();
  void UpdateScoreLabel();
  // The HUD at a run's start; the craft may be missing.
  static void ResetHud(Player* player);

  engine::Ref<engine::SceneObject> SkyMessageTemplate;
  int32_t mPlayerMsgIndex = 0;
  // The HUD message as last recorded; none (nullopt) once expired.
  std::optional<std::string> sPlayerMessage;
  int32_t nPlayerMessagePriority = -1;
  // What the message line was last given (the blink repeats it).
  std::string shownPlayerMessage;
  // The pitch the last pickup's own sound played at.
  float lastTouchPitch = 1;
  // Whole numbers as the HUD shows them: 1,234,567.
  static std::string GroupedNumber(int64_t n);

  // --- Solar power -----------------------------------------------------------------------------------------
  // The light level the sun wrote, turned into the power level and the meter's step; called every frame of
  // a run with the frame's time step, and with 0 at the run's start (which fills the meter at once).
  void UpdatePowerMeter(float dt);
  // Seconds for a full meter to drain: 1, 3 with either battery ability, 5 with both.
  float ShadowPowerDepleteTime() const;
  bool SolarEnergyDepleted() const { return mCurrentPowerLevelScale <= 0.01f; }
  // The end of a run by sunset: the sun is down and the craft too slow.
  void NotifySunWentDown();
  engine::Routine BlinkMeter();
  // The steps every end of a run shares.
  void EndRoundCommon(const std::string& deathMessage);

  // Hints, trails and flight effects, the horizon: each one's own part of the game brings it.
  void OverrideStage(int32_t stage);
  // Builds the craft's trails from entry trailIndex of the controller's trail templates.
  void SetupTrails(int32_t trailIndex);
  void TryHint(const char* hint);
  void UpdateGroundBlur();
  void UpdateTrailTwist(float rollSpeed);
  void UpdateWingtipFX(bool fx0On, bool fx1On);
  void InitWingtipFX();
  void UpdateHorizonAndGround();

  // The wing-tip effects as last asked for (effect 0 on a right bank past 40.5 degrees, effect 1 on a left one), so tests and the effects' part can read
  // them.
  bool wingTipStates[2] = {false, false};

  // --- Component -------------------------------------------------------------------------------------------
  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

private:
  // False when the craft's object went away during the call just made: the frame step must stop at once.
  bool StillHere(const engine::Ref<Player>& self) const { return self.Get() == this; }
  void DebugKeys(const engine::Ref<Player>& self);
  engine::Routine DoIntroSequence();
  engine::Routine DoCameraSlideToPlayer(float slideTime);
  engine::Routine LerpCameraFOVInternal(LerpParms parms);
  engine::Routine SetPlayerMessageForTime(std::string text, float seconds, bool blink, int32_t index);
  engine::Routine DoBlinkPlayerMessage();
  void DeactivateHudMessage();
  engine::Routine LerpTextObjectColor(engine::Ref<engine::Renderer> renderer, engine::Color from, engine::Color to,
                                      float time);
  engine::Routine CleanupObjectWhenPlayerPasses(engine::Ref<engine::SceneObject> obj);
  void ReflectCrashAndSequences(engine::FieldVisitor& v);
  engine::Routine DeathSequence(std::string message);
  engine::Routine DoDeathSequence();
  engine::Routine DoGameOverCameraSequence();
  engine::Routine DoShieldEvent();
  engine::Routine DoRegionWarp();
  engine::Routine DoPainEffectRoutine();
  // Ends a shield or warp sequence that its run outlived: flags down, collisions back.
  void AbandonSequences();
};
