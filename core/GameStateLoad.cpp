// The game controller's start-up: the load sequence that brings every manager up in a fixed order, waits for
// the platform, adopts the save, builds the world list and keeps the splash up for at least four seconds;
// the options; the server day.
#include <cstdio>
#include <filesystem>

#include "core/GameState.h"
#include "core/StringManager.h"
#include "core/VKAInput.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/Transform.h"
#include "progression/GooglePlayPlatform.h"
#include "progression/Platform.h"
#include "progression/PurchasableItemLibrary.h"
#include "progression/PurchaseInventorySave.h"
#include "progression/SaveGame.h"
#include "progression/SaveKeys.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_Launch.h"
#include "ui/VelkoraHUD.h"
#include "world/GameEventStateManager.h"
#include "world/MovementManager.h"
#include "world/WorldSaveLoad.h"

using engine::Log;
using engine::SceneObject;

namespace {

float RealTime() { return engine::Time::realtimeSinceStartup(); }

std::string Seconds(float s) { return std::to_string(s); }

// Turns any stored value into log text: a string comes back as it is, an empty value reads "none",
// and a number goes through std::to_string, so 12 gives "12". A new alternative in SaveValue must
// suit one of these branches or this stops compiling.
std::string ValueText(const SaveValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "none";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return x;
        } else {
          return std::to_string(x);
        }
      },
      v);
}

// Looked up afresh at each use instead of being held across a co_await. Null means there is no
// screen manager or no launch screen; callers test for it, so the load also runs without a user
// interface.
VantorScreen_Launch* LaunchScreen() {
  VantorManager* screens = VantorManager::InstanceOrNull();
  return screens ? screens->screen_Launch.Get() : nullptr;
}

// What the platform's load callbacks hand back, shared with the routine that waits for them.
struct LoadedSaves {
  SaveDataPtr localData;
  SaveDataPtr onlineData;
  // Set by the failure callback, or by the success callback when the reply converts to no
  // dictionary. If it is still empty while onlineData is null, neither callback has run.
  std::optional<std::string> onlineFailure;
};

}  // namespace

// Runs as a coroutine, so frames go on being drawn at each co_await. The order carries
// dependencies: the platform must exist before it is polled, the save must be adopted before the
// player's settings are read, and the world list must be built before its definitions are
// preloaded.
engine::Routine GameState::DoLoadSequence() {
  // Stage 1.
  mLoadStartTime = RealTime();
  Log::Info(std::string("Loading Velkora version: ") + VersionString);
  engine::Time::SetTimeScale(1);
  if (engine::Camera* cam = engine::Camera::main()) Player::mCameraDefaultFOV = cam->fieldOfView();
  VKAInput::InitializeInput();
  InitAudioSettings();
  // Kept in a member because OnServerInfoReceived later broadcasts the new day to the screens
  // through this object.
  VantorCam = SceneObject::Find("VantorCamera");
  if (SceneObject* cam = VantorCam.Get()) {
    guiManager = cam->GetComponent<VantorManager>();
    if (VantorManager* screens = guiManager.Get()) {
      // The game's own camera hears the world; a second listener on the UI would double it.
      if (engine::AudioListener* ear = screens->gameObject().GetComponent<engine::AudioListener>())
        engine::DestroyImmediate(ear);
      screens->Init();
    }
  } else {
    Log::Warning("No scene object \"VantorCamera\": the screens are not set up");
  }
  co_await engine::WaitForNextFrame{};

  // Stage 2.
  co_await engine::WaitForNextFrame{};

  // Stage 3.
  SetVRViewBlockEnabled(false);
  SaveGame::Init();
  PurchaseInventorySave::Init();
  // A library that is already set is kept; loading happens only when there is none.
  if (!mItemLibrary) mItemLibrary = PurchasableItemLibrary::Load();
  InitDirectories();
  Log::Info("Init Platform");
  InitPlatform();
  InitLanguage();
  InitGrowHeap();

  // Stage 4: the sign-in attempt settles (the platform times it out, so this ends).
  while (!Platform::IsSignedIn().has_value()) co_await engine::WaitForNextFrame{};
  // The wait above tests whether an answer exists, not what it says, so a refused sign-in moves
  // the load on just as a successful one does.
  if (VantorScreen_Launch* launch = LaunchScreen()) launch->LoginFinished();
  // Both platform callbacks capture this pointer by value, so the record stays alive for as long
  // as either callback does, whatever happens to this routine.
  auto saves = std::make_shared<LoadedSaves>();

  // Stage 5.
  while (!Platform::IsInitialized()) co_await engine::WaitForNextFrame{};
  {
    engine::Routine load = Platform::DoLoadLocal(
        [saves](std::optional<SaveGame::KeyList> pairs) { saves->localData = SaveGame::KeyListToDictionary(pairs); });
    co_await std::move(load);
  }

  // Stage 6. The player's "disable_cloud_save" is in the local save just read: the store itself holds only
  // its defaults until a save is adopted, so asking it would ignore the player's choice.
  int32_t cloudSaveDisabled = 0;
  // The flag counts only when it is stored as an int32_t. A missing save, a missing key or a value
  // of another type leaves it at 0, which allows the cloud load.
  if (saves->localData)
    if (const SaveValue* v = saves->localData->Find(SaveKeys::disableCloudSave))
      if (const int32_t* flag = std::get_if<int32_t>(v)) cloudSaveDisabled = *flag;
  if (Platform::SupportsSaveToCloud() && cloudSaveDisabled == 0) {
    engine::Routine online = Platform::DoLoadOnline(
        [saves](std::optional<SaveGame::KeyList> pairs) {
          saves->onlineData = SaveGame::KeyListToDictionary(pairs);
          if (!saves->onlineData) saves->onlineFailure = "the cloud save held no entries";
        },
        [saves](std::string reason) { saves->onlineFailure = std::move(reason); });
    co_await std::move(online);
    // Merging needs both a dictionary and no recorded failure. In every other case the local save
    // alone is adopted, so a failed cloud load does not hold up the start.
    if (saves->onlineData && !saves->onlineFailure) {
      SaveDataPtr merged = SaveGame::MergeSaveDataDictionary(saves->localData, saves->onlineData);
      if (merged)
        if (const SaveValue* rounds = merged->Find("RoundsPlayed"))
          Log::Info("Merged RoundsPlayed: " + ValueText(*rounds));
      SaveGame::Load(merged);
      Log::Info("Loaded and merged online save file.");
    } else {
      Log::Info("Didn't load cloud save. Reason: " + saves->onlineFailure.value_or("no answer"));
      SaveGame::Load(saves->localData);
    }
  } else {
    SaveGame::Load(saves->localData);
  }
  // Each branch above has called SaveGame::Load once by now, so reads from the store after this
  // point no longer come before the adoption.
  mSaveAdopted = true;

  // Stage 7.
  seam::OstrelAnalytics::Enable();
  if (VantorScreen_Launch* launch = LaunchScreen()) launch->DoStartupInit();
  if (SaveGame::GetInt(SaveKeys::disableVSync, 0) == 1) engine::QualitySettings::SetVSyncCount(0);
  seam::OstrelUser::Instance();
  // Has to follow the adoption because it reads the stored "Quality", and has to precede
  // PreLoadWorldDefs because it fills the mAllGameTypes list which that method walks.
  InitWorldObjects();

  // Stage 8.
  MovementManager::init();
  GameEventStateManager::Init();
  PreLoadWorldDefs();
  GotoLaunchScreen(false, false);
  mStats = std::make_shared<PlayerCurrentStats>();
  if (PlayerStats* logic = mStatsLogic.Get()) {
    logic->InitializeStats(*mStats);
  } else {
    Log::Error("GameState has no statistics logic (mStatsLogic); the progress record keeps its defaults");
  }
  if (!mStats) Log::Error("GameState.mStats was null after initialization!");
  {
    engine::Routine sync = SyncLocalHighscoresWithLeaderboard(false);
    co_await std::move(sync);
  }

  // Stage 9.
  RequestServerInfo();
  Log::Info("Loading options...");
  SerializeOptions(false);
  SpawnMusicGenerator();
  if (MusicGenerator* music = mMusicGenerator.Get()) music->SetGameState(GS_LaunchScreen);
  WorldSpawnManager::StaticInit();
  VKAInput::UpdateUIControllerStrings();
  if (!mStats) Log::Error("GameState.mStats was null at the end of DoLoadSequence()");
  // Taken before the splash wait, so the time logged at the end is the loading work alone, without
  // the padding.
  mLoadElapsed = RealTime() - mLoadStartTime;
  // With a minimum of 4 seconds, a load of 1.5 leaves 2.5 to wait; a load of 5 gives -1 and skips
  // the wait.
  const float remainingLogoTime = kMinimumLogoSeconds - mLoadElapsed;
  if (remainingLogoTime > 0) co_await engine::WaitForSeconds{remainingLogoTime};

  // Stage 10.
  if (VantorScreen_Launch* launch = LaunchScreen()) launch->FadeOutSplashScreen();
  if (SceneObject* block = SceneObject::Find("LoadingCameraViewBlock")) engine::Destroy(block);
  std::fputs("Load sequence done.\n", stdout);
  // Standard output is usually buffered when it goes to a pipe or file; flushing lets a process
  // reading it see the line at once.
  std::fflush(stdout);
  // Raised after the last wait, so code that sees it true finds every stage finished.
  loadSequenceDone = true;
  Log::Info("Load Sequence Done. Time: " + Seconds(RealTime()) + "load sequence time: " + Seconds(mLoadElapsed));
}

// Changes no setting; it only logs whether the audio system exists and has a device.
void GameState::InitAudioSettings() {
  engine::AudioSystem* audio = engine::AudioSystem::TryGet();
  Log::Info(std::string("Speaker mode: ") + (audio && audio->hasDevice() ? "Default" : "Silent (no sound device)"));
}

// Chooses the base folder and derives the world paths from it without creating them. A base of
// "/docs" gives "/docs/VelkoraWorlds" for user worlds and
// "/docs/VelkoraWorlds/CachedCommunityWorlds" for cached ones.
void GameState::InitDirectories() {
  std::string folder = engine::Application::documentsPath();
  std::error_code ec;
  // The error_code overload makes a path that can't be examined count as "not a directory" instead
  // of throwing, so it takes the fallback too.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    folder = engine::Application::persistentDataPath();
    Log::Info("Couldn't find Documents directory for creating user levels, falling back to: " + folder);
  }
  USER_DEFAULT_WORLD_DIR = (std::filesystem::path(folder) / "VelkoraWorlds").string();
  CACHED_WORLD_DIR = (std::filesystem::path(USER_DEFAULT_WORLD_DIR) / "CachedCommunityWorlds").string();
  USER_WORLD_DIR = USER_DEFAULT_WORLD_DIR;
  WorldSaveLoad::SetUserDefaultWorldDir(USER_DEFAULT_WORLD_DIR);
  Log::Info("User World Directory: " + USER_WORLD_DIR);
}

void GameState::InitPlatform() {
  engine::Transform* parent = persistentObjectRoot ? &persistentObjectRoot->transform() : nullptr;
  SceneObject* platform = SceneObject::Create("Platform", parent);
  Log::Info("Creating Android Platform.");
  GooglePlayPlatform* impl = platform->AddComponent<GooglePlayPlatform>();
  // The hook gets the component before "Init" is sent, so whatever it sets up is in place when
  // initialisation starts.
  if (onPlatformCreated) onPlatformCreated(*impl);
  platform->SendMessage("Init", true);
}

void GameState::InitLanguage() { StringManager::LoadStrings(SystemLanguage::English); }

void GameState::InitGrowHeap() {
  // The heap grows once here rather than in the middle of a run: 20,480 blocks of 1,024 bytes, all held
  // until the last is made, then given back.
  constexpr size_t kBlocks = 20480, kBlockSize = 1024;
  // The vector owns the blocks and frees them together when the method returns. At its fullest it
  // holds 20,480 x 1,024 = 20,971,520 bytes, or 20 MiB, plus the pointers.
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(kBlocks);
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.emplace_back(new char[kBlockSize]);
    // Touch each block so the pages are really taken, not just promised.
    blocks.back()[0] = static_cast<char>(i);
  }
}

void GameState::InitWorldObjects() {
  // The player's stored quality level, applied before anything reads the quality settings.
  engine::QualitySettings::SetQualityLevel(SaveGame::GetInt("Quality", 0));
  // Read after the quality level is set, so the remembered default belongs to the player's level
  // and not to the one the program started with.
  shadowDistanceDefault = engine::QualitySettings::shadowDistance();
  Log::Info(std::string("version: ") + VersionString);
  introBuilding = SceneObject::Find("introbuilding");

  if (SceneObject* tmpl = mHudTemplate.Get()) {
    SceneObject* hud = engine::Instantiate(*tmpl);
    hud->SetActive(true);
  }
  // Looked up through Instance rather than taken from the copy above, so a HUD already in the
  // scene also serves when no template is set.
  if (VelkoraHUD* hud = VelkoraHUD::Instance()) {
    hud->Init();
  } else {
    Log::Warning("No game shell (an object tagged \"TheHUD\"): no screen fades");
  }

  if (engine::Transform* start = cameraStartTransform.Get()) {
    mCameraStartRot = start->rotation();
    mCameraStartPos = start->position();
  }
  InitBloom();

  if (SceneObject* tmpl = SunPivotPrefab.Get()) {
    SceneObject* sun = engine::Instantiate(*tmpl, engine::Vector3{}, tmpl->transform().rotation());
    sun->SetActive(true);
    mSunPivot = sun->GetComponent<SunPivot>();
  }
  if (SunPivot* sun = mSunPivot.Get()) {
    sun->Init();
  } else {
    Log::Error("GameState has no sun template (SunPivotPrefab with a SunPivot); no sun, no screen fades");
  }
  InitializeGameModeList();
}

// Bloom is on only at quality level 0, which is also the value used when nothing is stored.
// Without a primary camera or a Bloom component nothing happens.
void GameState::InitBloom() {
  SceneObject* cam = primaryCamera.Get();
  if (engine::Bloom* bloom = cam ? cam->GetComponent<engine::Bloom>() : nullptr)
    bloom->SetEnabled(SaveGame::GetInt("Quality", 0) == 0);
}

// Rebuilds both lists from empty, so a repeated call leaves no duplicates. mAllGameTypes is the
// catalogue; mLocalPortalWorlds holds the fallbacks for portal trips.
void GameState::InitializeGameModeList() {
  const bool debug = engine::Application::isDevelopmentBuild();
  // Nothing here runs inside an engine editor.
  const bool editor = false;
  const ItemID none = ItemID{};
  // The four flags at the end are easily swapped at a call: menu, editor selection, leaderboard,
  // then optimized, which decides whether PreLoadWorldDefs reads the file ahead.
  auto world = [&](const char* name, const char* description, const char* file, bool menu, bool editorSel,
                   bool leaderboard, bool optimized) {
    return std::make_shared<LocalWorldData>(name, description, file, BUILTIN_WORLD_DIR, menu, editorSel, leaderboard,
                                            none, optimized);
  };
  mAllGameTypes.clear();
  mAllGameTypes.reserve(7);
  mAllGameTypes.push_back(
      world("Velkora", "Steer your solar craft towards the sunset. Avoid shadows and darkness, and maximize points!",
            "Basic", true, true, true, true));
  mAllGameTypes.push_back(world("Shared Events", "", "SharedEvents", false, true, true, false));
  mAllGameTypes.push_back(world("The Void", "The default portal world.", "Void", debug, editor, false, true));
  mAllGameTypes.push_back(world("Sky City", "Portal world", "skycity", debug, editor, false, true));
  mAllGameTypes.push_back(world("Undersea", "Portal world", "fish", debug, editor, false, true));
  mAllGameTypes.push_back(world("Mysterious Forest", "Portal world", "trees", debug, editor, false, true));
  mAllGameTypes.push_back(world("Sunrise", "Portal world", "SunrisePortal", debug, editor, false, true));
  mAllGameTypes.push_back(world("Credits", "Playable Velkora credits", "Credits", true, true, false, true));

  mLocalPortalWorlds.clear();
  mLocalPortalWorlds.reserve(6);
  // The order matters: PortalWorldFailed picks by date seed modulo the list's size. With five
  // entries, seed 12 gives index 2, "Undersea". Adding or moving an entry changes which world a
  // given day gets.
  const std::pair<const char*, const char*> portals[] = {{"The Void", "Void"},
                                                         {"Sky City", "skycity"},
                                                         {"Undersea", "fish"},
                                                         {"Mysterious Forest", "trees"},
                                                         {"Sunrise", "SunrisePortal"}};
  for (const auto& [name, file] : portals)
    mLocalPortalWorlds.push_back(world(name, "", file, false, false, false, true));
}

// Fills the store from which EnterGameModeDelayed takes optimized worlds by file name. The local
// portal worlds are not walked here; they are covered because their files also stand in the
// catalogue as optimized. A portal file added to that list alone would not be preloaded.
void GameState::PreLoadWorldDefs() {
  for (const auto& entry : mAllGameTypes)
    if (entry && entry->optimizedLoad) PreLoadWorldDef(entry->localFile.name.value_or(""));
}

void GameState::SpawnMusicGenerator() {
  // Without a prefab there is no music, and an existing generator is kept, so a second call does
  // not start another.
  if (!mMusicGeneratorPrefab || mMusicGenerator) return;
  SceneObject* copy = engine::Instantiate(*mMusicGeneratorPrefab, engine::Vector3{}, engine::Quaternion::identity());
  copy->SetActive(true);
  MusicGenerator* music = copy->GetComponent<MusicGenerator>();
  mMusicGenerator = music ? music : copy->AddComponent<MusicGenerator>();
  mMusicGenerator->Init();
  if (persistentObjectRoot) copy->transform().SetParent(&persistentObjectRoot->transform(), true);
}

// Works in both directions: the integers start from the current options, and SerializeItem either
// stores them or replaces them with the saved values. Volumes are kept as whole hundredths and the
// cast drops the rest, so 0.759 is stored as 75 and comes back as 0.75.
void GameState::SerializeOptions(bool save) {
  auto music = static_cast<int32_t>(mOptions.mMusicVolume * 100.0f);
  auto sfx = static_cast<int32_t>(mOptions.mSfXVolume * 100.0f);
  SaveGame::SerializeItem(music, SaveKeys::option_MusicVolume, save, 100);
  SaveGame::SerializeItem(sfx, SaveKeys::option_SFXVolume, save, 100);
  if (save) {
    SaveGame::Save(false, false, false);
  } else {
    mOptions.mMusicVolume = static_cast<float>(music) / 100.0f;
    mOptions.mSfXVolume = static_cast<float>(sfx) / 100.0f;
  }
}

void GameState::SettingsSaved() { (void)SaveGame::GetInt(SaveKeys::SendStats, 0); }

// Contacts nothing: it lets one frame pass and then reports the check as finished.
engine::Routine GameState::CheckForGameUpdate() {
  co_await engine::WaitForNextFrame{};
  bFinishedVersionCheck = true;
}

void GameState::RequestServerInfo() {
  // Raised before the request starts and lowered by both outcome handlers. While it is up,
  // CheckDailyServerInfoUpdate sends no second request.
  waitingForServerInfo = true;
  // The answer may come after this object is gone; each callback asks the reference again and does
  // nothing when it yields null.
  engine::Ref<GameState> self(this);
  StartRoutine(Platform::GetServerInfo(
      [self](std::shared_ptr<CurrentServerInfo> info) {
        if (GameState* g = self.Get()) g->OnServerInfoReceived(std::move(info));
      },
      [self](std::string message) {
        if (GameState* g = self.Get()) g->OnServerInfoFailed(message);
      }));
}

// Asks for a new day once the current one has run out. After a check at 100 seconds, a call at 120
// returns early and one at 130 goes through.
void GameState::CheckDailyServerInfoUpdate() {
  constexpr float kCheckEverySeconds = 30;
  const float now = engine::Time::time();
  if (waitingForServerInfo || now - lastServerInfoCheckTime < kCheckEverySeconds) return;
  // Stamped before the day is examined, so the 30-second spacing also holds for checks that end
  // without a request.
  lastServerInfoCheckTime = now;
  // Before the first day has arrived the load sequence's own request is the one to wait for.
  if (todaysWorldTimeLeftMS < 0 || GetWorldTimeLeftMS() > 0) return;
  RequestServerInfo();
}

// A null answer ends the wait and clears serverInfo, but the date code, time left and portal world
// of the previous answer stay in use.
void GameState::OnServerInfoReceived(std::shared_ptr<CurrentServerInfo> info) {
  waitingForServerInfo = false;
  serverInfo = info;
  if (!info) {
    Log::Error("ServerInfo was null!");
    return;
  }
  if (info->portalWorld) portalWorldData = info->portalWorld;
  // This and the fetch time below form a pair: the time left is only true as of the moment it
  // arrived, so neither should be updated alone.
  todaysWorldTimeLeftMS = info->dateTimeLeft;
  timeLeftFetchedTime = engine::Time::time();
  DateCode = info->dateCode;
  // Sent after the date code and time left are stored, so a screen that reads them in its handler
  // sees the new day.
  if (SceneObject* screens = VantorCam.Get()) screens->BroadcastMessage("OnServerDateUpdated", false);
  Platform::SetLeaderboardDailyIndex(info->leaderboardIndex);
  StartRoutine(Platform::DownloadPortalLevel());
}

// Only the waiting flag changes; the data of the last good answer stays, and a later check is free
// to ask again.
void GameState::OnServerInfoFailed(const std::string& message) {
  waitingForServerInfo = false;
  Log::Warning("Couldnt' get server Info! Error: " + message);
}
