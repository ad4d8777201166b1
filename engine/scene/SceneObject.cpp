#include "engine/scene/SceneObject.h"

#include "engine/io/Log.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"

namespace engine {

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
  if (mActiveSelf == active) return;
  mActiveSelf = active;
  UpdateActiveInHierarchy();
  mTransform->SubtreeChanged();
}

void SceneObject::UpdateActiveInHierarchy() {
  Transform* p = mTransform->parent();
  bool parentActive = !p || p->gameObject().mActiveInHierarchy;
  bool now = mActiveSelf && parentActive && !mDestroying && !mHidden;
  if (now == mActiveInHierarchy) return;
  mActiveInHierarchy = now;
  // Callbacks may add, remove or destroy things; walk by index and re-check.
  for (size_t i = 1; i < mComponents.size(); ++i) {
    Component* c = mComponents[i].get();
    if (now) mWorld->ActivateComponent(*c);
    else mWorld->DeactivateComponent(*c, true);
    if (mActiveInHierarchy != now) return;  // a callback flipped us back; that call handled the rest
  }
  auto children = mTransform->children();
  for (Transform* c : children)
    if (c->parent() == mTransform) c->gameObject().UpdateActiveInHierarchy();
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  if (dynamic_cast<Transform*>(raw)) {
    Log::Error("'" + mName + "' already has a Transform; a second one was refused.");
    return nullptr;
  }
  raw->mOwner = this;
  mComponents.push_back(std::move(c));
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
  for (Transform* c : children) any = Broadcast(c->gameObject(), message, arg) || any;
  return any;
}
}  // namespace

void SceneObject::BroadcastMessage(const std::string& message, bool required) {
  BroadcastMessage(message, std::any(), required);
}
void SceneObject::BroadcastMessage(const std::string& message, const std::any& arg, bool required) {
  if (!Broadcast(*this, message, arg) && required)
    Log::Error("BroadcastMessage " + message + " has no receiver! (object '" + mName + "')");
}

SceneObject* SceneObject::Find(const std::string& nameOrPath) { return World::Get().Find(nameOrPath); }
SceneObject* SceneObject::FindWithTag(const std::string& tag) { return World::Get().FindWithTag(tag); }
std::vector<SceneObject*> SceneObject::FindGameObjectsWithTag(const std::string& tag) {
  return World::Get().FindAllWithTag(tag);
}

}  // namespace engine
