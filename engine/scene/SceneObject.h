// Scene objects: a name, tag, layer, an active flag, a Transform and a list of components.
//
//   auto* ship = engine::SceneObject::Create("Ship");
//   auto* ctl = ship->AddComponent<Player>();
//   ship->transform().SetPosition({0, 50, 0});
//   ship->SetActive(false);          // runs OnDisable down the subtree, stops their routines
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class World;

class SceneObject final : public Object {
public:
  ~SceneObject() override;

  // A new active object at the scene root (or under parent), in the world's current scene.
  static SceneObject* Create(const std::string& name, Transform* parent = nullptr);

  const std::string& name() const { return mName; }
  void SetName(const std::string& n) { mName = n; }
  const std::string& tag() const { return mTag; }
  void SetTag(const std::string& t) { mTag = t; }
  bool CompareTag(const std::string& t) const { return mTag == t; }
  int layer() const { return mLayer; }
  void SetLayer(int layer);
  int sceneId() const { return mSceneId; }

  bool activeSelf() const { return mActiveSelf; }
  bool activeInHierarchy() const { return mActiveInHierarchy; }
  void SetActive(bool active);

  Transform& transform() const { return *mTransform; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    T* c = new T(std::forward<Args>(args)...);
    AttachComponent(std::unique_ptr<Component>(c));
    return c;
  }
  // Takes ownership; runs Awake and OnEnable if the object is active.
  Component* AttachComponent(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroying) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroying) out.push_back(t);
  }
  // This object first, then depth-first pre-order; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !mActiveInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : mTransform->children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !mActiveInHierarchy) return;
    GetComponents(out);
    for (Transform* c : mTransform->children()) c->gameObject().GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = mTransform; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

  // Messages: calls the handler registered under this exact name on each component (see Messages.h).
  void SendMessage(const std::string& message, bool required = false);
  void SendMessage(const std::string& message, const std::any& arg, bool required = false);
  void BroadcastMessage(const std::string& message, bool required = false);
  void BroadcastMessage(const std::string& message, const std::any& arg, bool required = false);

  // Lookups across the world.
  static SceneObject* Find(const std::string& nameOrPath);
  static SceneObject* FindWithTag(const std::string& tag);
  static std::vector<SceneObject*> FindGameObjectsWithTag(const std::string& tag);

private:
  friend class World;
  friend class Component;
  friend class Transform;
  SceneObject(std::string name, World& world);
  void SetActiveInHierarchy(bool active);
  void UpdateActiveInHierarchy();
  // This object alone; true if its active state changed and its children need the same update.
  bool ApplyActiveInHierarchy();

  // What activating and deactivating read comes first, within the object's first cache line: pools switch
  // objects that have long been out of the cache.
  bool mActiveSelf = true;
  bool mActiveInHierarchy = true;
  bool mDestroying = false;
  bool mHidden = false;  // templates: never found, never updated
  World* mWorld;
  Transform* mTransform = nullptr;
  std::vector<std::unique_ptr<Component>> mComponents;
  // The first component after the transform, as last seen: asked for ahead when the object is switched, so
  // that its line comes with the object's own instead of after them. Never read through.
  const Component* mComponentHint = nullptr;
  int32_t mRootIndex = -1;  // place in the world's root list while a root
  int mLayer = 0;
  int mSceneId = 0;
  std::string mName;
  std::string mTag = "Untagged";
};

}  // namespace engine
