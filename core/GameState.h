// The game controller: one component in the game's first scene, under the persistent root, reached by every
// part of the game through GameState::Instance(). It brings the game up (the load sequence, GameStateLoad.cpp),
// holds the game state and tells the shell, the music and the screen manager of every change, and runs the
// run lifecycle (GameState.cpp): start, end, quick restart, the way back to the launch screen, pause and edit
// mode. It also holds the current world, the sun, the spawn manager, the progress record, the options and
// the current run's record.
//
//   GameState* game = GameState::Instance();       // null in a scene without one (the UI alone)
//   game->StartRound(false);                       // world entry starts a run in the loaded worldDef
//   game->NotifyPlayerDied();                      // the craft's end of a run
//   game->NotifyPlayerRestart();                   // the end-of-run screen's play-again button
//   game->GotoLaunchScreen(true, true);
//
// What it drives but is not built yet goes through the stand-ins in GameSeams.h.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CurrentGameState.h"
#include "core/CurrentRoundStats.h"
#include "core/GameOptions.h"
#include "core/GameSeams.h"
#include "core/Player.h"
#include "core/SunPivot.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Component.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "world/WorldInfo.h"
#include "progression/CurrentServerInfo.h"
#include "progression/FloatingScoreData.h"
#include "progression/PlayerCurrentStats.h"
#include "progression/PlayerStats.h"
#include "world/GameEventAssetLibrary.h"
#include "world/LocalWorldData.h"
#include "world/ModWorldData.h"
#include "world/SavedWorldState.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"

namespace engine {
class TextMesh;
class Transform;
class AudioClip;
}  // namespace engine
class VantorManager;
class VelkoraHUD;
class PurchasableItemLibrary;

// Launch parameters of a world entry: a test run from the editor or a portal trip.
class GameEnvironmentOverride {
public:
  int32_t startStageIndex = -1;
  int32_t patternIndex = -1;
  std::optional<std::string> fileName;
  std::optional<std::string> filePath;
  int32_t returnToEditModeEditorState = 0;
};

class GameState : public engine::Component {
  ENGINE_COMPONENT(GameState)
  GameState();
  GameState(const GameState&) = default;
  ~GameState() override;

  // --- Constants ------------------------------------------------------------------------------------------
  static constexpr int LAYER_BUILDINGS = 10;
  static constexpr int LAYER_GROUND = 12;
  static constexpr int LAYER_CLOUDS = 14;
  static constexpr int LAYER_GUISHIP = 17;
  static constexpr int LAYER_NO_COLLISION = 18;
  // The game's version text; logged at start, the default of the save key "gameversionstring".
  static constexpr const char* VersionString = "1.06";
  // Folder of the built-in worlds; a world whose folder contains it is built in.
  static constexpr const char* BUILTIN_WORLD_DIR = WorldInfo::BUILTIN_WORLD_DIR;
  // Looked for in a world folder by the editor's preview writer.
  static constexpr const char* STEAM_CLOUD_DIR = "STEAMCLOUD";
  // Milliseconds in a server day.
  static constexpr int64_t MsPerDay = 86400000;
  // The splash stays up at least this long after the load sequence began (real seconds).
  static constexpr float kMinimumLogoSeconds = 4.0f;

  // --- Process-wide state -----------------------------------------------------------------------------------
  // The day number behind the day seed: -1 until a day is known.
  static inline int64_t DateCode = -1;
  static inline std::string USER_DEFAULT_WORLD_DIR;
  static inline std::string CACHED_WORLD_DIR;
  static inline std::string USER_WORLD_DIR;
  // Set once the load sequence has finished.
  static inline bool loadSequenceDone = false;
  static inline bool isVRModeOn = false;

  // The controller: the instance that started first, else the first one in the scene. Null without one.
  static GameState* Instance();
  static bool IsVRMode() { return isVRModeOn; }
  static std::string ENDGAME_SCREENSHOT_PATH();
  static std::string LEVELUP_SCREENSHOT_PATH();
  static const char* GetSkuCode() { return "android"; }
  // Back to a fresh program (tests run many programs in one process).
  static void ResetProcessState();

  // --- Scene set-up ---------------------------------------------------------------------------------------
  // The game's scene turns this on; a test scene that needs only the controller's fields leaves it off, so
  // that nothing is brought up behind its back.
  bool runLoadSequence = false;
  engine::Ref<engine::Transform> mPlayerStartPoint;
  engine::Ref<PlayerStats> mStatsLogic;
  // Sun pivot angles about its forward axis: the start of the sun's course, and where the sun has set.
  float mMinSunAngle = 0;
  float mMaxSunAngle = 90;
  std::shared_ptr<engine::AudioClip> mAudio_GameOver;
  // -1: the day decides the field's seed; 0 or more: this seed, every day.
  int32_t FixedSeed = -1;
  // Templates (inactive objects of the scene, copied as needed).
  engine::Ref<engine::SceneObject> mSpawnManagerPrefab;
  engine::Ref<engine::SceneObject> groundPrefab;
  engine::Ref<engine::SceneObject> SunPivotPrefab;
  engine::Ref<engine::SceneObject> spawnErrorPrefab;
  std::vector<engine::Ref<engine::SceneObject>> mPlayerPrefab;
  std::vector<engine::Ref<engine::SceneObject>> mTrailPrefabs;
  engine::Ref<engine::SceneObject> objectPreviewPrefab;
  engine::Ref<engine::SceneObject> editorPrefab;
  engine::Ref<engine::SceneObject> mMusicGeneratorPrefab;
  engine::Ref<engine::SceneObject> mHudTemplate;
  engine::Ref<engine::SceneObject> floatingTextPrefab;
  // The game's assets by the ids world files use (data/scenes/AssetLibrary.json).
  engine::Ref<GameEventAssetLibrary> mAssetLibrary;
  // Scene objects.
  engine::Ref<engine::SceneObject> mHorizonRoot, mHorizon, mGroundObject;
  engine::Ref<engine::SceneObject> primaryCamera;
  engine::Ref<engine::Transform> primaryCameraRoot;
  engine::Ref<engine::Transform> cameraStartTransform;
  engine::Ref<engine::SceneObject> VRUICamera, vrRearViewBlock;
  engine::Ref<engine::SceneObject> OculusLeftCam;
  engine::Ref<engine::TextMesh> introTitleText;

  // --- State ----------------------------------------------------------------------------------------------
  CurrentGameState mCurrentState = GS_LaunchScreen;
  std::shared_ptr<CurrentRoundStats> roundStats;
  CameraMode currentCameraMode = CameraMode::Default;
  IOSTouchMode currentIOSTouchMode = IOSTouchMode::TouchArea;
  std::shared_ptr<PlayerCurrentStats> mStats;
  bool bPlayingApocalypseMode = false;
  bool waitingForServerInfo = false;
  // The low-frame-rate offer has been made in this program run.
  bool mFPSAsk = false;
  engine::Ref<Player> mPlayer;
  engine::Ref<SunPivot> mSunPivot;
  engine::Ref<WorldSpawnManager> mSpawnManager;
  engine::Ref<seam::MusicGenerator> mMusicGenerator;
  engine::Ref<seam::WorldEditor> editor;
  engine::Ref<engine::SceneObject> VantorCam;
  engine::Ref<VantorManager> guiManager;
  engine::Ref<engine::SceneObject> persistentObjectRoot;
  engine::Ref<engine::SceneObject> introBuilding;
  int32_t mRoundsPlayedThisSession = 0;
  int64_t todaysWorldTimeLeftMS = -1;
  float timeLeftFetchedTime = 0;
  // Game time of the last look at the day's time left (CheckDailyServerInfoUpdate).
  float lastServerInfoCheckTime = 0;
  std::map<std::string, std::shared_ptr<WorldDefinition>> preloadedWorldDefs;
  std::shared_ptr<WorldDefinition> worldDef;
  std::optional<std::string> loadedWorldSceneName;
  GameOptions mOptions;
  bool bNewVersionAvailable = false;
  bool bFinishedVersionCheck = false;
  engine::Vector3 mCameraStartPos;
  engine::Quaternion mCameraStartRot;
  float shadowDistanceDefault = 0;
  // The built-in worlds in catalogue order, and the portal worlds; shared with the menus.
  std::vector<std::shared_ptr<LocalWorldData>> mAllGameTypes;
  std::vector<std::shared_ptr<LocalWorldData>> mLocalPortalWorlds;
  std::shared_ptr<GameEnvironmentOverride> gameOverrideParms;
  // Variables of the current run, emptied at every run start.
  std::map<std::string, std::any> gameVars;
  std::shared_ptr<WorldInfo> currentMasterWorldInfo;
  std::shared_ptr<ModWorldData> portalWorldData;
  std::shared_ptr<SavedWorldState> portalSaveWorldState;
  std::shared_ptr<CurrentServerInfo> serverInfo;
  // The store catalogue, read at start-up (data/Store/Items.json).
  std::shared_ptr<const PurchasableItemLibrary> mItemLibrary;
  bool inPortalWorld = false;
  bool returningFromPortalWorld = false;
  bool bPaused = false;
  bool gotLeaderboardScores = false;
  int32_t levelupCheatProgress = 0;
  std::array<engine::KeyCode, 4> levelUpCheat{engine::KeyCode::Q, engine::KeyCode::Z, engine::KeyCode::K,
                                              engine::KeyCode::J};

  // --- Access ---------------------------------------------------------------------------------------------
  SunPivot* sunPivot() const { return mSunPivot.Get(); }
  void SetSunPivot(SunPivot* s) { mSunPivot = s; }
  WorldSpawnManager* spawnManager() const { return mSpawnManager.Get(); }
  void SetSpawnManager(WorldSpawnManager* m) { mSpawnManager = m; }
  const std::shared_ptr<GameEnvironmentOverride>& overrideParms() const { return gameOverrideParms; }
  void SetOverrideParms(std::shared_ptr<GameEnvironmentOverride> p) { gameOverrideParms = std::move(p); }
  int32_t RoundsPlayedThisSession() const { return mRoundsPlayedThisSession; }
  void SetRoundsPlayedThisSession(int32_t n) { mRoundsPlayedThisSession = n; }
  float ShadowDistanceDefault() const { return shadowDistanceDefault; }
  bool Paused() const { return bPaused; }
  CurrentGameState CurrentState() const { return mCurrentState; }
  // (sun angle about its forward axis - mMinSunAngle) / (mMaxSunAngle - mMinSunAngle), unclamped; 0 without a sun.
  float GetRotationPct() const;
  // The run's variables: none for a name never set in this run.
  const std::any* GetGameVar(const std::string& name) const;
  void SetGameVar(const std::string& name, std::any value);
  std::shared_ptr<LocalWorldData> FindGameModeByFilename(const std::string& filename) const;
  // The world whose runs are played (the master world, also from inside a portal world) is built in.
  bool IsBuiltInMode() const { return currentMasterWorldInfo && currentMasterWorldInfo->IsBuiltInWorld(); }
  void GetCameraStartCoords(engine::Vector3& position, engine::Quaternion& rotation) const;
  // The day's seed for the field (FixedSeed when set, else the day number).
  int32_t GetDateSeed() const;
  // Milliseconds left in the server day; -1 while none has arrived.
  int64_t GetWorldTimeLeftMS() const;

  // --- Run lifecycle --------------------------------------------------------------------------------------
  void StartRound(bool isRoundRestart);
  void GotoModeStart() { StartRound(false); }
  void NotifyPlayerDied();
  void NotifyPlayerRestart();
  void OnClickOKLowQuality();
  void GotoLaunchScreen(bool doTransitionFlash, bool forceRootScreen);
  engine::Routine GotoLaunchScreen_Async(bool doTransitionFlash, bool forceRootScreen);
  void ExitWorldCleanup();
  void NotifyReturnedToMainMenu() {}
  void BetweenRoundRelayCheck() {}

  // --- World entry and portal trips (GameStateWorldEntry.cpp) ---------------------------------------------
  // The success and failure callbacks of a world entry.
  using OnFinishLoading = std::function<void()>;
  // Loads the world behind a loading dialog and starts a run in it; returns at once. onSuccess is called
  // once the run has started, onFailed when no world definition could be had (nothing else changes). A
  // request made while another world is loading is refused with a warning.
  void EnterGameMode(std::shared_ptr<WorldInfo> worldInfo, std::shared_ptr<GameEnvironmentOverride> overrideParms,
                     OnFinishLoading onSuccess, OnFinishLoading onFailed);
  // A world is being loaded by EnterGameMode (cleared before either callback runs).
  bool LoadingWorld() const { return mLoadingWorld; }
  bool IsApocalypseMode() const { return bPlayingApocalypseMode; }
  // The craft touched a portal: the run continues in the day's portal world.
  void EnterPortalWorld();
  engine::Routine DoPortalWorldSequence();
  // The spawn manager asks at every region boundary; false inside a portal world, whose first cleared
  // region starts the trip back.
  bool RegionClearedShouldContinue();
  void PortalWorldSucceeded();
  // The platform's portal world could not be had: the day's local portal world instead.
  void PortalWorldFailed(const std::string& failMessage);
  // Reads one optimised world's definition into preloadedWorldDefs; false (logged) when it cannot be read.
  bool PreLoadWorldDef(const std::string& fileName);

  // --- Pause, edit mode, VR -------------------------------------------------------------------------------
  void SetPaused(bool paused);
  void TogglePause() { SetPaused(!bPaused); }
  void SetSystemOverlayActive(bool active);
  void EndEditMode(bool gotoLaunchScreen);
  void NotifyPlayerEditMode();
  void SetVREnabled(bool on);
  void TryStartVR() {}
  void SetVRViewBlockEnabled(bool enabled);
  void ToggleIOSTouchControls();

  // --- Tri balance ----------------------------------------------------------------------------------------
  int32_t GetTriCount() const;
  void AddTris(int32_t value);
  void SpendTris(int32_t value);

  // --- Start-up (GameStateLoad.cpp) -----------------------------------------------------------------------
  engine::Routine DoLoadSequence();
  // save true: the volumes into the save store, then a save; false: the volumes from the store.
  void SerializeOptions(bool save);
  engine::Routine CheckForGameUpdate();
  // Asks the platform for the server day again once the day has run out (looked at most every 30 seconds of
  // game time, never while a request is waiting), so a session left running past midnight UTC gets the new
  // day. Runs every frame.
  void CheckDailyServerInfoUpdate();
  void OnServerInfoReceived(std::shared_ptr<CurrentServerInfo> info);
  void OnServerInfoFailed(const std::string& message);
  void SettingsLoaded() {}
  void SettingsSaved();
  void SetAnalyticsEnabled(bool) {}
  void OnUpdateUser() {}
  void InitParse() {}
  void ReadCommandlineArgs() {}
  // Called with the platform component the load sequence makes, before it is started (tests give it their
  // own game-services client).
  std::function<void(class GooglePlayPlatform&)> onPlatformCreated;
  // The save of the last run has been adopted (so the store now holds the player's own values).
  bool saveAdopted() const { return mSaveAdopted; }
  // The real time since start-up when the load sequence began, and how long it has taken (or took).
  float loadSequenceStartTime() const { return mLoadStartTime; }
  float loadSequenceElapsed() const { return mLoadElapsed; }

  // --- Local high scores (GameStateHighscores.cpp) ---------------------------------------------------------
  // The save keys of a built-in world's all-time and daily bests; false (both empty) for a world that has
  // none: no world, not built in, or not one of the three game modes.
  static bool GetSaveKeysForLevel(const std::shared_ptr<WorldInfo>& world, std::string& allTimeKey,
                                  std::string& dailyKey);
  // A run's score is submitted only in a world with leaderboards.
  bool ShouldSubmitHighscore() const;
  // Opens the game-services leaderboard display for the world, or says the player is not signed in.
  void ActivateLeaderboard(std::shared_ptr<WorldInfo> world);
  // Fills in each mode's local all-time best from its leaderboard (when it is 0, or always with force),
  // one mode after the other. Nothing is saved here.
  engine::Routine SyncLocalHighscoresWithLeaderboard(bool force);
  engine::Routine UpdateLocalKeysAndScoresFromLeaderboard(std::string worldFileName, bool force);
  // The scores to show along a run in the world being played: the player's bests and the friends' scores
  // of the day. OnComplete gets the list once the friends' download has answered.
  engine::Routine GetInWorldPlayerHighscores(std::function<void(std::vector<FloatingScoreData>)> OnComplete);

  // --- Debug (development builds) -------------------------------------------------------------------------
  void CheckCheatCodeInput();
  void LevelUpCheat();

  // --- Component ------------------------------------------------------------------------------------------
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

private:
  void SetGameState(CurrentGameState state);
  void RoundEnd();
  bool StartEditMode();
  engine::Routine CountRoundTimePlayed();
  engine::Routine ReturedToMenuCleanup(std::optional<std::string> sceneName);
  engine::Routine EnterGameModeDelayed(std::shared_ptr<WorldInfo> worldInfo,
                                       std::shared_ptr<GameEnvironmentOverride> overrideParms,
                                       OnFinishLoading onSuccess, OnFinishLoading onFailed);
  engine::Routine EnteredPortalWorld();
  engine::Routine ReturnFromPortalSequence();
  // A portal trip that cannot go on: back to the menus with a dialog that says why.
  void AbandonPortalTrip(const std::string& why);
  void SetPortalIndicatorVisible(bool visible);
  void DebugKeys();

  // Load-sequence steps.
  void InitDirectories();
  void InitPlatform();
  void InitLanguage();
  void InitGrowHeap();
  void InitAudioSettings();
  void InitWorldObjects();
  void InitBloom();
  void InitializeGameModeList();
  void PreLoadWorldDefs();
  void SpawnMusicGenerator();
  void RequestServerInfo();

  // The save of the last run has been adopted: from then on the store may be written back.
  bool mSaveAdopted = false;
  bool mLoadingWorld = false;
  // The file name of the preloaded definition the loaded world was completed from: completing a world
  // merges its patterns for play, so the dictionary gets a fresh copy when the world is left.
  std::optional<std::string> mPreloadedWorldInUse;
  float mLoadStartTime = 0;
  float mLoadElapsed = 0;
  static inline engine::Ref<GameState> m_Singleton;
};
