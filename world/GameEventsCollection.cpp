/*
 * Registers the event kinds that can be created by name and holds a world's tree of them under one
 * root group. InitializeEventTypes fills the type registries and allEventTypes together; a static
 * initializer here already runs it, so later explicit calls find the work done.
 */
#include "world/GameEventsCollection.h"

#include "world/GE_3DText.h"
#include "world/GE_CameraShake.h"
#include "world/GE_ColorOverride.h"
#include "world/GE_Delay.h"
#include "world/GE_Destroy.h"
#include "world/GE_DropObject.h"
#include "world/GE_ExecuteEvent.h"
#include "world/GE_ExecuteRandomEvent.h"
#include "world/GE_GameOver.h"
#include "world/GE_MaintainOffset.h"
#include "world/GE_MoveObject.h"
#include "world/GE_PlayAudio.h"
#include "world/GE_RepeatEvent.h"
#include "world/GE_RotateObject.h"
#include "world/GE_Shockwave.h"
#include "world/GE_Spawn.h"
#include "world/SpawnableTextInfo.h"

// Has to stay above sRegistered: statics in one source file are initialized in order, and the
// registration appends to this vector, which must be constructed by then.
std::vector<std::string> GameEventsCollection::allEventTypes;

namespace {
// Base decides where a kind may stand. The name is appended in the same step, so the order of the
// calls is the order of allEventTypes.
template <class T, class Base>
void Add() {
  engine::TypeRegistry<Base>::Get().template Add<T>();
  GameEventsCollection::allEventTypes.emplace_back(T::kReflectName);
}

// Records read before anyone called InitializeEventTypes (tests, tools) know the kinds too.
[[maybe_unused]] const bool sRegistered = (GameEventsCollection::InitializeEventTypes(), true);
}  // namespace

void GameEventsCollection::InitializeEventTypes() {
  // The filled list doubles as the flag that registration is done.
  if (!allEventTypes.empty()) return;
  // A random group is also a group, and may stand where one is declared (the root).
  engine::TypeRegistry<GameEventGroup>::Get().Add<GE_ExecuteRandomEvent>();
  // From here on the helper also records the names; the direct registration above does not, so
  // GE_ExecuteRandomEvent is listed only once.
  Add<GameEventGroup, GameEventBase>();
  Add<GE_ExecuteRandomEvent, GameEventBase>();
  Add<GE_CameraShake, GameEventBase>();
  Add<GE_Destroy, GameEventBase>();
  Add<GE_Delay, GameEventBase>();
  Add<GE_DropObject, GameEventBase>();
  Add<GE_ExecuteEvent, GameEventBase>();
  Add<GE_PlayAudio, GameEventBase>();
  Add<GE_Shockwave, GameEventBase>();
  Add<GE_MoveObject, GameEventBase>();
  Add<GE_RotateObject, GameEventBase>();
  Add<GE_MaintainOffset, GameEventBase>();
  Add<GE_RepeatEvent, GameEventBase>();
  Add<GE_Spawn, GameEventBase>();
  Add<GE_ColorOverride, GameEventBase>();
  Add<GE_3DText, GameEventBase>();
  Add<GE_GameOver, GameEventBase>();
  Add<SpawnableTextInfo, SpawnObjectSerializedInfo>();
}

std::unique_ptr<GameEventsCollection> GameEventsCollection::CreateContainerInstance() {
  return std::make_unique<GameEventsCollection>();
}

// A null root gives empty text.
std::string GameEventsCollection::ToString() const { return rootGroup ? rootGroup->ToString() : std::string(); }

void GameEventsCollection::Reflect(engine::FieldVisitor& v) { engine::Visit(v, "rootGroup", rootGroup); }
