/*
 * Finds events by dotted path and starts them as coroutines on the object that triggers them.
 * Reset binds the manager to a world and resolves the events its object definitions name;
 * ExecuteEvent then tests an event's requirements and hands it to StartEventRoutine, which goes
 * through StartBoundedRoutine just as delayed events do. The counters behind the limits are static
 * and so shared by all instances, while the lookup table, current world and context counter belong
 * to one instance. Init has to come before the first Reset, or paths to shared events do not
 * resolve.
 */
#include "world/GameEventStateManager.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "world/GE_Spawn.h"
#include "world/GameEventBase.h"
#include "world/GameEventGroup.h"
#include "world/SpawnObjectInfo.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldDefinition.h"
#include "world/WorldSaveLoad.h"

using engine::Log;

ENGINE_REGISTER_COMPONENT(GameEventStateManager)

GameEventStateManager::GameEventStateManager() : sharedEventContainer(sSharedEvents) {
  eventLookupTable.reserve(150);
}

GameEventStateManager::~GameEventStateManager() = default;

// A destroyed manager reads as null through the Ref, so the next call makes a new one, whose
// constructor picks up the shared events from the static pointer. Callers have to expect null when
// there is no World.
GameEventStateManager* GameEventStateManager::Instance() {
  if (GameEventStateManager* m = m_Singleton.Get()) return m;
  if (!engine::World::TryGet()) return nullptr;
  engine::SceneObject* o = engine::SceneObject::Create("GameEventStateManager");
  GameEventStateManager* m = o->AddComponent<GameEventStateManager>();
  m_Singleton = m;
  return m;
}

void GameEventStateManager::OnDestroy() {
  // Only the registered instance clears the reference, so destroying another one leaves the
  // current manager reachable.
  if (m_Singleton.Get() == this) m_Singleton = nullptr;
}

// Expects that no event routine is still alive: a LiveRoutine destroyed afterwards would take the
// count below zero.
void GameEventStateManager::ResetProcessState() {
  m_Singleton = nullptr;
  sSharedEvents.reset();
  sLiveRoutines = 0;
  sStartDepth = 0;
  sRefusingRoutines = sRefusingDepth = sRefusingSpawns = false;
  sEventSpawns.clear();
}

void GameEventStateManager::Init() {
  std::unique_ptr<WorldSaveData> data =
      WorldSaveLoad::LoadFromFile("SharedEvents", false, GameState::BUILTIN_WORLD_DIR, true);
  // Ownership moves to the static pointer, which outlives any single manager. If loading gives
  // nothing, the earlier value stays.
  if (data && data->worldDef) sSharedEvents = std::shared_ptr<WorldDefinition>(std::move(data->worldDef));
  // The manager may have been made before the load, with the pointer as it was then, so it is
  // updated here as well.
  if (GameEventStateManager* m = Instance()) m->sharedEventContainer = sSharedEvents;
}

void GameEventStateManager::Cleanup() {
  // Events run on their source objects, so this does not stop them.
  StopAllRoutines();
  mContextIDCounter = 0;
}

void GameEventStateManager::Reset(WorldDefinition* world, bool) {
  if (!sharedEventContainer) Log::Warning("Shared event container was null!");
  Cleanup();
  // Worlds are compared by address, so the same object given again keeps its cache and resolved
  // events, and only the context ids restart.
  if (world == currentWorld) return;
  // The new world has to be set and the table cleared before the loop below, because
  // FindEventFromPath reads both and would otherwise return events of the previous world.
  currentWorld = world;
  ++sWorldGeneration;
  eventLookupTable.clear();
  if (!world) return;
  for (size_t i = 0; i < world->ObjectDefinitions.size(); ++i) {
    SpawnObjectInfo& def = world->ObjectDefinitions[i];
    if (def.GameEventName.empty()) continue;
    def.gameEvent = FindEventFromPath(def.GameEventName);
    if (!def.gameEvent) Log::Warning("Couldn't find event: " + def.GameEventName);
  }
}

GameEventBase* GameEventStateManager::FindInTree(WorldDefinition* world, const std::vector<std::string_view>& parts) {
  if (!world || !world->gameEvents.rootGroup) return nullptr;
  GameEventBase* node = world->gameEvents.rootGroup.get();
  // For the path "Waves.First", this looks for Waves among the root's children, then for First
  // among the children of Waves.
  for (std::string_view part : parts) {
    node = node->FindDirectChild(part);
    if (!node) return nullptr;
  }
  return node;
}

GameEventBase* GameEventStateManager::FindEventFromPath(const std::string& eventPath) {
  if (auto it = eventLookupTable.find(eventPath); it != eventLookupTable.end()) return it->second;
  // The parts are views into eventPath and are good only during this call. The vector is a member
  // so that its storage is reused between lookups.
  mPathParts.clear();
  std::string_view rest = eventPath;
  for (;;) {
    const size_t dot = rest.find('.');
    // For "A.B.C" this takes A, then B, then C. On the last round dot is npos, so substr returns
    // the whole remainder.
    mPathParts.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  // The world's own tree is searched first, so its event hides a shared one with the same path.
  GameEventBase* found = FindInTree(currentWorld, mPathParts);
  if (!found) found = FindInTree(sharedEventContainer.get(), mPathParts);
  // Misses are not cached: the editor may add the event later.
  if (found) eventLookupTable.emplace(eventPath, found);
  return found;
}

void GameEventStateManager::ExecuteEvent(GameEventBase* evt, SpawnObjectScriptBase* sourceObject, int32_t contextId) {
  // The id is taken before the conditions are tested, so a blocked event still uses one up.
  const int32_t context = contextId == -1 ? mContextIDCounter++ : contextId;
  if (!evt) return;
  if (!sourceObject) {
    Log::Warning("Game event " + evt->GetLabel() + " has no source object to run on; not run");
    return;
  }
  if (evt->MeetsRequirements()) StartEventRoutine(*evt, *sourceObject, context);
}

bool GameEventStateManager::ExecuteEvent(const std::string& eventPath, SpawnObjectScriptBase* sourceObject,
                                         int32_t contextID, bool warnIfMissing) {
  if (GameEventBase* evt = FindEventFromPath(eventPath)) {
    ExecuteEvent(evt, sourceObject, contextID);
    // True means the event was found, not that it started: its conditions, a null source or a
    // limit can still keep it from running.
    return true;
  }
  if (warnIfMissing) Log::Info("Warning: Couldn't find game event: " + eventPath);
  return false;
}

void GameEventStateManager::ExecuteEventsForSpawnObject(SpawnObjectScriptBase* root, SpawnObjectInfo* objInfo,
                                                        float delay) {
  if (!root || !objInfo) return;
  // The two lists are paired by index, so with unequal sizes nothing is run, neither the events of
  // the parts nor the object's own.
  if (objInfo->childrenSpawnInfos.size() != root->childSpawnables.size()) {
    Log::Info("Mismatched childSpawnables.Length: " + std::to_string(root->childSpawnables.size()) +
              " and objInfo.ChildrenSpawnInfos.Count: " + std::to_string(objInfo->childrenSpawnInfos.size()) +
              " in ExecuteEventsForSpawnObject!");
    return;
  }
  for (size_t i = 0; i < root->childSpawnables.size(); ++i) {
    const SpawnObjectChild& entry = objInfo->childrenSpawnInfos[i];
    SpawnObjectInfo* childDef = entry.childLink;
    if (!childDef) {
      Log::Warning("Couldn't find ChildLink for " + objInfo->id);
      continue;
    }
    SpawnObjectScriptBase* child = root->childSpawnables[i].Get();
    // Delays add up down the tree: a delay of 1 here and an eventDelay of 0.5 start the part's
    // event after 1.5 seconds. A part that is not dynamic is skipped together with everything
    // attached to it.
    if (child && childDef->isDynamic) ExecuteEventsForSpawnObject(child, childDef, delay + entry.eventDelay);
  }
  engine::SceneObject& obj = root->gameObject();
  if (engine::Application::isDevelopmentBuild() && !obj.activeInHierarchy())
    Log::Error("ExecuteEvent_Internal called on disabled object: " + objInfo->id + " Root object name: " + obj.name() +
               " delay: " + std::to_string(delay) + " activeSelf: " + (obj.activeSelf() ? "true" : "false"));
  if (!objInfo->gameEvent) return;
  // Without a delay the event's requirements are tested at once; with one they are tested only
  // after the wait, and the context id is also taken then.
  if (delay != 0)
    StartBoundedRoutine(*root, ExecuteEventDelayed(objInfo->gameEvent, root, delay), "a delayed event");
  else
    ExecuteEvent(objInfo->gameEvent, root, -1);
}

engine::Routine GameEventStateManager::ExecuteEventDelayed(GameEventBase* evt, engine::Ref<SpawnObjectScriptBase> sourceObj,
                                                           float delay) {
  LiveRoutine live;
  // evt is a plain pointer into an event tree, and that tree has to outlive the wait.
  co_await engine::WaitForSeconds{delay};
  // The manager may have gone meanwhile; the event still belongs to the source it was meant for.
  if (GameEventStateManager* m = Instance()) m->ExecuteEvent(evt, sourceObj.Get(), -1);
}

// ---------------------------------------------------------------------------------------------------------
// Bounds

bool GameEventStateManager::Refuse(bool& refusing, bool over, const std::string& message) {
  // The flag marks that the present run of refusals has been logged. The first call below the
  // limit clears it, so a later run is logged again.
  if (!over) {
    refusing = false;
    return false;
  }
  if (!refusing) Log::Warning(message);
  refusing = true;
  return true;
}

engine::RoutineHandle GameEventStateManager::StartBoundedRoutine(engine::Component& owner, engine::Routine routine,
                                                                 const char* what) {
  if (Refuse(sRefusingRoutines, sLiveRoutines >= kMaxLiveEventRoutines,
             std::string("Game events: ") + std::to_string(kMaxLiveEventRoutines) +
                 " event routines are running; not starting " + what + " on " + owner.gameObject().name() +
                 " (and, until some end, no more)"))
    return {};
  // An event that starts itself would otherwise recurse within one step until the stack runs out.
  if (Refuse(sRefusingDepth, sStartDepth >= kMaxStartDepth,
             std::string("Game events: events started each other ") + std::to_string(kMaxStartDepth) +
                 " deep within one step; not starting " + what + " on " + owner.gameObject().name() +
                 ". Does an event run itself?"))
    return {};
  // A routine runs up to its first wait inside StartRoutine, so events it starts in that stretch
  // nest here and raise the depth. A chain that waits between starts does not add up, because the
  // depth drops again on return.
  ++sStartDepth;
  engine::RoutineHandle h = owner.StartRoutine(std::move(routine));
  --sStartDepth;
  return h;
}

engine::RoutineHandle GameEventStateManager::StartEventRoutine(GameEventBase& evt, SpawnObjectScriptBase& source,
                                                               int32_t contextID) {
  return StartBoundedRoutine(source, evt.Execute(&source, contextID), evt.KindName());
}

bool GameEventStateManager::MaySpawnEventObject() {
  // Below the cap the list may still hold objects long gone, so its size is an upper bound on how
  // many are alive.
  if (sEventSpawns.size() >= static_cast<size_t>(kMaxEventSpawnedObjects)) {
    // Only at the cap: forget what has gone back to its pool or been destroyed since.
    std::erase_if(sEventSpawns, [](const engine::Ref<engine::SceneObject>& r) {
      engine::SceneObject* o = r.Get();
      if (!o || !o->activeInHierarchy()) return true;
      SpawnObjectScriptBase* s = o->GetComponent<SpawnObjectScriptBase>();
      // An active object without this script keeps its place in the count; one with it gives the
      // place up once it is marked recycled.
      return s && s->recycled;
    });
  }
  return !Refuse(sRefusingSpawns, sEventSpawns.size() >= static_cast<size_t>(kMaxEventSpawnedObjects),
                 "Game events: " + std::to_string(kMaxEventSpawnedObjects) +
                     " objects spawned by events are alive; spawning no more until some go");
}

void GameEventStateManager::NoteEventSpawn(engine::SceneObject* obj) {
  // The whole cap is reserved at the first spawn, so the list does not reallocate as long as
  // callers ask MaySpawnEventObject first.
  if (sEventSpawns.capacity() == 0) sEventSpawns.reserve(kMaxEventSpawnedObjects);
  sEventSpawns.emplace_back(obj);
}

bool GameEventStateManager::IsRunObject(engine::SceneObject* obj) {
  if (!obj) return false;
  SpawnObjectScriptBase* owner = GE_Spawn::FindParentScriptable(&obj->transform());
  if (!owner || owner->classIdx < 0) return false;
  GameState* game = GameState::Instance();
  // Without a GameState there is no camera or player to look up, so ownership alone decides.
  if (!game) return true;
  const engine::Transform& t = obj->transform();
  // Destroying an object takes everything beneath it along, so an ancestor of the camera or the
  // player is refused even when it belongs to a spawned object.
  if (engine::SceneObject* cam = game->primaryCamera.Get(); cam && cam->transform().IsChildOf(&t)) return false;
  if (Player* p = game->mPlayer.Get(); p && p->transform().IsChildOf(&t)) return false;
  return true;
}
