// The game controller's world entry and portal trips. A world is entered through one routine that shows a
// loading dialog, gets the world's definition (preloaded for the optimised built-in worlds, read from its
// file otherwise), completes it for play and starts a run. A portal takes the run into the day's portal
// world; clearing a region there brings it back to the world it left, one region further on. The run's
// record goes along both ways.
//
// A trip that cannot go on (the portal world or the world to return to will not load) ends on the launch
// screen with a dialog: the world the run was in has been left by then, so there is nothing to fly in.
#include <string>

#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/scene/Transform.h"
#include "progression/Platform.h"
#include "progression/SaveGame.h"
#include "ui/DialogType.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"
#include "ui/VelkoraHUD.h"
#include "world/Powerup.h"
#include "world/WorldSaveData.h"
#include "world/WorldSaveLoad.h"

using engine::Log;

namespace {

constexpr const char* kLoadingTitle = "LOADING";
constexpr const char* kLoadingWorldFile = "Please wait...\n\nLoading world file...";
constexpr const char* kInitializingWorld = "Please wait...\n\nInitializing world...";
// The tag of the long white fade that covers the way into a portal world.
constexpr const char* kWorldTransitionTag = "worldtransition";

VantorManager* Screens() { return VantorManager::InstanceOrNull(); }

std::string FileNameOf(const WorldInfo& world) { return world.localFile.name.value_or(""); }

std::shared_ptr<GameEnvironmentOverride> StartingAtRegion(int32_t region) {
  auto parms = std::make_shared<GameEnvironmentOverride>();
  parms->startStageIndex = region;
  return parms;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Entering a world

void GameState::EnterGameMode(std::shared_ptr<WorldInfo> worldInfo, std::shared_ptr<GameEnvironmentOverride> overrideParms,
                              OnFinishLoading onSuccess, OnFinishLoading onFailed) {
  StartRoutine("EnterGameModeDelayed", EnterGameModeDelayed(std::move(worldInfo), std::move(overrideParms),
                                                            std::move(onSuccess), std::move(onFailed)));
}

engine::Routine GameState::EnterGameModeDelayed(std::shared_ptr<WorldInfo> worldInfo,
                                                std::shared_ptr<GameEnvironmentOverride> overrideParms,
                                                OnFinishLoading onSuccess, OnFinishLoading onFailed) {
  const std::string fileName = worldInfo ? FileNameOf(*worldInfo) : std::string();
  // Two entries at once would start two runs over one another (Play pressed twice, a portal during a load).
  if (mLoadingWorld) {
    Log::Warning("A world is already loading; not entering \"" + fileName + "\" as well");
    co_return;
  }
  mLoadingWorld = true;

  // Stage 1. An editor test run or a portal trip that starts further on is covered by its own fade.
  const float startTime = engine::Time::realtimeSinceStartup();
  const bool showDialogs = !isVRModeOn && (!overrideParms || overrideParms->startStageIndex == 0);
  if (showDialogs)
    if (VantorManager* screens = Screens()) screens->Dialog(kLoadingTitle, kLoadingWorldFile, DialogType::NO_BUTTONS);
  loadedWorldSceneName.reset();
  if (isVRModeOn) SetVRViewBlockEnabled(true);
  co_await engine::WaitForNextFrame{};

  // Stage 2: the dialog is drawn before the load holds the frame.
  co_await engine::WaitForNextFrame{};

  // Stage 3.
  if (!mStats) Log::Warning("GameState.mStats was null in EnterGameModeDelayed!");
  gameOverrideParms = overrideParms;
  Powerup::ResetAllPowerupsList();
  if (engine::Application::isDevelopmentBuild() && overrideParms)
    Log::Info("Entering game mode with overrideParms. Region: " + std::to_string(overrideParms->startStageIndex));

  std::shared_ptr<WorldDefinition> loaded;
  if (!worldInfo) {
    Log::Error("EnterGameMode was given no world to enter (is the world in the catalogue?)");
  } else {
    const std::string playedKey = "HasPlayed_" + Platform::GetWorldPlayedSaveKey(worldInfo);
    if (SaveGame::GetInt(playedKey, 0) == 0) {
      seam::ScreenOps::SetWorldsDirty(false, true);
      SaveGame::SetInt(playedKey, 1);
    }
    bPlayingApocalypseMode = worldInfo->IsBuiltInWorld() && fileName.find("Apocalypse") != std::string::npos;

    if (worldInfo->optimizedLoad) {
      auto it = preloadedWorldDefs.find(fileName);
      if (it == preloadedWorldDefs.end() || !it->second) {
        Log::Error("Couldn't find precached worldDef for :" + fileName);
      } else {
        // Completing a definition merges it for play, so this one is taken out; leaving the world reads
        // a fresh one (ExitWorldCleanup).
        loaded = std::move(it->second);
        preloadedWorldDefs.erase(it);
        mPreloadedWorldInUse = fileName;
        Log::Info("Load optimized level");
        // No prebuilt scene is shipped: load completion builds its objects in memory. The frame a scene's
        // load would take at the least still passes.
        co_await engine::WaitForNextFrame{};
        WorldSaveLoad::PostLoadWorldDef(*loaded, false);
      }
    } else {
      std::shared_ptr<WorldDefinition> definition;
      if (std::shared_ptr<WorldSaveData> cached = worldInfo->cachedWorldData; cached && cached->worldDef) {
        definition = std::shared_ptr<WorldDefinition>(cached, cached->worldDef.get());
      } else if (std::unique_ptr<WorldSaveData> data = WorldSaveLoad::LoadFromFile(
                     fileName, false, worldInfo->localFile.folder.value_or(""), false)) {
        definition = std::shared_ptr<WorldDefinition>(std::move(data->worldDef));
      }
      if (showDialogs)
        if (VantorManager* screens = Screens())
          screens->Dialog(kLoadingTitle, kInitializingWorld, DialogType::NO_BUTTONS);
      co_await engine::WaitForFrames{2};
      if (definition) {
        WorldSaveLoad::PostLoadWorldDef(*definition, false);
        loaded = std::move(definition);
      }
    }
  }

  // Completion.
  SetVRViewBlockEnabled(false);
  if (VantorManager* screens = Screens()) screens->DialogClose();
  // Cleared before the callbacks: a failure callback may well try again (a portal trip falls back to the
  // local portal world).
  mLoadingWorld = false;
  if (!loaded) {
    if (onFailed) onFailed();
    co_return;
  }
  worldDef = std::move(loaded);
  if (!inPortalWorld) currentMasterWorldInfo = worldInfo;
  StartRound(false);
  if (engine::Application::isDevelopmentBuild())
    Log::Info("Entered world \"" + fileName + "\" in " + std::to_string(engine::Time::realtimeSinceStartup() - startTime) +
              " s");
  if (onSuccess) onSuccess();
  if (!inPortalWorld && Platform::SupportsRichPresence()) {
    engine::Routine presence = Platform::SetPresence(fileName);
    co_await std::move(presence);
  }
}

bool GameState::PreLoadWorldDef(const std::string& fileName) {
  // Optimised variants are not shipped; the world file itself stands for one.
  std::string name = fileName + "_optimized";
  if (!engine::Resources::Exists("Worlds/" + name)) name = fileName;
  std::unique_ptr<WorldSaveData> data = WorldSaveLoad::LoadFromFile(name, false, BUILTIN_WORLD_DIR, false);
  if (!data || !data->worldDef) return false;
  preloadedWorldDefs[fileName] = std::shared_ptr<WorldDefinition>(std::move(data->worldDef));
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Portal trips

void GameState::EnterPortalWorld() {
  // A craft can touch the portal's trigger more than once before it is out of the world.
  if (IsRoutineRunning("DoPortalWorldSequence")) return;
  StartRoutine("DoPortalWorldSequence", DoPortalWorldSequence());
}

engine::Routine GameState::DoPortalWorldSequence() {
  if (!currentMasterWorldInfo) {
    // Only a run started without a world entry has none; there is no world to come back to.
    Log::Error("A portal was entered in a run with no world to return to");
    AbandonPortalTrip("The portal led nowhere: this run has no world to come back to.");
    co_return;
  }
  portalSaveWorldState = std::make_shared<SavedWorldState>();
  // The craft's region is the spawn manager's stage.
  portalSaveWorldState->region = mSpawnManager ? mSpawnManager->CurrentStage() : 0;
  portalSaveWorldState->worldInfo = *currentMasterWorldInfo;

  if (VelkoraHUD* hud = VelkoraHUD::Instance())
    hud->DoScreenFade(engine::Color::white(), 1, 20, 0, kWorldTransitionTag);
  // The camera root rides on the craft, which goes with the world.
  if (engine::Transform* cameraRoot = primaryCameraRoot.Get()) cameraRoot->SetParent(nullptr, true);
  co_await engine::WaitForSeconds{1.0f};

  // Left for the menus under the fade (the pause menu): the trip is off.
  if (!portalSaveWorldState) {
    if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->CancelScreenFade(kWorldTransitionTag);
    co_return;
  }
  gameOverrideParms = StartingAtRegion(portalSaveWorldState->region);
  ExitWorldCleanup();
  inPortalWorld = true;
  if (engine::Application::isDevelopmentBuild()) Log::Info("Entering portal world");

  if (WorldInfoPtr portalWorld = Platform::GetPortalLevelInfo()) {
    if (engine::Application::isDevelopmentBuild())
      Log::Info("Entering portal world: " + portalWorld->name.value_or(""));
    engine::Ref<GameState> self(this);
    EnterGameMode(
        portalWorld, gameOverrideParms,
        [self] {
          if (GameState* g = self.Get()) g->PortalWorldSucceeded();
        },
        [self] {
          if (GameState* g = self.Get()) g->PortalWorldFailed("Portal world launch failed.");
        });
  } else {
    PortalWorldFailed("No workshop portal world info available");
  }
}

void GameState::PortalWorldSucceeded() { StartRoutine("EnteredPortalWorld", EnteredPortalWorld()); }

void GameState::PortalWorldFailed(const std::string& failMessage) {
  Log::Info("Couldn't load mod world: " + failMessage);
  gameOverrideParms = StartingAtRegion(portalSaveWorldState ? portalSaveWorldState->region : 0);
  if (mLocalPortalWorlds.empty()) {
    Log::Warning("Couldn't load local portal world!");
    AbandonPortalTrip("There is no portal world to go to. The run has ended.");
    return;
  }
  // Everyone reaches the same portal world on the same day.
  const auto count = static_cast<int64_t>(mLocalPortalWorlds.size());
  int64_t index = static_cast<int64_t>(GetDateSeed()) % count;
  if (index < 0) index += count;
  engine::Ref<GameState> self(this);
  EnterGameMode(
      mLocalPortalWorlds[static_cast<size_t>(index)], gameOverrideParms,
      [self] {
        if (GameState* g = self.Get()) g->PortalWorldSucceeded();
      },
      [self] {
        Log::Warning("Couldn't load local portal world!");
        if (GameState* g = self.Get()) g->AbandonPortalTrip("The portal world couldn't be loaded. The run has ended.");
      });
}

engine::Routine GameState::EnteredPortalWorld() {
  Log::Info("Entered portal world.");
  if (roundStats) roundStats->enteredPortal = true;
  if (!isVRModeOn)
    if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->CancelScreenFade(kWorldTransitionTag);
  const std::string name = worldDef && !worldDef->worldName.empty() ? worldDef->worldName : "Unnamed World";
  if (VantorManager* screens = Screens()) screens->UserWorldMsg_Activate(name, std::nullopt);
  co_await engine::WaitForSeconds{3.0f};

  if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->DoScreenFade(engine::Color::white(), 0.25f, 0.25f, 0.5f);
  co_await engine::WaitForSeconds{0.25f};

  if (VantorManager* screens = Screens()) screens->UserWorldMsg_Deactivate();
  // The run may have ended and the player gone back to the menus meanwhile.
  if (inPortalWorld) SetPortalIndicatorVisible(true);
  if (isVRModeOn)
    if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->CancelScreenFade(kWorldTransitionTag);
}

bool GameState::RegionClearedShouldContinue() {
  if (!portalSaveWorldState) return true;
  // Asked again while the way back is already under way: it is still not time to advance.
  if (!returningFromPortalWorld) StartRoutine("ReturnFromPortalSequence", ReturnFromPortalSequence());
  return false;
}

engine::Routine GameState::ReturnFromPortalSequence() {
  returningFromPortalWorld = true;
  if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->DoScreenFade(engine::Color::white(), 1, 2, 1);
  co_await engine::WaitForSeconds{1.0f};

  // The craft flies on under the fade: a run that ended meanwhile (or was left for the menus) stays ended,
  // and its restart goes back to the saved world as a fresh run.
  if (!portalSaveWorldState || mCurrentState != GS_Playing) {
    returningFromPortalWorld = false;
    co_return;
  }
  ExitWorldCleanup();
  std::shared_ptr<GameEnvironmentOverride> parms = StartingAtRegion(portalSaveWorldState->region + 1);
  inPortalWorld = false;
  SetPortalIndicatorVisible(false);
  engine::Ref<GameState> self(this);
  EnterGameMode(
      std::make_shared<WorldInfo>(portalSaveWorldState->worldInfo), parms,
      [self] {
        GameState* g = self.Get();
        if (!g) return;
        g->portalSaveWorldState = nullptr;
        g->gameOverrideParms = nullptr;
        g->returningFromPortalWorld = false;
        if (engine::Application::isDevelopmentBuild()) Log::Info("Returned from portal complete");
      },
      [self] {
        Log::Error("Couldn't return from portal world!!");
        if (GameState* g = self.Get())
          g->AbandonPortalTrip("The world you came from couldn't be loaded again. The run has ended.");
      });
}

void GameState::AbandonPortalTrip(const std::string& why) {
  // The way into a portal world is held white for long seconds; the menus must not sit under it.
  if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->CancelScreenFade(kWorldTransitionTag);
  GotoLaunchScreen(true, true);
  if (VantorManager* screens = Screens()) screens->Dialog("Portal", why, DialogType::OK);
}

void GameState::SetPortalIndicatorVisible(bool visible) {
  VantorManager* screens = Screens();
  VantorScreen_GameHud* gameHud = screens ? screens->gameHUD.Get() : nullptr;
  // Without the HUD (headless fly-throughs) there is nothing to show.
  if (engine::SceneObject* indicator = gameHud ? gameHud->portalIndicatorObj.Get() : nullptr) indicator->SetActive(visible);
}
