/*
 * Keeps each object's effective active state in step with its own flag and its parents', and has
 * the World activate or deactivate components as that state changes. SetActive records the
 * object's own flag, ApplyActiveInHierarchy works out the effective one for a single object, and
 * UpdateActiveInHierarchy carries a change down to the descendants. Components attached later are
 * activated at once if the object is active by then. Messages and lookups are passed on to
 * Messages and World.
 */
#include "engine/scene/SceneObject.h"

#include "engine/io/Log.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Prefetch.h"
#include "engine/scene/World.h"

namespace engine {

// The transform goes in directly, as AttachComponent refuses one, and takes slot 0, which the
// loops below rely on by starting at 1.
SceneObject::SceneObject(std::string name, World& world) : mWorld(&world), mName(std::move(name)) {
  auto t = std::make_unique<Transform>();
  mTransform = t.get();
  t->mOwner = this;
  t->mAwoken = true;
  mComponents.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(const std::string& name, Transform* parent) {
  return World::Get().CreateObject(name, parent);
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("A layer must be in 0..31; '" + mName + "' was given " + std::to_string(layer) + ".");
    return;
  }
  mLayer = layer;
}

void SceneObject::SetActive(bool active) {
  __builtin_prefetch(mTransform);
  PrefetchLines(mComponentHint, 128);
  if (mActiveSelf == active) return;
  mActiveSelf = active;
  UpdateActiveInHierarchy();
  mTransform->SubtreeChanged();
}

bool SceneObject::ApplyActiveInHierarchy() {
  __builtin_prefetch(mComponents.data());
  Transform* p = mTransform->parent();
  bool parentActive = !p || p->gameObject().mActiveInHierarchy;
  // With an inactive parent, setting this object's own flag to true still gives false here, so
  // nothing wakes until the parent does.
  bool now = mActiveSelf && parentActive && !mDestroying && !mHidden;
  if (now == mActiveInHierarchy) return false;
  // Stored before the callbacks, so a nested SetActive compares against the new state. If OnEnable
  // switches the object off, the nested call deactivates the components and the check in the loop
  // ends this walk.
  mActiveInHierarchy = now;
  for (size_t i = 1; i < mComponents.size(); ++i) PrefetchLines(mComponents[i].get(), 128);
  mComponentHint = mComponents.size() > 1 ? mComponents[1].get() : nullptr;
  // Callbacks may add, remove or destroy things; walk by index and re-check.
  for (size_t i = 1; i < mComponents.size(); ++i) {
    Component* c = mComponents[i].get();
    if (now) mWorld->ActivateComponent(*c);
    else mWorld->DeactivateComponent(*c, true);
    if (mActiveInHierarchy != now) return false;  // a callback flipped us back; that call handled the rest
  }
  return true;
}

void SceneObject::UpdateActiveInHierarchy() {
  if (!ApplyActiveInHierarchy() || mTransform->mChildren.empty()) return;
  // Depth-first in child order, as a recursive walk would go, but on a list of our own: chains can be deeper
  // than the call stack. Callbacks may move children away meanwhile, so each is visited only if it is still
  // under the parent it was found under.
  struct Pending {
    Transform* child;
    Transform* parent;
  };
  std::vector<Pending> stack;
  auto pushChildren = [&stack](Transform* t) {
    // Pushed last to first, so the first child is popped first.
    for (auto it = t->mChildren.rbegin(); it != t->mChildren.rend(); ++it) stack.push_back({*it, t});
  };
  pushChildren(mTransform);
  while (!stack.empty()) {
    Pending next = stack.back();
    stack.pop_back();
    if (next.child->parent() != next.parent) continue;
    // A child whose state didn't change ends the descent there, since its own children see the
    // same parent state as before.
    if (next.child->gameObject().ApplyActiveInHierarchy() && !next.child->mChildren.empty())
      pushChildren(next.child);
  }
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  if (dynamic_cast<Transform*>(raw)) {
    Log::Error("'" + mName + "' already has a Transform; a second one was refused.");
    return nullptr;
  }
  raw->mOwner = this;
  mComponents.push_back(std::move(c));
  // Slot 1 exists here, since the transform holds slot 0.
  mComponentHint = mComponents[1].get();
  mTransform->AncestryChanged();
  mTransform->SubtreeChanged();
  mWorld->RegisterAttached(*raw);
  if (mActiveInHierarchy) mWorld->ActivateComponent(*raw);
  return raw;
}

void SceneObject::SendMessage(const std::string& message, bool required) {
  Messages::Send(*this, message, std::any(), required);
}
void SceneObject::SendMessage(const std::string& message, const std::any& arg, bool required) {
  Messages::Send(*this, message, arg, required);
}

namespace {
bool Broadcast(SceneObject& o, const std::string& message, const std::any& arg) {
  bool any = Messages::Send(o, message, arg, false);
  auto children = o.transform().children();
  // The recursive call stands left of ||, so an earlier receiver never cuts the broadcast short.
  for (Transform* c : children) any = Broadcast(c->gameObject(), message, arg) || any;
  return any;
}
}  // namespace

void SceneObject::BroadcastMessage(const std::string& message, bool required) {
  BroadcastMessage(message, std::any(), required);
}
void SceneObject::BroadcastMessage(const std::string& message, const std::any& arg, bool required) {
  // Each Send is told the message isn't required; one error is logged here if the whole subtree
  // had no receiver.
  if (!Broadcast(*this, message, arg) && required)
    Log::Error("BroadcastMessage " + message + " has no receiver! (object '" + mName + "')");
}

SceneObject* SceneObject::Find(const std::string& nameOrPath) { return World::Get().Find(nameOrPath); }
SceneObject* SceneObject::FindWithTag(const std::string& tag) { return World::Get().FindWithTag(tag); }
std::vector<SceneObject*> SceneObject::FindGameObjectsWithTag(const std::string& tag) {
  return World::Get().FindAllWithTag(tag);
}

}  // namespace engine
