// Components: behaviour attached to a scene object. Override only the hooks you need.
//
//   class Spinner : public engine::Component {
//     ENGINE_COMPONENT(Spinner)
//     float mSpeed = 90;
//     void Reflect(engine::FieldVisitor& v) override { engine::Visit(v, "mSpeed", mSpeed); }
//     void Update() override { transform().Rotate({0, mSpeed * engine::Time::deltaTime(), 0}); }
//   };
//   ENGINE_REGISTER_COMPONENT(Spinner)   // in the .cpp, so scene files can name it
//
// Copies made by Instantiate use the copy constructor, then remap the Refs that Reflect visits.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct ControllerColliderHit;
struct RoutineState;

class Component : public Object {
public:
  ~Component() override;

  SceneObject& gameObject() const { return *mOwner; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  bool enabled() const { return mEnabled; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  virtual const char* TypeName() const = 0;
  virtual Component* CloneComponent() const = 0;
  virtual void Reflect(FieldVisitor&) {}
  // Lower runs first in Update and LateUpdate; equal orders keep their start order. Read once, when the
  // component first joins the world's passes after being enabled.
  virtual int UpdateOrder() const { return 0; }

  // The per-frame and application hooks a component's class overrides (ENGINE_COMPONENT works them out): the
  // world walks a component only in the passes it has a hook for, so components that never update cost
  // nothing per frame.
  enum Hook : uint32_t {
    kHookUpdate = 1,
    kHookLateUpdate = 2,
    kHookPostRender = 4,
    kHookGui = 8,
    kHookApplication = 16,  // OnApplicationFocus, OnApplicationPause, OnApplicationQuit
    kAllHooks = 31,
  };
  virtual uint32_t HookMask() const { return kAllHooks; }

  // Hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnGui() {}
  virtual void OnPostRender() {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit&) {}

  // Routines. Starting runs the routine up to its first wait before returning. On an inactive object
  // nothing starts and a warning is logged.
  RoutineHandle StartRoutine(Routine routine);
  RoutineHandle StartRoutine(const std::string& name, Routine routine);
  void StopRoutine(const std::string& name);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(const std::string& name) const;
  // Routines running on this component now, named or not.
  size_t RunningRoutineCount() const { return mRoutines.size(); }

  // Sends a message to the components of this component's object.
  void SendMessage(const std::string& message, bool required = false);

protected:
  Component() = default;
  Component(const Component& other);

private:
  friend class SceneObject;
  friend class World;
  friend struct RoutineState;
  // What enabling and disabling read comes first, within the first cache line of the object: pools switch
  // components of objects that have long been out of the cache, and each further line costs a trip to memory.
  bool mEnabled = true;
  bool mAwoken = false;
  bool mStarted = false;
  bool mEnabledCalled = false;  // OnEnable ran without a matching OnDisable
  bool mDestroying = false;
  enum class Passes : uint8_t { None, Pending, Joined };
  Passes mPasses = Passes::None;  // in the world's per-frame passes, or waiting to join them
  uint32_t mHooks = 0;            // HookMask(), read once when attached
  SceneObject* mOwner = nullptr;
  std::vector<RoutineState*> mRoutines;
  int32_t mUpdateOrder = 0;      // UpdateOrder() as of joining the passes
  int32_t mPendingAddSlot = -1;  // index among the world's pending adds while waiting to join the passes
  uint64_t mSequence = 0;        // stable order among equal UpdateOrder values
};

namespace detail {
template <class F>
using ComponentMember = F Component::*;
}  // namespace detail

// The hook bit when Type (or a base between it and Component) overrides the hook: &Type::hook then names a
// member of that class instead of Component's.
#define ENGINE_HOOK_BIT(Type, hook, Signature, bit) \
  (std::is_same_v<decltype(&Type::hook), ::engine::detail::ComponentMember<Signature>> ? 0u : static_cast<uint32_t>(bit))

// Adds TypeName, CloneComponent and HookMask to a component class. Leaves the class body public.
#define ENGINE_COMPONENT(Type)                                                                          \
public:                                                                                                 \
  static constexpr const char* kTypeName = #Type;                                                       \
  const char* TypeName() const override { return #Type; }                                               \
  ::engine::Component* CloneComponent() const override { return new Type(*this); }                      \
  uint32_t HookMask() const override {                                                                  \
    /* A class derived from this one without the macro may have hooks of its own. */                    \
    if (typeid(*this) != typeid(Type)) return ::engine::Component::kAllHooks;                           \
    return ENGINE_HOOK_BIT(Type, Update, void(), ::engine::Component::kHookUpdate) |                    \
           ENGINE_HOOK_BIT(Type, LateUpdate, void(), ::engine::Component::kHookLateUpdate) |            \
           ENGINE_HOOK_BIT(Type, OnPostRender, void(), ::engine::Component::kHookPostRender) |          \
           ENGINE_HOOK_BIT(Type, OnGui, void(), ::engine::Component::kHookGui) |                        \
           ENGINE_HOOK_BIT(Type, OnApplicationFocus, void(bool), ::engine::Component::kHookApplication) | \
           ENGINE_HOOK_BIT(Type, OnApplicationPause, void(bool), ::engine::Component::kHookApplication) | \
           ENGINE_HOOK_BIT(Type, OnApplicationQuit, void(), ::engine::Component::kHookApplication);     \
  }

}  // namespace engine
