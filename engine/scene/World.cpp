#include "engine/scene/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "engine/io/Log.h"

namespace engine {

World::World() : mPrevious(sCurrent) {
  sCurrent = this;
  mStartClock = mLastFrameClock = std::chrono::steady_clock::now();
  mScenes.push_back({0, "DontDestroyOnLoad"});
  mCurrentScene = mNextSceneId++;
  mScenes.push_back({mCurrentScene, "Untitled"});
}

World::~World() {
  // Tear down as a frame would: objects first (their OnDisable/OnDestroy may still reach the world), then
  // whatever is left in the graveyard.
  CompactRoots();
  auto roots = mRoots;
  for (SceneObject* r : roots)
    if (r->IsAlive()) DestroyObjectNow(r);
  FreeGraveyard();
  for (auto& s : mRoutineSlots)
    if (s && s->handle) s->handle.destroy();
  if (sCurrent == this) sCurrent = mPrevious;
}

World& World::Get() {
  if (!sCurrent) {
    std::fprintf(stderr, "No engine::World exists. Create one (engine::World world;) before using the scene.\n");
    std::abort();
  }
  return *sCurrent;
}

void World::SetClock(Clock clock) {
  mClock = clock ? clock : &std::chrono::steady_clock::now;
  mStartClock = mLastFrameClock = mClock();
  mFrameRealtime = RealtimeNow();
}

double World::RealtimeNow() const {
  if (mFixedStep) return mUnscaledTime;
  return std::chrono::duration<double>(mClock() - mStartClock).count();
}

float World::realtimeSinceStartup() const { return static_cast<float>(RealtimeNow()); }

int World::AddHook(FramePhase phase, std::function<void()> fn) {
  mHooks[static_cast<int>(phase)].push_back({mNextHookId, std::move(fn)});
  return mNextHookId++;
}

void World::RemoveHook(int id) {
  for (auto& list : mHooks)
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].id == id) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
}

// ---------------------------------------------------------------------------------------------------------
// Frame loop

void World::Step(float dt) {
  auto now = mClock();
  if (dt < 0) {
    if (mFixedStep) {
      dt = 1.0f / 60.0f;
    } else {
      dt = std::chrono::duration<float>(now - mLastFrameClock).count();
      if (dt > 1.0f / 3.0f) dt = 1.0f / 3.0f;
    }
  }
  mLastFrameClock = now;
  World* outer = sCurrent;
  sCurrent = this;
  mInFrame = true;
  ++mFrameCount;
  mUnscaledDeltaTime = dt;
  mDeltaTime = dt * mTimeScale;
  mUnscaledTime += dt;
  mTime += mDeltaTime;
  mFrameRealtime = mFixedStep ? mUnscaledTime : std::chrono::duration<double>(now - mStartClock).count();

  auto runHooks = [this](FramePhase p) {
    auto& list = mHooks[static_cast<int>(p)];
    for (size_t i = 0; i < list.size(); ++i) {
      auto fn = list[i].fn;  // a hook may remove hooks
      fn();
    }
  };

  runHooks(FramePhase::Input);

  // Start runs before a component's first Update.
  if (!mPendingStart.empty()) {
    auto pending = std::move(mPendingStart);
    mPendingStart.clear();
    for (const Ref<Component>& ref : pending) {
      Component* c = ref.Get();
      if (!c) continue;
      if (!c->mStarted && c->mEnabledCalled) {
        c->mStarted = true;
        c->Start();
      }
    }
  }
  RunUpdate(kUpdatePass, &Component::Update);
  RunRoutines();
  runHooks(FramePhase::Physics);
  RunUpdate(kLateUpdatePass, &Component::LateUpdate);
  runHooks(FramePhase::Render);
  runHooks(FramePhase::PostRender);
  RunUpdate(kPostRenderPass, &Component::OnPostRender);
  RunEndOfFrame();
  runHooks(FramePhase::EndOfFrame);
  runHooks(FramePhase::GuiBegin);
  RunUpdate(kGuiPass, &Component::OnGui);
  runHooks(FramePhase::GuiEnd);
  RunDeferredDestroys();
  CompactRoutines();
  FreeGraveyard();
  mInFrame = false;
  sCurrent = outer;
}

void World::RunUpdate(Pass pass, void (Component::*hook)()) {
  FlushUpdateList();
  mPasses[pass].ForEach([hook](Component* c) {
    // Nothing runs before Start; a component enabled after this frame's start pass waits for the next one.
    if (c->mStarted) (c->*hook)();
  });
}

void World::RegisterAttached(Component& c) {
  if (c.mSequence == 0) {
    c.mSequence = mNextSequence++;
    c.mHooks = c.HookMask();
  }
}

namespace {
constexpr uint32_t kPassHooks[] = {Component::kHookUpdate, Component::kHookLateUpdate, Component::kHookPostRender,
                                   Component::kHookGui, Component::kHookApplication};
}  // namespace

// Components enabled since the last flush wait among the pending adds, so one enabled mid-pass first runs in
// the next pass.
void World::AddToUpdateList(Component& c) {
  if (c.mPasses != Component::Passes::None || c.mHooks == 0) return;
  c.mPasses = Component::Passes::Pending;
  c.mPendingAddSlot = static_cast<int32_t>(mUpdateAdds.size());
  mUpdateAdds.push_back(&c);
}

void World::RemoveFromUpdateList(Component& c) {
  if (c.mPasses == Component::Passes::Pending) {
    size_t slot = static_cast<size_t>(c.mPendingAddSlot);
    if (slot < mUpdateAdds.size() && mUpdateAdds[slot] == &c) mUpdateAdds[slot] = nullptr;
    c.mPendingAddSlot = -1;
  } else if (c.mPasses == Component::Passes::Joined) {
    UpdateList::Key key{c.mUpdateOrder, c.mSequence};
    for (int p = 0; p < kPassCount; ++p)
      if (c.mHooks & kPassHooks[p]) mPasses[p].Remove(key);
  }
  c.mPasses = Component::Passes::None;
}

void World::FlushUpdateList() {
  if (mUpdateAdds.empty()) return;
  for (Component* a : mUpdateAdds) {
    if (!a) continue;
    a->mPendingAddSlot = -1;
    a->mPasses = Component::Passes::Joined;
    a->mUpdateOrder = a->UpdateOrder();
    UpdateList::Key key{a->mUpdateOrder, a->mSequence};
    for (int p = 0; p < kPassCount; ++p)
      if (a->mHooks & kPassHooks[p]) mPasses[p].Insert(a, key);
  }
  mUpdateAdds.clear();
}

void World::ActivateComponent(Component& c) {
  SceneObject* o = c.mOwner;
  if (!o || !o->mActiveInHierarchy || c.mDestroying) return;
  if (!c.mAwoken) {
    c.mAwoken = true;
    c.Awake();
    if (!o->mActiveInHierarchy || c.mDestroying || !c.IsAlive()) return;
  }
  if (c.mEnabled && !c.mEnabledCalled) {
    c.mEnabledCalled = true;
    AddToUpdateList(c);
    if (!c.mStarted) mPendingStart.emplace_back(&c);
    c.OnEnable();
  }
}

void World::DeactivateComponent(Component& c, bool stopRoutines) {
  if (c.mEnabledCalled) {
    c.mEnabledCalled = false;
    RemoveFromUpdateList(c);
    c.OnDisable();
  }
  if (stopRoutines) c.StopAllRoutines();
}

void World::ForEachLiveComponent(const std::function<void(Component&)>& fn) {
  FlushUpdateList();
  // A copy: handlers may enable, disable or destroy components (storage outlives the call).
  std::vector<Component*> list;
  mPasses[kApplicationPass].CopyTo(list);
  for (Component* c : list)
    if (c->IsAlive() && c->mEnabledCalled) fn(*c);
}

void World::SendApplicationFocus(bool focused) {
  ForEachLiveComponent([&](Component& c) { c.OnApplicationFocus(focused); });
}
void World::SendApplicationPause(bool paused) {
  ForEachLiveComponent([&](Component& c) { c.OnApplicationPause(paused); });
}
void World::SendApplicationQuit() {
  ForEachLiveComponent([&](Component& c) { c.OnApplicationQuit(); });
}

// ---------------------------------------------------------------------------------------------------------
// Objects

namespace {
// The subtree of o in depth-first pre-order, o first. A list rather than recursion: chains can be deeper than
// the call stack. Only for walks whose steps run no callbacks that could reshape the tree.
std::vector<SceneObject*> Subtree(SceneObject& o) {
  std::vector<SceneObject*> order;
  std::vector<SceneObject*> stack{&o};
  while (!stack.empty()) {
    SceneObject* s = stack.back();
    stack.pop_back();
    order.push_back(s);
    const auto& children = s->transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  return order;
}
}  // namespace

SceneObject* World::CreateObject(const std::string& name, Transform* parent) {
  auto* o = new SceneObject(name, *this);
  ++mObjectCount;
  o->mSceneId = parent ? parent->gameObject().mSceneId : mCurrentScene;
  RegisterAttached(*o->mTransform);
  AddRoot(o);
  if (parent) {
    o->mActiveInHierarchy = false;
    o->mTransform->SetParent(parent, false);
  }
  return o;
}

void World::AddRoot(SceneObject* o) {
  o->mRootIndex = static_cast<int32_t>(mRoots.size());
  mRoots.push_back(o);
}

// Pools move objects in and out of the root list every frame, so removal leaves a hole that a later compaction
// closes; root order (creation order) is what lookups rely on.
void World::RemoveRoot(SceneObject* o) {
  int32_t i = o->mRootIndex;
  if (i < 0 || static_cast<size_t>(i) >= mRoots.size() || mRoots[static_cast<size_t>(i)] != o) return;
  mRoots[static_cast<size_t>(i)] = nullptr;
  o->mRootIndex = -1;
  if (++mRootHoles > 64 && mRootHoles * 2 > mRoots.size()) CompactRoots();
}

void World::CompactRoots() const {
  if (mRootHoles == 0) return;
  size_t n = 0;
  for (SceneObject* r : mRoots)
    if (r) {
      r->mRootIndex = static_cast<int32_t>(n);
      mRoots[n++] = r;
    }
  mRoots.resize(n);
  mRootHoles = 0;
}

SceneObject& World::persistentRoot() {
  if (!mPersistentRoot || !mPersistentRoot->IsAlive()) {
    int scene = mCurrentScene;
    mCurrentScene = 0;
    mPersistentRoot = CreateObject("PersistentRoot");
    mCurrentScene = scene;
  }
  return *mPersistentRoot;
}

void World::DontDestroyOnLoad(SceneObject* o) {
  if (!o) return;
  if (o->transform().parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects ('" + o->name() + "' has a parent).");
    return;
  }
  for (SceneObject* s : Subtree(*o)) s->mSceneId = 0;
}

void World::MarkTemplate(SceneObject* o) {
  if (!o) return;
  o->mHidden = true;
  o->mActiveSelf = false;
  o->UpdateActiveInHierarchy();
  o->mTransform->SubtreeChanged();
}

void World::Destroy(Object* o, float delay) {
  if (!o || !o->IsAlive()) return;
  double at = mTime + (delay > 0 ? delay : 0);
  mDestroyQueue.push_back({o->HandleIndex(), o->HandleGeneration(), at});
  mNextDestroyAt = std::min(mNextDestroyAt, at);
}

void World::DestroyImmediate(Object* o) {
  if (!o || !o->IsAlive()) return;
  if (auto* so = dynamic_cast<SceneObject*>(o)) DestroyObjectNow(so);
  else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
}

void World::RunDeferredDestroys() {
  // Frames where only delayed destroys wait skip the queue.
  if (mDestroyQueue.empty() || mNextDestroyAt > mTime) return;
  // One sweep in request order: due entries are destroyed, the rest slide down to `kept`. Destroys requested
  // from OnDestroy meanwhile are appended behind the sweep and, when due, handled in this pass too; indices,
  // not iterators, because those appends may reallocate.
  size_t kept = 0;
  double next = kNever;
  for (size_t i = 0; i < mDestroyQueue.size(); ++i) {
    TimedDestroy d = mDestroyQueue[i];
    if (d.at > mTime) {
      mDestroyQueue[kept++] = d;
      next = std::min(next, d.at);
      continue;
    }
    DestroyImmediate(HandleTable::Resolve(d.index, d.generation));
  }
  mDestroyQueue.resize(kept);
  mNextDestroyAt = next;
}

void World::DestroyComponentNow(Component* c) {
  if (c->mDestroying) return;
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("A Transform can't be destroyed on its own; destroy its object ('" + c->name() + "') instead.");
    return;
  }
  c->mDestroying = true;
  SceneObject* o = c->mOwner;
  // Lookups skip it from now on, and it leaves the object's list below: caches of either go stale twice.
  o->mTransform->AncestryChanged();
  o->mTransform->SubtreeChanged();
  DeactivateComponent(*c, true);
  if (c->mAwoken) c->OnDestroy();
  c->StopAllRoutines();
  c->ReleaseHandle();
  auto& comps = o->mComponents;
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == c) {
      mGraveyard.push_back(std::move(comps[i]));
      comps.erase(comps.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  o->mTransform->AncestryChanged();
  o->mTransform->SubtreeChanged();
}

void World::DestroyObjectNow(SceneObject* o) {
  if (o->mDestroying) return;
  // Mark the whole subtree first so callbacks can't resurrect parts of it.
  for (SceneObject* s : Subtree(*o)) s->mDestroying = true;
  o->mTransform->AncestryChanged();
  o->mTransform->SubtreeChanged();
  o->UpdateActiveInHierarchy();  // OnDisable down the subtree, routines stopped

  // OnDestroy in pre-order; an object's handles are released once its whole subtree is done, so a child's
  // OnDestroy still reaches its parents. The walk keeps its own stack (chains can be deeper than the call
  // stack) and each level a copy of its children, as callbacks may reshape the list.
  struct Level {
    SceneObject* object;
    std::vector<Transform*> children;
    size_t next = 0;
  };
  std::vector<Level> stack;
  auto enter = [&](SceneObject& s) {
    for (size_t i = 1; i < s.mComponents.size(); ++i) {
      Component* c = s.mComponents[i].get();
      if (c->mDestroying) continue;
      c->mDestroying = true;
      DeactivateComponent(*c, true);
      if (c->mAwoken) c->OnDestroy();
      c->StopAllRoutines();
    }
    stack.push_back({&s, s.transform().children()});
  };
  enter(*o);
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next < top.children.size()) {
      enter(top.children[top.next++]->gameObject());  // may reallocate the stack: `top` is not used after
      continue;
    }
    SceneObject* s = top.object;
    stack.pop_back();
    for (auto& c : s->mComponents) c->ReleaseHandle();
    s->ReleaseHandle();
  }

  // Unlink the subtree root; the children stay linked to it and go to the graveyard with it.
  Transform& t = o->transform();
  if (t.parent()) {
    t.parent()->RemoveChild(&t);
    t.parent()->SubtreeChanged();
    t.mParent = nullptr;
  } else {
    RemoveRoot(o);
  }
  // Children are buried before their parents.
  std::vector<SceneObject*> order = Subtree(*o);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    (*it)->transform().mChildren.clear();
    mGraveyard.emplace_back(*it);
    --mObjectCount;
  }
}

void World::FreeGraveyard() {
  // Freeing may run destructors that destroy more; keep going until it is empty.
  while (!mGraveyard.empty()) {
    auto graves = std::move(mGraveyard);
    mGraveyard.clear();
    graves.clear();
  }
}

SceneObject* World::CopyObject(const SceneObject& src, Transform* parent,
                               std::vector<std::pair<Object*, Object*>>& map) {
  auto* o = new SceneObject(src.mName, *this);
  ++mObjectCount;
  o->mTag = src.mTag;
  o->mLayer = src.mLayer;
  o->mActiveSelf = src.mActiveSelf;
  o->mActiveInHierarchy = false;
  o->mSceneId = parent ? parent->gameObject().mSceneId : mCurrentScene;
  RegisterAttached(*o->mTransform);
  Transform& st = src.transform();
  o->mTransform->mLocalPosition = st.mLocalPosition;
  o->mTransform->mLocalRotation = st.mLocalRotation;
  o->mTransform->mLocalScale = st.mLocalScale;
  if (parent) {
    o->mTransform->mParent = parent;
    parent->mChildren.push_back(o->mTransform);
  } else {
    AddRoot(o);
  }
  map.emplace_back(const_cast<SceneObject*>(&src), o);
  map.emplace_back(&st, o->mTransform);
  for (size_t i = 1; i < src.mComponents.size(); ++i) {
    const Component* sc = src.mComponents[i].get();
    if (sc->mDestroying) continue;
    Component* cc = sc->CloneComponent();
    cc->mOwner = o;
    o->mComponents.emplace_back(cc);
    RegisterAttached(*cc);
    map.emplace_back(const_cast<Component*>(sc), cc);
  }
  return o;
}

SceneObject* World::CopyHierarchy(const SceneObject& src, Transform* parent,
                                  std::vector<std::pair<Object*, Object*>>& map) {
  // Pre-order, as a recursive copy would go (copies take their update order from it), on a stack of our own.
  struct Pending {
    const SceneObject* src;
    Transform* parent;
  };
  SceneObject* top = CopyObject(src, parent, map);
  std::vector<Pending> stack;
  auto pushChildren = [&stack](const SceneObject& from, SceneObject& to) {
    const auto& children = from.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (!(*it)->gameObject().mDestroying) stack.push_back({&(*it)->gameObject(), to.mTransform});
  };
  pushChildren(src, *top);
  while (!stack.empty()) {
    Pending next = stack.back();
    stack.pop_back();
    pushChildren(*next.src, *CopyObject(*next.src, next.parent, map));
  }
  return top;
}

namespace {
// Points Refs that lead into the original hierarchy at the matching part of the copy.
class RemapVisitor : public NullFieldVisitor {
public:
  explicit RemapVisitor(const std::vector<std::pair<Object*, Object*>>& map) : mMap(map) {}
  void Field(const char*, RefBase& r, const FieldOptions&) override {
    Object* target = r.GetObject();
    if (!target) return;
    for (const auto& [from, to] : mMap)
      if (from == target) {
        r.Set(to);
        return;
      }
  }
  bool IsReading() const override { return true; }

private:
  const std::vector<std::pair<Object*, Object*>>& mMap;
};
}  // namespace

SceneObject* World::Instantiate(const SceneObject& original, Transform* parent) {
  if (!original.IsAlive()) {
    Log::Error("Instantiate was given an object that has been destroyed.");
    return nullptr;
  }
  std::vector<std::pair<Object*, Object*>> map;
  SceneObject* copy = CopyHierarchy(original, parent, map);
  RemapVisitor remap(map);
  for (const auto& [from, to] : map)
    if (auto* c = dynamic_cast<Component*>(to); c && !dynamic_cast<Transform*>(c)) c->Reflect(remap);
  copy->mTransform->MarkDirty();
  copy->mTransform->SubtreeChanged();
  copy->UpdateActiveInHierarchy();
  copy->mTransform->SubtreeChanged();
  return copy;
}

SceneObject* World::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
  if (!original.IsAlive()) {
    Log::Error("Instantiate was given an object that has been destroyed.");
    return nullptr;
  }
  std::vector<std::pair<Object*, Object*>> map;
  SceneObject* copy = CopyHierarchy(original, parent, map);
  RemapVisitor remap(map);
  for (const auto& [from, to] : map)
    if (auto* c = dynamic_cast<Component*>(to); c && !dynamic_cast<Transform*>(c)) c->Reflect(remap);
  copy->mTransform->MarkDirty();
  copy->mTransform->SetPositionAndRotation(position, rotation);
  copy->mTransform->SubtreeChanged();
  copy->UpdateActiveInHierarchy();
  copy->mTransform->SubtreeChanged();
  return copy;
}

// ---------------------------------------------------------------------------------------------------------
// Lookups

namespace {
SceneObject* FindByName(SceneObject& o, const std::string& name) {
  if (!o.activeInHierarchy()) return nullptr;
  if (o.name() == name) return &o;
  for (Transform* c : o.transform().children())
    if (SceneObject* f = FindByName(c->gameObject(), name)) return f;
  return nullptr;
}
void FindTagged(SceneObject& o, const std::string& tag, std::vector<SceneObject*>& out, bool firstOnly) {
  if (!o.activeInHierarchy() || (firstOnly && !out.empty())) return;
  if (o.tag() == tag) out.push_back(&o);
  for (Transform* c : o.transform().children()) FindTagged(c->gameObject(), tag, out, firstOnly);
}
}  // namespace

SceneObject* World::Find(const std::string& nameOrPath) const {
  if (nameOrPath.find('/') == std::string::npos) {
    for (SceneObject* r : mRoots)
      if (r && !r->mHidden)
        if (SceneObject* f = FindByName(*r, nameOrPath)) return f;
    return nullptr;
  }
  std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (SceneObject* r : mRoots) {
    if (!r || r->mHidden || r->name() != first || !r->activeInHierarchy()) continue;
    if (slash == std::string::npos) return r;
    Transform* t = r->transform().Find(path.substr(slash + 1));
    if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
  }
  return nullptr;
}

SceneObject* World::FindWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (SceneObject* r : mRoots) {
    if (r && !r->mHidden) FindTagged(*r, tag, out, true);
    if (!out.empty()) return out[0];
  }
  return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (SceneObject* r : mRoots)
    if (r && !r->mHidden) FindTagged(*r, tag, out, false);
  return out;
}

// ---------------------------------------------------------------------------------------------------------
// Scenes

void World::UnloadScene(int sceneId) {
  if (sceneId == 0) {
    Log::Warning("The persistent scene can't be unloaded.");
    return;
  }
  CompactRoots();
  auto roots = mRoots;
  for (SceneObject* r : roots)
    if (r->IsAlive() && r->mSceneId == sceneId) DestroyObjectNow(r);
  mScenes.erase(std::remove_if(mScenes.begin(), mScenes.end(), [&](const SceneInfo& s) { return s.id == sceneId; }),
                mScenes.end());
  if (mCurrentScene == sceneId) mCurrentScene = mScenes.empty() ? 0 : mScenes.back().id;
}

bool World::IsSceneLoaded(int sceneId) const {
  for (const auto& s : mScenes)
    if (s.id == sceneId) return true;
  return false;
}

int World::SceneIdByName(const std::string& name) const {
  for (const auto& s : mScenes)
    if (s.name == name) return s.id;
  return -1;
}

}  // namespace engine
