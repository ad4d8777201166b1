// Stand-ins for the parts of the game that the game controller and the craft drive but that are not built
// yet: the spawn manager, the music director, the world editor, the
// frame-rate counter, the score-service client, parts of the analytics, and the world entry. Each is named
// after the class and operation it stands for (seam::WorldSpawnManager::StartRound stands for
// WorldSpawnManager.StartRound) and does only what can honestly be done today, usually nothing; the first
// call of each says so in the log. When the real part lands, its seam goes and the call sites drop the
// "seam::" prefix.
//
// Every seam call, and every call of a real neighbour that the controller's run lifecycle makes, is noted
// in the call journal while one is recording, so tests can check the order in which the controller drives
// its neighbours:
//
//   CallJournal::Begin();
//   game->StartRound(false);
//   std::vector<std::string> calls = CallJournal::End();   // "FPSCounter.StartFPSMeasurement", ...
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CurrentGameState.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "progression/PlayerStatType.h"

class WorldDefinition;
class WorldInfo;
class SpawnObjectScriptBase;
class SunPivot;
class PlayerCurrentStats;
class Player;
namespace engine {
class AudioClip;
class AudioSource;
class Material;
class Texture;
}  // namespace engine

// The ordered record of the controller's calls to its neighbours. Off (and free) unless a test records.
class CallJournal {
public:
  static void Begin();
  static std::vector<std::string> End();
  static bool recording() { return sRecording; }
  static void Note(std::string_view call);

private:
  static inline bool sRecording = false;
  static inline std::vector<std::string> sCalls;
};

namespace seam {

// Says once per program that `operation` is not built yet, and notes the call (unless the caller notes a
// more telling entry itself).
void NotBuilt(const char* operation, bool note = true);

// The spawn manager of a world: lives on the copy of the controller's spawn-manager template.
class WorldSpawnManager : public engine::Component {
  ENGINE_COMPONENT(WorldSpawnManager)
  // Would clear the field or set up the world, spawn and start the craft, seed the day's random generator
  // and choose the first region's patterns.
  void StartRound(WorldDefinition* worldDef);
  void CleanupWorld(bool exitingMode);
  void AddRoundCleanupObj(engine::SceneObject* obj);
  static void StaticInit();
  // Tags of the field's objects: spawned buildings and their templates, and merged parts on their way out.
  static constexpr const char* TAG_BUILDINGS = "buildings";
  static constexpr const char* TAG_DELETE_ME = "delete_me";
  // Would store and return the pickups' magnet scale; 1 until pickups exist.
  static float CalculatePowerupScale();
  // Would take an instance of class classIdx from its pool; there are no pools yet, so it copies the class's
  // template from the current world (none without one).
  SpawnObjectScriptBase* GetBuildingFromBucket(int32_t classIdx, engine::Vector3 position, engine::Quaternion rotation,
                                               bool executeSpawnEvents);
  // Does what recycling can without pools: marks the object recycled, runs its recycle hooks when asked,
  // clears its per-use state, hides and detaches it. It is not pushed into a pool (there is none yet).
  void RecycleBuildingIntoBucket(SpawnObjectScriptBase* building, int32_t classIdx, bool notifyRecycle,
                                 bool deferDisable);
  // Live copies placed by spawn events, counted by key (tag or object id); recycling a copy uncounts it.
  void RegisterSpawnEventForObjectDef(const std::string& objectID);
  int32_t GetSpawnCountForObjectDef(const std::string& objectID) const;
  // Whether the position lies in the craft's visible wedge, widened by checkRadius; true until the wedge exists.
  bool ObjectIsRelevantToPlayer(engine::Vector3 position, float checkRadius) const;
  std::map<std::string, int32_t> spawnEventCounts;
  // The craft it spawned (none yet).
  engine::Ref<Player> mPlayer;
  int32_t currentStage = 0;
  // Objects to destroy with the run (the "GameStartEvent" object among them).
  std::vector<engine::Ref<engine::SceneObject>> roundCleanupObjs;
};

// The music director: lives on the copy of the controller's music template.
class MusicGenerator : public engine::Component {
  ENGINE_COMPONENT(MusicGenerator)
  void Init();
  void SetGameState(CurrentGameState state);
  void StartRound();
  void StopAll();
  // Would play the clip once at the effects volume on the main camera's source.
  void PlayOneShotFX(const std::shared_ptr<engine::AudioClip>& clip, float volume);
  // The same on a given audio source: played once on it at the volume.
  void PlayOneShotFX(const std::shared_ptr<engine::AudioClip>& clip, engine::AudioSource* source, float volume);
  void PlayerJumped();
  CurrentGameState lastState = GS_Unititialized;
};

// The sun's operations that the sun's own work will bring (the override stack exists already).
class SunPivotOps {
public:
  static void Init(SunPivot& sun);
  static void SetPlayer(SunPivot& sun, Player* player);
  static void ResetRound(SunPivot& sun, WorldDefinition* worldDef);
  static void BeginRound(SunPivot& sun);
  static void EndRound(SunPivot& sun);
};

// The world editor: lives on the copy of the controller's editor template.
class WorldEditor : public engine::Component {
  ENGINE_COMPONENT(WorldEditor)
  void Init();
  // No editor can load a world yet: false, so edit mode is not entered for a test run's return.
  bool LoadWorldDef(const std::string& fileName, const std::string& filePath);
};

// The frame-rate counter: a real measurement (frames over unscaled seconds), so the low-frame-rate offer is
// made on the truth.
class FPSCounter {
public:
  static void StartFPSMeasurement();
  static float EndFPSMeasurement();
  static void ReportFPSMeasurement(float average);

private:
  static inline int64_t sStartFrame = 0;
  static inline float sStartTime = 0;
};

class OstrelAnalytics {
public:
  static void Enable();
  static void StartPlaying();
  static void StartRound();
  static void UpdatePlaytime();
  // The "Level_Up" event with the new level, on every level-up.
  static void SendLevelUp(int32_t level);
};

class OstrelUser {
public:
  static void Instance();
};

// World entry and portal trips.
class WorldEntry {
public:
  // Would load the world and start a run; no world can be entered yet, so onFailed is called.
  static void EnterGameMode(const std::shared_ptr<WorldInfo>& worldInfo, const std::function<void()>& onSuccess,
                            const std::function<void()>& onFailed);
  static void DoPortalWorldSequence();
};

// Screen operations the controller calls that the screens do not have yet.
class ScreenOps {
public:
  // VantorScreen_GameHud.ActivatePause: the pause panel.
  static void ActivatePause(engine::Component* gameHud);
  // VantorScreen_ObjectivesPanel.UpdateSelectedAbilities(player).
  static void UpdateSelectedAbilities(engine::Component* objectivesPanel, Player* player);
  // VantorScreen_Worlds.EnableScreenWithMode(LevelEditor).
  static void EnableWorldsScreenInEditorMode(engine::Component* worldsScreen);
  // The worlds screen's browse mode (LevelEditor 1, UserWorlds 2), set before it opens.
  static void SetWorldsScreenMode(engine::Component* worldsScreen, int32_t mode);
  // The launch screen's news panel, decided after sign-in (signed in or not).
  static void DecideNewsPanel(engine::Component* launchScreen, bool signedIn);
  // VantorScreen_Worlds.SetDirty: the worlds screen shows newly unlocked worlds (after a level-up or a reset).
  static void SetWorldsDirty(bool listDirty, bool unlocksDirty);
  // VantorScreen_Badge.SetDecalToMaterial: a decal texture onto a wing's decal material.
  static void SetDecalToMaterial(engine::Material* material, const std::shared_ptr<engine::Texture>& texture);
};

// Back to a fresh program: every "not built" notice may be given again. Tests use it.
void ResetProcessState();

}  // namespace seam
