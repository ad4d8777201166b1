#include "engine/scene/Component.h"

#include "engine/io/Log.h"
#include "engine/scene/Messages.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

Component::Component(const Component& other) : Object(other), mEnabled(other.mEnabled) {}

Component::~Component() = default;

Transform& Component::transform() const { return mOwner->transform(); }
namespace {
// Scene files reflect a component before it is attached; its name and tag read as empty until then.
const std::string kUnattached;
}  // namespace

const std::string& Component::name() const { return mOwner ? mOwner->name() : kUnattached; }
const std::string& Component::tag() const { return mOwner ? mOwner->tag() : kUnattached; }
bool Component::CompareTag(const std::string& t) const { return mOwner && mOwner->CompareTag(t); }

bool Component::isActiveAndEnabled() const {
  return mEnabled && mOwner && mOwner->activeInHierarchy() && !mDestroying;
}

void Component::SetEnabled(bool enabled) {
  if (mEnabled == enabled) return;
  mEnabled = enabled;
  if (!mOwner || !mOwner->mWorld) return;
  // Disabling a component keeps its routines running; only deactivating or destroying the object stops them.
  if (enabled) mOwner->mWorld->ActivateComponent(*this);
  else mOwner->mWorld->DeactivateComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return StartRoutine(std::string(), std::move(routine)); }

RoutineHandle Component::StartRoutine(const std::string& name, Routine routine) {
  return mOwner->mWorld->StartRoutine(*this, name, std::move(routine));
}

void Component::StopRoutine(const std::string& name) {
  auto routines = mRoutines;
  for (RoutineState* s : routines)
    if (s->name == name) mOwner->mWorld->StopRoutineState(s);
}

void Component::StopRoutine(RoutineHandle handle) { mOwner->mWorld->StopRoutine(handle); }

void Component::StopAllRoutines() {
  if (mRoutines.empty()) return;  // the usual case, when pools switch objects
  auto routines = mRoutines;
  for (RoutineState* s : routines) mOwner->mWorld->StopRoutineState(s);
}

bool Component::IsRoutineRunning(const std::string& name) const {
  for (RoutineState* s : mRoutines)
    if (s->name == name && !s->finished && !s->stopRequested) return true;
  return false;
}

void Component::SendMessage(const std::string& message, bool required) { mOwner->SendMessage(message, required); }

}  // namespace engine
