// The world: every scene object, the loaded scenes, time, the routine scheduler and the frame loop.
// One World is current at a time (the game has one; each test makes its own).
//
//   engine::World world;                        // becomes current
//   world.LoadScene("Main");                    // data/scenes/Main.json, additively
//   for (int i = 0; i < 600; ++i) world.Step(); // headless: fixed 1/60 s frames
//
// Frame order: input -> Update -> routines -> physics -> LateUpdate -> render -> OnPostRender ->
// end-of-frame waits -> OnGui -> deferred destroys. Engine modules plug in through phase hooks.
#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/Log.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/UpdateList.h"

namespace engine {

enum class FramePhase { Input, Physics, Render, PostRender, GuiBegin, GuiEnd, EndOfFrame, Count };

struct RoutineState {
  uint32_t index = 0;
  uint32_t generation = 0;
  uint64_t startOrder = 0;
  Routine::Handle handle;
  Component* owner = nullptr;
  uint32_t ownerSlot = 0;  // index in the owner's list, so a routine ending leaves it in constant time
  std::string name;
  detail::WaitKind wait = detail::WaitKind::None;
  double waitUntil = 0;  // time or frame number
  int64_t waitAfterFrame = 0;
  std::function<bool()> condition;
  std::shared_ptr<AsyncOperation> operation;
  RoutineHandle awaited;
  RoutineState* parent = nullptr;  // a routine that awaits this one as its child
  std::vector<RoutineState*> children;
  std::vector<RoutineHandle> waiters;
  bool running = false;  // inside resume()
  bool finished = false;
  bool stopRequested = false;
  bool inEndOfFrameList = false;
};

class World {
public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current world; aborts with a clear message if there is none.
  static World& Get();
  static World* TryGet() { return sCurrent; }

  // --- Frame loop --------------------------------------------------------------------------------------
  // Advances one frame. dt < 0 uses the world's clock: a fixed 1/60 s when fixed-step (the default), else
  // the real time since the last frame, capped at 1/3 s.
  void Step(float dt = -1.0f);
  void SetFixedStep(bool fixed) { mFixedStep = fixed; }
  bool fixedStep() const { return mFixedStep; }
  // The wall clock the world reads when not fixed-step; tests put a clock of their own in its place.
  using Clock = std::chrono::steady_clock::time_point (*)();
  void SetClock(Clock clock);
  // A hook runs at its phase every frame, in the order added. Returns an id for RemoveHook.
  int AddHook(FramePhase phase, std::function<void()> fn);
  void RemoveHook(int id);
  bool inFrame() const { return mInFrame; }

  // --- Time --------------------------------------------------------------------------------------------
  float time() const { return static_cast<float>(mTime); }
  double timeAsDouble() const { return mTime; }
  float deltaTime() const { return mDeltaTime; }
  float unscaledTime() const { return static_cast<float>(mUnscaledTime); }
  float unscaledDeltaTime() const { return mUnscaledDeltaTime; }
  float realtimeSinceStartup() const;
  // Real seconds since the world began, read once at the start of this frame: the wall clock when not
  // fixed-step (uncapped, unlike the frame clock), else the fixed clock, so headless runs stay reproducible.
  double frameRealtime() const { return mFrameRealtime; }
  float timeSinceLevelLoad() const { return static_cast<float>(mTime - mLevelLoadTime); }
  int64_t frameCount() const { return mFrameCount; }
  float timeScale() const { return mTimeScale; }
  void SetTimeScale(float s) { mTimeScale = s < 0 ? 0 : s; }

  // --- Objects -----------------------------------------------------------------------------------------
  SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // Deep copy of a hierarchy; Refs inside the copied hierarchy point into the copy, others are kept.
  SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                           Transform* parent = nullptr);
  // Destroyed at the end of the frame (or once delay seconds of scaled time have passed).
  void Destroy(Object* o, float delay = 0.0f);
  // Unlinked and deactivated now (Refs go empty); storage freed after the frame's callbacks return.
  void DestroyImmediate(Object* o);
  // Moves a root object into the persistent scene, which is never unloaded.
  void DontDestroyOnLoad(SceneObject* o);
  // Templates: hidden objects that are never found or updated and are kept inactive.
  void MarkTemplate(SceneObject* o);
  SceneObject& persistentRoot();

  // Root objects of every scene, in creation order.
  const std::vector<SceneObject*>& roots() const {
    CompactRoots();
    return mRoots;
  }
  size_t objectCount() const { return mObjectCount; }

  SceneObject* Find(const std::string& nameOrPath) const;
  SceneObject* FindWithTag(const std::string& tag) const;
  std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (SceneObject* r : mRoots) {
      if (!r || r->mHidden) continue;
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (SceneObject* r : mRoots)
      if (r && !r->mHidden) r->GetComponentsInChildren(out, includeInactive);
    return out;
  }

  // --- Scenes ------------------------------------------------------------------------------------------
  // Loads data/scenes/<name>.json additively; returns the scene id (0 is the persistent scene), -1 on a
  // file that cannot be read or whose objects nest more than kMaxSceneDepth deep. Bad content is logged and
  // skipped.
  static constexpr size_t kMaxSceneDepth = 256;  // the XML reader's limit too
  int LoadScene(const std::string& name);
  int LoadSceneFromText(const std::string& text, const std::string& label);
  // Loads data/<resourcePath>.json additively (screens: "ui/Demo"); the scene is named by the path. -1 on a
  // file that cannot be read.
  int LoadSceneFile(const std::string& resourcePath);
  void UnloadScene(int sceneId);
  bool IsSceneLoaded(int sceneId) const;
  int SceneIdByName(const std::string& name) const;
  int currentScene() const { return mCurrentScene; }
  void SetCurrentScene(int sceneId) { mCurrentScene = sceneId; }

  // --- Routines ----------------------------------------------------------------------------------------
  RoutineHandle StartRoutine(Component& owner, const std::string& name, Routine routine);
  void StopRoutine(RoutineHandle h);
  size_t runningRoutines() const { return mRoutineCount; }
  RoutineState* RoutineFromHandle(RoutineHandle h) const;

  // --- Application events ------------------------------------------------------------------------------
  void SendApplicationFocus(bool focused);
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend struct detail::WaitAwaiter;
  static inline World* sCurrent = nullptr;
  World* mPrevious = nullptr;

  // Components.
  void RegisterAttached(Component& c);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c, bool stopRoutines = false);
  void AddToUpdateList(Component& c);
  void RemoveFromUpdateList(Component& c);
  void FlushUpdateList();
  // The per-frame passes, and the list of components with application hooks.
  enum Pass { kUpdatePass, kLateUpdatePass, kPostRenderPass, kGuiPass, kApplicationPass, kPassCount };
  void RunUpdate(Pass pass, void (Component::*hook)());
  void ForEachLiveComponent(const std::function<void(Component&)>& fn);

  // Scenes: `file` names the source in log lines.
  int LoadSceneText(const std::string& text, const std::string& label, const std::string& file);

  // Objects.
  void AddRoot(SceneObject* o);
  void RemoveRoot(SceneObject* o);
  void CompactRoots() const;
  void DestroyObjectNow(SceneObject* o);
  void DestroyComponentNow(Component* c);
  void FreeGraveyard();
  void RunDeferredDestroys();
  SceneObject* CopyHierarchy(const SceneObject& src, Transform* parent, std::vector<std::pair<Object*, Object*>>& map);
  // src alone, without its children.
  SceneObject* CopyObject(const SceneObject& src, Transform* parent, std::vector<std::pair<Object*, Object*>>& map);

  // Routines.
  RoutineState* AllocRoutine();
  void RunStep(RoutineState* s);
  void FinishRoutine(RoutineState* s, bool resumeWaiters);
  void StopRoutineState(RoutineState* s);
  void RunRoutines();
  void RunEndOfFrame();
  bool WaitOver(const RoutineState& s) const;
  void CompactRoutines();

  bool mFixedStep = true;
  bool mInFrame = false;
  double mTime = 0, mUnscaledTime = 0, mLevelLoadTime = 0;
  float mDeltaTime = 0, mUnscaledDeltaTime = 0;
  float mTimeScale = 1;
  int64_t mFrameCount = 0;
  Clock mClock = &std::chrono::steady_clock::now;
  std::chrono::steady_clock::time_point mStartClock, mLastFrameClock;
  double mFrameRealtime = 0;
  double RealtimeNow() const;

  mutable std::vector<SceneObject*> mRoots;  // may hold holes (null) until compacted
  mutable size_t mRootHoles = 0;
  size_t mObjectCount = 0;
  std::vector<std::unique_ptr<Object>> mGraveyard;
  struct PendingDestroy {
    RefBase* dummy;
  };
  struct TimedDestroy {
    uint32_t index, generation;
    double at;
  };
  std::vector<TimedDestroy> mDestroyQueue;
  static constexpr double kNever = 1e300;
  double mNextDestroyAt = kNever;  // the earliest `at` in the queue
  SceneObject* mPersistentRoot = nullptr;

  struct SceneInfo {
    int id;
    std::string name;
  };
  std::vector<SceneInfo> mScenes;
  int mNextSceneId = 1;
  int mCurrentScene = 0;

  // A component joins the passes its class has hooks for; one enabled during a pass waits in mUpdateAdds and
  // joins at the start of the next pass.
  UpdateList mPasses[kPassCount];
  std::vector<Component*> mUpdateAdds;
  uint64_t mNextSequence = 1;
  // Handles, not pointers: a component destroyed before its first frame simply drops out.
  std::vector<Ref<Component>> mPendingStart;

  std::vector<std::unique_ptr<RoutineState>> mRoutineSlots;
  std::vector<uint32_t> mFreeRoutineSlots;
  std::vector<RoutineState*> mRoutineOrder;  // start order
  std::vector<RoutineState*> mEndOfFrame;
  std::vector<RoutineState*> mEndOfFrameRunning;
  uint64_t mNextRoutineOrder = 1;
  size_t mRoutineCount = 0;

  struct Hook {
    int id;
    std::function<void()> fn;
  };
  std::vector<Hook> mHooks[static_cast<int>(FramePhase::Count)];
  int mNextHookId = 1;
};

// Time of the current world.
namespace Time {
inline float time() { return World::Get().time(); }
inline float deltaTime() { return World::Get().deltaTime(); }
inline float unscaledTime() { return World::Get().unscaledTime(); }
inline float unscaledDeltaTime() { return World::Get().unscaledDeltaTime(); }
inline float realtimeSinceStartup() { return World::Get().realtimeSinceStartup(); }
inline float timeSinceLevelLoad() { return World::Get().timeSinceLevelLoad(); }
inline int64_t frameCount() { return World::Get().frameCount(); }
inline float timeScale() { return World::Get().timeScale(); }
inline void SetTimeScale(float s) { World::Get().SetTimeScale(s); }
}  // namespace Time

// Shorthands on the current world.
inline void Destroy(Object* o, float delay = 0.0f) { World::Get().Destroy(o, delay); }
inline void DestroyImmediate(Object* o) { World::Get().DestroyImmediate(o); }
inline SceneObject* Instantiate(const SceneObject& o, Vector3 p, Quaternion r, Transform* parent = nullptr) {
  return World::Get().Instantiate(o, p, r, parent);
}
inline SceneObject* Instantiate(const SceneObject& o, Transform* parent = nullptr) {
  return World::Get().Instantiate(o, parent);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Get().FindObjectOfType<T>(includeInactive);
}

}  // namespace engine
