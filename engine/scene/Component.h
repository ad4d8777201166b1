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

#include <string>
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
  // Lower runs first in Update and LateUpdate; equal orders keep their start order.
  virtual int UpdateOrder() const { return 0; }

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

  // Sends a message to the components of this component's object.
  void SendMessage(const std::string& message, bool required = false);

protected:
  Component() = default;
  Component(const Component& other);

private:
  friend class SceneObject;
  friend class World;
  friend struct RoutineState;
  SceneObject* mOwner = nullptr;
  bool mEnabled = true;
  bool mAwoken = false;
  bool mStarted = false;
  bool mEnabledCalled = false;  // OnEnable ran without a matching OnDisable
  bool mDestroying = false;
  int32_t mUpdateSlot = -1;     // index in the world's update list, -1 when not in it
  int32_t mPendingAddSlot = -1;  // index among the world's pending adds while waiting to join that list
  uint64_t mSequence = 0;       // stable order among equal UpdateOrder values
  std::vector<RoutineState*> mRoutines;
};

// Adds TypeName and CloneComponent to a component class. Leaves the class body public.
#define ENGINE_COMPONENT(Type)                                                   \
public:                                                                          \
  static constexpr const char* kTypeName = #Type;                                \
  const char* TypeName() const override { return #Type; }                        \
  ::engine::Component* CloneComponent() const override { return new Type(*this); }

}  // namespace engine
