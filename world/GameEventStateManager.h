// The runner of scripted game events. It finds events by dotted path in the current world's event tree and,
// failing that, in the shared events every world can use ("SharedEvents", loaded once at start-up); it hands
// out context ids; it starts an event as a routine on the object that triggers it (so the event stops with
// that object); and when a dynamic object is placed in the field it runs the events of the object and its
// attached parts with their delays.
//
//   GameEventStateManager::Init();                                  // once, at start-up
//   GameEventStateManager* events = GameEventStateManager::Instance();
//   events->Reset(worldDef, false);                                 // every run start
//   events->ExecuteEvent("CameraShakes.Crash", craftSource, -1, true);
//
// World files are outside input, so the runner bounds what a script can start: live event routines, objects
// spawned by events and how deeply events may start each other within one step are capped, each refusal
// logged once until the count falls below the cap again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

class GameEventBase;
class SpawnObjectInfo;
class SpawnObjectScriptBase;
class WorldDefinition;
class WorldSaveData;
namespace engine {
class SceneObject;
}

class GameEventStateManager : public engine::Component {
  ENGINE_COMPONENT(GameEventStateManager)
  GameEventStateManager();
  GameEventStateManager(const GameEventStateManager&) = default;
  ~GameEventStateManager() override;

  // Generous bounds on what one world's script may hold at once.
  static constexpr int32_t kMaxLiveEventRoutines = 8192;
  static constexpr int32_t kMaxEventSpawnedObjects = 1024;
  static constexpr int32_t kMaxStartDepth = 64;

  // The instance; made on first use (a scene object of its own) while a scene runs.
  static GameEventStateManager* Instance();
  // Loads the shared events. Once, at start-up.
  static void Init();

  int32_t mContextIDCounter = 0;
  // The world "SharedEvents"; its definition's tree answers the paths a world does not define.
  std::shared_ptr<WorldDefinition> sharedEventContainer;
  WorldDefinition* currentWorld = nullptr;
  std::unordered_map<std::string, GameEventBase*> eventLookupTable;

  // Stops the routines of the manager's own component; the context ids start again at 0.
  void Cleanup();
  // Prepares the runtime for a world: context ids from 0; the cache and the object definitions' events are
  // resolved again only when the world is another one than last time. editMode changes nothing.
  void Reset(WorldDefinition* world, bool editMode);
  GameEventBase* FindEventFromPath(const std::string& eventPath);
  // Changes whenever Reset is given another world: what was found in the last one is no longer good.
  uint32_t worldGeneration() const { return sWorldGeneration; }
  // Runs the event now on the source (context -1: a new one), when its conditions hold. Does not wait for it.
  void ExecuteEvent(GameEventBase* evt, SpawnObjectScriptBase* sourceObject, int32_t contextId);
  // The same by path; false (and, asked to, the line "Warning: Couldn't find game event: ") when nothing has it.
  bool ExecuteEvent(const std::string& eventPath, SpawnObjectScriptBase* sourceObject, int32_t contextID,
                    bool warnIfMissing);
  // The events of a placed object and of its dynamic attached parts, each part after its accumulated delay.
  void ExecuteEventsForSpawnObject(SpawnObjectScriptBase* root, SpawnObjectInfo* objInfo, float delay);
  engine::Routine ExecuteEventDelayed(GameEventBase* evt, engine::Ref<SpawnObjectScriptBase> sourceObj, float delay);

  // --- Bounds, used by every event that starts another routine or spawns an object -----------------------
  // Starts evt's routine on source in that context, unless a bound says no (then an empty handle, which
  // reads as finished).
  static engine::RoutineHandle StartEventRoutine(GameEventBase& evt, SpawnObjectScriptBase& source, int32_t contextID);
  // Starts a helper routine of an event (a delay, a wave's growth, a follow) under the same bounds.
  static engine::RoutineHandle StartBoundedRoutine(engine::Component& owner, engine::Routine routine, const char* what);
  // Whether one more object may be spawned by an event; when yes, the caller records it with NoteEventSpawn.
  static bool MaySpawnEventObject();
  static void NoteEventSpawn(engine::SceneObject* obj);
  static int32_t LiveEventRoutines() { return sLiveRoutines; }
  // Whether events may destroy or drop an object that is not itself a pooled spawn: a part of one of the run's
  // spawned objects, holding neither the camera nor the craft.
  static bool IsRunObject(engine::SceneObject* obj);

  // One live event routine, counted for as long as the routine's frame exists: the first local of every
  // event routine.
  class LiveRoutine {
  public:
    LiveRoutine() { ++sLiveRoutines; }
    ~LiveRoutine() { --sLiveRoutines; }
    LiveRoutine(const LiveRoutine&) = delete;
    LiveRoutine& operator=(const LiveRoutine&) = delete;
  };

  // Back to a fresh program (tests).
  static void ResetProcessState();

  void OnDestroy() override;

private:
  static bool Refuse(bool& refusing, bool over, const std::string& message);
  static GameEventBase* FindInTree(WorldDefinition* world, const std::vector<std::string_view>& parts);

  static inline engine::Ref<GameEventStateManager> m_Singleton;
  static inline std::shared_ptr<WorldDefinition> sSharedEvents;
  static inline int32_t sLiveRoutines = 0;
  static inline uint32_t sWorldGeneration = 1;
  static inline int32_t sStartDepth = 0;
  static inline bool sRefusingRoutines = false;
  static inline bool sRefusingDepth = false;
  static inline bool sRefusingSpawns = false;
  static inline std::vector<engine::Ref<engine::SceneObject>> sEventSpawns;
  std::vector<std::string_view> mPathParts;
};
