/*
 * Holds the game's top-level state and moves it between the launch screen, a run, game over and
 * the editor. SetGameState records a move and passes it to the HUD, the music and the screens.
 * StartRound sets up a run around the spawn manager and takes the craft from it, RoundEnd closes
 * the run, and ExitWorldCleanup takes the world down before another is entered or the menus
 * return. A portal trip continues the same run: the portal flags and the saved world state decide
 * whether the statistics are kept and where a restart leads. Long waits, such as counting the
 * seconds played, run as routines beside these calls.
 */
#include "core/GameState.h"

#include "core/GameRandom.h"
#include "core/VKAInput.h"
#include "core/VRControls.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "progression/Platform.h"
#include "progression/PurchaseInventorySave.h"
#include "progression/SaveGame.h"
#include "ui/DialogType.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"
#include "ui/VelkoraHUD.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"

ENGINE_REGISTER_COMPONENT(GameState)

using engine::Input;
using engine::KeyCode;
using engine::Log;
using engine::SceneObject;

namespace {

// The initialiser runs once while the library's statics are set up, so both handlers are known by
// name before a message can be sent. The stored bool only gives the initialiser something to fill.
const bool sMessages = [] {
  engine::Messages::Register<GameState>("SettingsLoaded", &GameState::SettingsLoaded);
  engine::Messages::Register<GameState>("SettingsSaved", &GameState::SettingsSaved);
  return true;
}();

// The neighbours the run lifecycle calls, in the order it calls them, for the call journal.
void Calls(std::string_view call) { CallJournal::Note(call); }

// Null when there is no screen manager, so callers test the result before using it.
VantorManager* Screens() { return VantorManager::InstanceOrNull(); }

// The run's statistics go to the progression logic (a scene without one has already been told so by the
// load sequence, and counts nothing).
void CountStat(GameState& game, PlayerStatType type, int32_t amount) {
  // Noted before the logic is looked up, so the journal shows the call even when nothing is there
  // to count it.
  CallJournal::Note(std::string("PlayerStats.UpdateStat ") + PlayerStatTypeName(type));
  if (PlayerStats* logic = game.mStatsLogic.Get()) logic->UpdateStat(game.mStats.get(), type, amount);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction and access

GameState::GameState() = default;

GameState::~GameState() = default;

// Finds the controller by searching the world and keeps it for later calls, so it works even
// before Awake has run. While no controller is found the search is repeated at each call; with no
// world at all the result is null.
GameState* GameState::Instance() {
  if (!m_Singleton) {
    engine::World* w = engine::World::TryGet();
    m_Singleton = w ? w->FindObjectOfType<GameState>() : nullptr;
  }
  return m_Singleton.Get();
}

std::string GameState::ENDGAME_SCREENSHOT_PATH() { return engine::Application::persistentDataPath() + "/endgame.png"; }
std::string GameState::LEVELUP_SCREENSHOT_PATH() { return engine::Application::persistentDataPath() + "/levelup.png"; }

// These values belong to the process and not to one controller, so they would outlive a destroyed
// GameState. Resetting them lets another game start in the same process without the last one's
// directories, date code or load and VR flags.
void GameState::ResetProcessState() {
  m_Singleton = nullptr;
  DateCode = -1;
  USER_DEFAULT_WORLD_DIR.clear();
  CACHED_WORLD_DIR.clear();
  USER_WORLD_DIR.clear();
  loadSequenceDone = false;
  isVRModeOn = false;
  seam::ResetProcessState();
  PurchaseInventorySave::ResetProcessState();
}

// The quoted names are what a visitor knows the fields by. Renaming a C++ member here is harmless
// to it, but changing a string makes it a different field to whatever reads or writes through the
// visitor.
void GameState::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "runLoadSequence", runLoadSequence);
  engine::Visit(v, "mPlayerStartPoint", mPlayerStartPoint);
  engine::Visit(v, "mStatsLogic", mStatsLogic);
  engine::Visit(v, "mMinSunAngle", mMinSunAngle);
  engine::Visit(v, "mMaxSunAngle", mMaxSunAngle);
  engine::Visit(v, "mAudio_GameOver", mAudio_GameOver);
  engine::Visit(v, "FixedSeed", FixedSeed);
  engine::Visit(v, "mSpawnManagerPrefab", mSpawnManagerPrefab);
  engine::Visit(v, "groundPrefab", groundPrefab);
  engine::Visit(v, "SunPivotPrefab", SunPivotPrefab);
  engine::Visit(v, "spawnErrorPrefab", spawnErrorPrefab);
  engine::Visit(v, "mPlayerPrefab", mPlayerPrefab);
  engine::Visit(v, "mTrailPrefabs", mTrailPrefabs);
  engine::Visit(v, "objectPreviewPrefab", objectPreviewPrefab);
  engine::Visit(v, "editorPrefab", editorPrefab);
  engine::Visit(v, "mMusicGeneratorPrefab", mMusicGeneratorPrefab);
  engine::Visit(v, "mHudTemplate", mHudTemplate);
  engine::Visit(v, "floatingTextPrefab", floatingTextPrefab);
  engine::Visit(v, "mAssetLibrary", mAssetLibrary);
  engine::Visit(v, "mHorizonRoot", mHorizonRoot);
  engine::Visit(v, "mHorizon", mHorizon);
  engine::Visit(v, "mGroundObject", mGroundObject);
  engine::Visit(v, "primaryCamera", primaryCamera);
  engine::Visit(v, "primaryCameraRoot", primaryCameraRoot);
  engine::Visit(v, "cameraStartTransform", cameraStartTransform);
  engine::Visit(v, "VRUICamera", VRUICamera);
  engine::Visit(v, "vrRearViewBlock", vrRearViewBlock);
  engine::Visit(v, "OculusLeftCam", OculusLeftCam);
  engine::Visit(v, "introTitleText", introTitleText);
}

// Maps the sun's local z angle so that mMinSunAngle gives 0 and mMaxSunAngle gives 1. With limits
// of 10 and 50, an angle of 20 gives (20 - 10) / 40 = 0.25. The result isn't clamped, so an angle
// outside the limits falls below 0 or above 1, and the two limits must differ. Without a sun it is
// 0.
float GameState::GetRotationPct() const {
  const SunPivot* sun = mSunPivot.Get();
  if (!sun) return 0;
  const float angle = sun->transform().localEulerAngles().z;
  return (angle - mMinSunAngle) / (mMaxSunAngle - mMinSunAngle);
}

// The pointer leads into gameVars itself. StartRound clears that map, so a caller must not keep
// the pointer from one round to the next. Null means the name was never set in this round.
const std::any* GameState::GetGameVar(const std::string& name) const {
  auto it = gameVars.find(name);
  return it == gameVars.end() ? nullptr : &it->second;
}

void GameState::SetGameVar(const std::string& name, std::any value) { gameVars[name] = std::move(value); }

// The first match in list order wins, so of two worlds with the same file name the later one can't
// be reached here. Empty entries are skipped.
std::shared_ptr<LocalWorldData> GameState::FindGameModeByFilename(const std::string& filename) const {
  for (const auto& w : mAllGameTypes)
    if (w && w->localFile.name == filename) return w;
  return nullptr;
}

void GameState::GetCameraStartCoords(engine::Vector3& position, engine::Quaternion& rotation) const {
  position = mCameraStartPos;
  rotation = mCameraStartRot;
}

int32_t GameState::GetDateSeed() const { return GameRandom::GetDateSeed(FixedSeed, DateCode); }

// Counts down from the time left at the last fetch, in whole seconds: 60000 ms fetched at 100 s
// and asked for at 103.7 s gives 60000 - 3 * 1000 = 57000. A negative stored value means there is
// nothing to count from and gives -1. The result itself also goes below zero once the time has run
// out.
int64_t GameState::GetWorldTimeLeftMS() const {
  if (todaysWorldTimeLeftMS < 0) return -1;
  const auto elapsedSeconds = static_cast<int64_t>(engine::Time::time() - timeLeftFetchedTime);
  return todaysWorldTimeLeftMS - elapsedSeconds * 1000;
}

// ---------------------------------------------------------------------------------------------------------
// Component

void GameState::Awake() {
  // The first controller to wake is the one the game reaches.
  if (!m_Singleton) m_Singleton = this;
}

void GameState::Start() {
  Log::Info("GameState started at " + std::to_string(engine::Time::realtimeSinceStartup()) + " s");
  // A controller at the top of its scene has no parent, and persistentObjectRoot then keeps the
  // value it had.
  if (engine::Transform* parent = transform().parent()) persistentObjectRoot = &parent->gameObject();
  // Shares complete synchronously in this build (engine::SharePicture), so there is no receiver to set.
  if (runLoadSequence) StartRoutine("DoLoadSequence", DoLoadSequence());
}

void GameState::OnDestroy() {
  // A second controller being destroyed must not clear the reference to the one in use. The other
  // half of the test covers a reference that already reads as empty.
  if (m_Singleton.Get() == this || !m_Singleton) {
    Log::Info("nulling GameState");
    m_Singleton = nullptr;
  }
}

void GameState::Update() {
  if (SceneObject* block = vrRearViewBlock.Get())
    if (engine::Camera* cam = engine::Camera::main()) block->transform().SetPosition(cam->transform().position());
  // Spread over frames to keep the check cheap: at 60 frames a second it runs twice a second.
  if (engine::Time::frameCount() % 30 == 0) VKAInput::TestHotPlug();
  CheckDailyServerInfoUpdate();
  seam::OstrelAnalytics::UpdatePlaytime();
  if (engine::Application::isDevelopmentBuild()) {
    // Single letters act as shortcuts here, R even resetting the save, so they are held back while
    // text is being typed.
    if (!UIInput::textFieldHasFocus()) DebugKeys();
    CheckCheatCodeInput();
  }
}

void GameState::DebugKeys() {
  if (Input::GetKey(KeyCode::LeftShift) && Input::GetKeyDown(KeyCode::M)) GotoLaunchScreen(true, true);
  if (Input::GetKeyDown(KeyCode::R)) SaveGame::DebugResetAll();
  // The craft is told first, and the sequence starts after it, so this key needs a run in progress
  // and a craft.
  if (Input::GetKeyDown(KeyCode::P) && mCurrentState == GS_Playing && mPlayer) {
    Player::NotifyEnteringPortal(mPlayer.Get());
    StartRoutine("DoPortalWorldSequence", DoPortalWorldSequence());
  }
  if (Input::GetKeyDown(KeyCode::H)) {
    if (VantorManager* screens = Screens())
      if (engine::Camera* cam = screens->gameObject().GetComponentInParent<engine::Camera>())
        cam->SetEnabled(!cam->enabled());
    Log::Info("toggling HUD");
  }
}

void GameState::CheckCheatCodeInput() {
  // Frames without a new key must leave here. Otherwise the frames between two keys of the code
  // would count as wrong keys and start it over.
  if (!Input::anyKeyDown()) return;
  if (Input::GetKeyDown(KeyCode::T)) AddTris(1000);
  // The level-up code: the next key of it moves on; any other key starts over (and does not itself begin
  // a new attempt).
  if (Input::GetKeyDown(levelUpCheat[static_cast<size_t>(levelupCheatProgress)])) {
    // levelupCheatProgress is the index of the key expected next. Going back to 0 at the end of
    // the code keeps it inside levelUpCheat for the next lookup.
    if (++levelupCheatProgress == static_cast<int32_t>(levelUpCheat.size())) {
      levelupCheatProgress = 0;
      LevelUpCheat();
    }
  } else {
    levelupCheatProgress = 0;
  }
}

void GameState::LevelUpCheat() {
  Log::Info("Level up cheat!");
  VantorManager* screens = Screens();
  // What the cheat does depends on where it is typed: during a run it finishes an objective, on
  // the open options screen it forces a level. Anywhere else only the sound below is left, and
  // that needs a craft.
  if (mCurrentState == GS_Playing) {
    Log::Info("finishing an objective!");
    if (PlayerStats* logic = mStatsLogic.Get()) logic->ForceObjectiveFinish(mStats.get(), -1);
  } else if (screens && screens->screen_Options && screens->screen_Options->gameObject().activeInHierarchy()) {
    Log::Info("Force levelup!");
    if (PlayerStats* logic = mStatsLogic.Get()) logic->ForceLevelUp(mStats.get());
  }
  Player* craft = mPlayer.Get();
  MusicGenerator* music = mMusicGenerator.Get();
  if (craft && music && craft->mTriLevelupSound)
    music->PlayOneShotFX(craft->mTriLevelupSound, MusicGenerator::MainCameraSource(), 1);
}

void GameState::OnApplicationQuit() {
  Log::Info("Quitting Velkora...");
  // Whatever the store holds that no save has written yet (options, the quality level) reaches the disk
  // before the process goes; the save's local write completes within this call. Not before the save of the
  // last run was adopted: the store then holds only defaults, and writing them would lose the player's
  // progress.
  if (mSaveAdopted) SaveGame::Save(true, false, false);
  if (!engine::Prefs::Save()) Log::Error("Couldn't write the stored preferences while quitting");
  // Comes last, so that the save and the preferences are written while the platform layer is still
  // up.
  Platform::Shutdown();
}

// ---------------------------------------------------------------------------------------------------------
// Game state

void GameState::SetGameState(CurrentGameState state) {
  // Stored before the others are told, so one that reads mCurrentState while handling the news
  // sees the new state. The same state set twice is announced twice; RoundEnd has its own guard
  // for that reason.
  mCurrentState = state;
  if (VelkoraHUD* hud = VelkoraHUD::Instance()) {
    Calls("VelkoraHUD.SetState");
    hud->SetState(state);
  }
  if (MusicGenerator* music = mMusicGenerator.Get()) {
    Calls("MusicGenerator.SetGameState");
    music->SetGameState(state);
  }
  if (VantorManager* screens = Screens()) {
    Calls("VantorManager.NotifyStateChange");
    screens->NotifyStateChange(state);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Run lifecycle

void GameState::StartRound(bool isRoundRestart) {
  seam::FPSCounter::StartFPSMeasurement();
  if (engine::TextMesh* title = introTitleText.Get()) title->SetText(worldDef ? worldDef->worldName : std::string());
  seam::OstrelAnalytics::StartRound();
  // Game variables last for one call of StartRound, so they don't carry over into a portal world
  // or back from it.
  gameVars.clear();
  engine::QualitySettings::SetShadowDistance(shadowDistanceDefault);

  // Going into a portal world or coming back from one continues the run. The round record, the
  // multiplier and the session count are then left as they are.
  const bool freshRun = !inPortalWorld && !returningFromPortalWorld;
  if (freshRun) {
    roundStats = std::make_shared<CurrentRoundStats>();
    if (engine::Application::isDevelopmentBuild()) Log::Info("GameState.StartRound - Reset Round Stats!");
    roundStats->roundStartTime = engine::Time::time();
  } else if (!roundStats) {
    // A portal trip always follows a fresh run; a record is made rather than leaving the craft without one.
    roundStats = std::make_shared<CurrentRoundStats>();
  }

  // A plain restart reuses the manager. ExitWorldCleanup destroys it and clears the reference, so
  // a newly entered world gets a fresh one here.
  if (!mSpawnManager) {
    SceneObject* copy = nullptr;
    if (SceneObject* tmpl = mSpawnManagerPrefab.Get()) {
      copy = engine::Instantiate(*tmpl, engine::Vector3{}, engine::Quaternion::identity());
      // Switched on explicitly, so a template kept inactive still gives a working copy.
      copy->SetActive(true);
    } else {
      Log::Error("GameState has no spawn manager template (mSpawnManagerPrefab); the run has an empty one");
      copy = SceneObject::Create("WorldSpawnManager");
    }
    // A copy without the component gets one added, so mSpawnManager can be used below without a
    // test.
    WorldSpawnManager* manager = copy->GetComponent<WorldSpawnManager>();
    mSpawnManager = manager ? manager : copy->AddComponent<WorldSpawnManager>();
  }
  Calls("GameEventStateManager.Reset");
  if (GameEventStateManager* events = GameEventStateManager::Instance()) events->Reset(worldDef.get(), false);
  mSpawnManager->StartRound(worldDef.get());

  // Read only after the manager's StartRound. The steps below hand this craft on, and moved
  // further up they would work with the craft of the previous round.
  mPlayer = mSpawnManager->mPlayer;
  if (SunPivot* sun = mSunPivot.Get()) {
    Calls("SunPivot.SetPlayer");
    sun->SetPlayer(mPlayer.Get());
  }

  if (freshRun) {
    Calls("PlayerStats.ResetRound");
    if (PlayerStats* logic = mStatsLogic.Get()) logic->ResetRound(mStats.get());
    // The starting multiplier is also the highest so far. A craft that starts at 3 has 3 as its
    // current value, 3 as the round's maximum, and 3 counted as reached.
    const int32_t m = Player::GetStartMultiplier(mPlayer.Get());
    roundStats->multiplier = m;
    CountStat(*this, PlayerStatType::MultiplierReached, m);
    roundStats->currentRoundMaxMultiplier = m;
  }
  if (SunPivot* sun = mSunPivot.Get()) {
    Calls("SunPivot.ResetRound");
    sun->ResetRound(worldDef);
  }
  Player::ResetHud(mPlayer.Get());
  // Counted at every start, portal legs included, unlike mRoundsPlayedThisSession below, which
  // goes up for fresh runs only.
  CountStat(*this, PlayerStatType::RoundsPlayed, 1);

  if (VelkoraHUD* hud = VelkoraHUD::Instance()) {
    Calls("VelkoraHUD.DoIntroFade");
    hud->DoIntroFade();
  }
  // Objects are freed as they go (no collector), so there is no full collection to run on a fresh start.
  if (!isRoundRestart) Calls("GC.Collect");
  // Silences whatever the main camera's own source is still playing before the music generator
  // starts the round.
  if (SceneObject* cam = primaryCamera.Get())
    if (engine::AudioSource* source = cam->GetComponent<engine::AudioSource>()) source->Stop();
  if (MusicGenerator* music = mMusicGenerator.Get()) {
    Calls("MusicGenerator.StartRound");
    music->StartRound();
  }

  // The start event needs a source component, so an otherwise empty object carries one. It is
  // handed to the spawn manager's round cleanup, which keeps such objects from piling up over
  // restarts.
  SceneObject* startEvent = SceneObject::Create("GameStartEvent");
  mSpawnManager->AddRoundCleanupObj(startEvent);
  auto* startSource = startEvent->AddComponent<SpawnObjectScriptBase>();
  Calls("GameEventStateManager.ExecuteEvent");
  if (GameEventStateManager* events = GameEventStateManager::Instance())
    events->ExecuteEvent("GameStart", startSource, -1, false);

  // Comes after the craft, sun and statistics are set up, as the HUD, music and screens react to
  // it at once. It must also come before CountRoundTimePlayed starts, whose loop ends immediately
  // in any other state.
  SetGameState(GS_Playing);
  if (freshRun) ++mRoundsPlayedThisSession;
  if (SunPivot* sun = mSunPivot.Get()) {
    Calls("SunPivot.BeginRound");
    sun->BeginRound();
  }
  // The title belongs to the opening stage; a round that starts at a later stage hides it.
  if (engine::TextMesh* title = introTitleText.Get()) title->gameObject().SetActive(mSpawnManager->currentStage == 0);
  seam::FPSCounter::StartFPSMeasurement();
  // One counter per run: a restart within a second of the death, or a portal trip, would otherwise leave
  // the last run's counter running beside the new one, and the seconds would be counted twice.
  StopRoutine("CountRoundTimePlayed");
  StartRoutine("CountRoundTimePlayed", CountRoundTimePlayed());
}

engine::Routine GameState::CountRoundTimePlayed() {
  while (mCurrentState == GS_Playing) {
    co_await engine::WaitForSeconds{1.0f};
    // Tested again after the wait because the run may have ended during it. Only full seconds are
    // counted: a run that ends after 2.5 seconds adds 2.
    if (mCurrentState != GS_Playing) break;
    CountStat(*this, PlayerStatType::SecondsPlayed, 1);
  }
}

void GameState::NotifyPlayerDied() { RoundEnd(); }

void GameState::RoundEnd() {
  // A second report of the same death stops here, so the sun, the craft and the frame-rate report
  // are ended once per run.
  if (mCurrentState == GS_GameOver) return;
  SetGameState(GS_GameOver);
  Player::EndRound(mPlayer.Get());
  if (SunPivot* sun = mSunPivot.Get()) {
    Calls("SunPivot.EndRound");
    sun->EndRound();
  }
  const float average = seam::FPSCounter::EndFPSMeasurement();
  seam::FPSCounter::ReportFPSMeasurement(average);
  Log::Info("FPS counter " + std::to_string(average));
  // The question appears only for an average under 20 frames a second with the stored quality
  // still 0, and mFPSAsk keeps this controller from asking again after the next run.
  if (average < 20.0f && SaveGame::GetInt("Quality", 0) == 0 && !mFPSAsk) {
    if (VantorManager* screens = Screens()) {
      // The answer may come after the controller is gone. The dialog therefore holds a Ref and
      // looks the object up again, where a plain this would dangle.
      engine::Ref<GameState> self(this);
      screens->Dialog("Low Framerate", "Low framerate detected. Would you like to try low quality mode?",
                      DialogType::OK_CANCEL, [self] {
                        if (GameState* g = self.Get()) g->OnClickOKLowQuality();
                      });
    }
    mFPSAsk = true;
  }
}

void GameState::OnClickOKLowQuality() {
  engine::QualitySettings::SetQualityLevel(1);
  if (SceneObject* cam = primaryCamera.Get())
    if (engine::Bloom* bloom = cam->GetComponent<engine::Bloom>()) bloom->SetEnabled(false);
  // Stored as well as applied: a value other than 0 also stops RoundEnd from offering low quality
  // again.
  SaveGame::SetInt("Quality", 1);
}

void GameState::NotifyPlayerRestart() {
  // A restart counts only after a game over, so a repeated request during the new run does
  // nothing.
  if (mCurrentState != GS_GameOver) return;
  if (engine::Application::isDevelopmentBuild() && gameOverrideParms)
    Log::Info("Restarting with override parms: " + std::to_string(gameOverrideParms->startStageIndex));
  // Dying in a portal world leads back to the world the portal was in, not to another try at the
  // portal world.
  if (portalSaveWorldState) {
    if (engine::Application::isDevelopmentBuild())
      Log::Info("Returning to world from portal: " + portalSaveWorldState->worldInfo.name.value_or(""));
    inPortalWorld = false;
    ExitWorldCleanup();
    gameOverrideParms = nullptr;
    // Copied because the original lives inside portalSaveWorldState, which is let go on the next
    // line, before the world is entered.
    auto world = std::make_shared<WorldInfo>(portalSaveWorldState->worldInfo);
    portalSaveWorldState = nullptr;
    EnterGameMode(world, nullptr, nullptr, nullptr);
    return;
  }
  StartRound(true);
}

void GameState::GotoLaunchScreen(bool doTransitionFlash, bool forceRootScreen) {
  // Leaving for the menus ends a portal trip too. With these left set, the next StartRound would
  // take itself for a part of the old run and keep its statistics.
  portalSaveWorldState = nullptr;
  inPortalWorld = false;
  returningFromPortalWorld = false;
  ExitWorldCleanup();
  if (MusicGenerator* music = mMusicGenerator.Get()) {
    Calls("MusicGenerator.StopAll");
    music->StopAll();
  }

  bool toMenus = true;
  if (gameOverrideParms && gameOverrideParms->fileName) {
    // Back from the editor's test run: into the editor, not the menus.
    toMenus = !StartEditMode();
    // Cleared only now, because StartEditMode reads the file name and path of the tested world
    // from it.
    gameOverrideParms = nullptr;
    if (toMenus) {
      // The editor could not take the world back: the menus rather than a game-over state with no world.
      Log::Warning("The editor couldn't load the tested world again; going back to the launch screen");
      if (seam::WorldEditor* e = editor.Get()) engine::Destroy(&e->gameObject());
      editor = nullptr;
    }
  }
  if (toMenus) {
    if (forceRootScreen) {
      // Cleared before the state changes, since the screens are told of the change inside
      // SetGameState and would otherwise still find a screen to return to.
      VantorManager::returnToMenuActiveScreen = nullptr;
      SetGameState(GS_LaunchScreen);
      if (VantorManager* screens = Screens()) screens->ForceGotoRootLaunchScreen();
    } else {
      SetGameState(GS_LaunchScreen);
    }
    if (doTransitionFlash)
      if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->DoIntroFade();
  }
  if (Platform::SupportsRichPresence()) StartRoutine(Platform::SetPresence("Menu"));
}

engine::Routine GameState::GotoLaunchScreen_Async(bool doTransitionFlash, bool forceRootScreen) {
  // Covers the VR view and lets two frames pass, so the cover is on display before the world is
  // torn down in a single call. Without a VR camera the cover does nothing, but the wait remains.
  SetVRViewBlockEnabled(true);
  co_await engine::WaitForFrames{2};
  GotoLaunchScreen(doTransitionFlash, forceRootScreen);
  SetVRViewBlockEnabled(false);
}

void GameState::ExitWorldCleanup() {
  if (WorldSpawnManager* manager = mSpawnManager.Get()) {
    manager->CleanupWorld(true);
    // Destroyed at once and not at the end of the frame, because a return from a portal enters the
    // next world within the same call.
    engine::DestroyImmediate(&manager->gameObject());
    mSpawnManager = nullptr;
  }
  if (GameEventStateManager* events = GameEventStateManager::Instance()) events->Cleanup();
  // The definition goes after the spawn manager and the events, both of which were started with a
  // pointer to it.
  if (worldDef) {
    worldDef->Cleanup();
    worldDef = nullptr;
  }
  // The next entry of an optimised world takes its definition from the dictionary again.
  if (mPreloadedWorldInUse) {
    PreLoadWorldDef(*mPreloadedWorldInUse);
    // Reset after the call above, which is given the name held inside it.
    mPreloadedWorldInUse.reset();
  }
  StartRoutine("ReturedToMenuCleanup", ReturedToMenuCleanup(loadedWorldSceneName));
}

// The name is taken by value, so the routine keeps its own copy across the waits even if the
// controller's field changes meanwhile. Without a name no scene is unloaded, and an id of 0 or
// less is left alone.
engine::Routine GameState::ReturedToMenuCleanup(std::optional<std::string> sceneName) {
  if (sceneName) {
    engine::World& world = engine::World::Get();
    const int id = world.SceneIdByName(*sceneName);
    if (id > 0) world.UnloadScene(id);
    co_await engine::WaitForNextFrame{};
  }
  // Resources are shared pointers and objects are freed when destroyed: nothing is left to unload or
  // collect, but the frame boundary stays, as later steps may rely on it.
  co_await engine::WaitForNextFrame{};
}

// ---------------------------------------------------------------------------------------------------------
// Pause, edit mode, VR

void GameState::SetPaused(bool paused) {
  // Asking for the current setting again does nothing, so the pause panel isn't opened twice and
  // the time scale isn't written again.
  if (paused == bPaused) return;
  bPaused = paused;
  if (mPlayer) mPlayer->SetPaused(paused);
  VantorManager* screens = Screens();
  if (paused) {
    engine::Time::SetTimeScale(0);
    // The pause panel belongs to a run. In other states time and sound still stop, but no panel
    // opens.
    if (mCurrentState == GS_Playing && screens) {
      CallJournal::Note("VantorScreen_GameHud.ActivatePause");
      if (VantorScreen_GameHud* hud = screens->gameHUD.Get()) hud->ActivatePause();
    }
    if (VantorScreen_ObjectivesPanel* panel = screens && mPlayer ? screens->screen_Objectives.Get() : nullptr)
      panel->UpdateSelectedAbilities(mPlayer.Get());
  } else {
    engine::Time::SetTimeScale(1);
    if (mCurrentState == GS_Playing) VantorManager::ActivateCodeEvent("Pause_Deactivate");
  }
  // Reached on both paths, so sound stops and resumes together with the time scale.
  engine::AudioListener::SetPause(paused);
}

void GameState::SetSystemOverlayActive(bool active) {
  Log::Info(std::string("SetSystemOverlayActive: ") + (active ? "True" : "False"));
  VantorManager* screens = Screens();
  const bool dialogShown = screens && screens->DialogIsActive();
  // When the overlay closes during a run while a dialog is still open, the game stays paused and
  // the player can answer first. In the other cases the pause simply follows the overlay.
  if (!(mCurrentState == GS_Playing && !active && dialogShown)) SetPaused(active);
  if (active) {
    VantorManager::ActivateStandardUIDialog();
  } else {
    VantorManager::DeactivateStandardUIDialog();
  }
}

bool GameState::StartEditMode() {
  Log::Info("starting edit mode.");
  SceneObject* copy = nullptr;
  if (SceneObject* tmpl = editorPrefab.Get()) {
    copy = engine::Instantiate(*tmpl);
    copy->SetActive(true);
  } else {
    Log::Error("GameState has no editor template (editorPrefab); the editor is an empty one");
    copy = SceneObject::Create("WorldEditor");
  }
  // Uses the template's own editor component if it has one and adds one otherwise, so the calls
  // below have an editor to work on.
  seam::WorldEditor* e = copy->GetComponent<seam::WorldEditor>();
  editor = e ? e : copy->AddComponent<seam::WorldEditor>();
  editor->Init();
  // Loading comes after Init and only when a test run left a file name. On failure the state stays
  // unchanged and the editor object still exists; GotoLaunchScreen destroys it on that result.
  if (gameOverrideParms && gameOverrideParms->fileName &&
      !editor->LoadWorldDef(*gameOverrideParms->fileName, gameOverrideParms->filePath.value_or(""))) {
    return false;
  }
  SetGameState(GS_EditMode);
  return true;
}

void GameState::EndEditMode(bool gotoLaunchScreen) {
  if (seam::WorldEditor* e = editor.Get()) engine::Destroy(&e->gameObject());
  editor = nullptr;
  if (gotoLaunchScreen) {
    // The root screen isn't forced, so the screens may return to where the player was. The worlds
    // screen is put into editor mode afterwards, once the state change has reached the screens.
    GotoLaunchScreen(false, false);
    if (VantorManager* screens = Screens())
      seam::ScreenOps::EnableWorldsScreenInEditorMode(screens->screen_Worlds.Get());
  }
}

void GameState::NotifyPlayerEditMode() {
  // Without this test a second request would create another editor beside the open one.
  if (mCurrentState != GS_EditMode) StartEditMode();
}

void GameState::SetVREnabled(bool on) {
  // VR replaces the flat UI camera with its own, so one is switched off as the other comes on.
  // Both may be missing, hence the tests.
  engine::Camera* uiCam = VantorCam ? VantorCam->GetComponent<engine::Camera>() : nullptr;
  if (on) {
    VRControls::LoadControlMode();
    isVRModeOn = true;
    if (uiCam) uiCam->SetEnabled(false);
    if (VRUICamera) VRUICamera->SetActive(true);
    if (vrRearViewBlock) vrRearViewBlock->SetActive(true);
    currentCameraMode = CameraMode::FirstPerson;
  } else {
    isVRModeOn = false;
    if (uiCam) uiCam->SetEnabled(true);
    if (VRUICamera) VRUICamera->SetActive(false);
    if (vrRearViewBlock) vrRearViewBlock->SetActive(false);
    // Puts the craft's field of view back for the flat display.
    if (mPlayer) mPlayer->ResetFOV();
  }
}

void GameState::SetVRViewBlockEnabled(bool enabled) {
  if (!VRUICamera) return;
  if (engine::ColorOverlay* overlay = VRUICamera->GetComponent<engine::ColorOverlay>()) overlay->SetEnabled(enabled);
}

void GameState::ToggleIOSTouchControls() {
  // Any mode other than TouchArea switches to TouchArea, so two calls from TouchArea lead back to
  // it. The choice is saved at once and survives a restart of the game.
  currentIOSTouchMode =
      currentIOSTouchMode == IOSTouchMode::TouchArea ? IOSTouchMode::ForceTouch : IOSTouchMode::TouchArea;
  SaveGame::SetInt("IOSTouchMode", static_cast<int32_t>(currentIOSTouchMode));
  SaveGame::Save(false, false, false);
}

// ---------------------------------------------------------------------------------------------------------
// Tri balance

int32_t GameState::GetTriCount() const { return PurchaseInventorySave::GetInt("TriCount", 0); }

// The balance isn't held in this object: it is read from the purchase store, changed and written
// back, so GetTriCount sees the new value.
void GameState::AddTris(int32_t value) { PurchaseInventorySave::SetInt("TriCount", GetTriCount() + value, true); }

// The balance isn't tested here: spending 80 out of 50 stores -30. A caller must have compared the
// price with GetTriCount first.
void GameState::SpendTris(int32_t value) {
  PurchaseInventorySave::SetInt("TriCount", GetTriCount() - value, true);
}
