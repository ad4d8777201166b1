/*
 * Gives event nodes their default behaviour as childless leaves, along with helpers that the kinds
 * share. Names for display come from the type registry, MeetsRequirements evaluates the
 * conditions, and FindObjectFromLink turns a link into a scene object at the moment of the call.
 * Nothing about an execution is stored in the node here.
 */
#include "world/GameEventBase.h"

#include <cmath>
#include <typeinfo>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GameEventBase::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "eventID", eventID, AttrOmit());
  engine::Visit(v, "conditions", conditions);
}

// Looks up the object's actual type, so a derived node gets its own name from this base method.
const char* GameEventBase::KindName() const {
  if (const char* name = engine::TypeRegistry<GameEventBase>::Get().NameOf(*this)) return name;
  // A kind nobody registered; the mangled name still tells a developer which one.
  return typeid(*this).name();
}

std::string GameEventBase::ToString() const { return std::string(KindName()) + " id: " + eventID; }

GameEventBase* GameEventBase::FindDirectChild(std::string_view) { return nullptr; }

std::string GameEventBase::GetInlineTitle() const { return eventID.empty() ? std::string(KindName()) : eventID; }

std::string GameEventBase::GetHeaderTitle() const {
  return eventID.empty() ? std::string(KindName()) : eventID + "\n" + KindName();
}

GameEventBase* GameEventBase::AddChild(std::string_view) { return nullptr; }

bool GameEventBase::SetSelectedChild(int32_t) { return false; }

std::string GameEventBase::GetLabel() const { return eventID + " (" + KindName() + ")"; }

// The co_return makes this a coroutine, so callers get a routine they can start like any other.
engine::Routine GameEventBase::Execute(SpawnObjectScriptBase*, int32_t) {
  GameEventStateManager::LiveRoutine live;
  co_return;
}

bool GameEventBase::MeetsRequirements() const {
  if (!conditions || conditions->conditions.empty()) return true;
  return conditions->EvaluateConditions();
}

// A result of null must be handled by the caller. A missing player logs its own error and then the
// general one, while a link type outside the cases returns null without logging.
engine::SceneObject* GameEventBase::FindObjectFromLink(const GameObjectLink& link, engine::SceneObject* sourceObj,
                                                       int32_t contextID) {
  GameState* game = GameState::Instance();
  engine::SceneObject* result = nullptr;
  switch (link.type) {
    case GameObjectType::Player:
      if (Player* p = game ? game->mPlayer.Get() : nullptr) {
        result = &p->gameObject();
      } else {
        engine::Log::Error("Player was null in GameEventBase.FindObjectFromLink! This shouldn't happen. sourceObj:" +
                           (sourceObj ? sourceObj->name() : std::string("null")));
      }
      break;
    case GameObjectType::MainCamera: result = game ? game->primaryCamera.Get() : nullptr; break;
    case GameObjectType::NamedObject:
      // Names carry their context: "door" in context 12 is searched for as "door12", which keeps
      // copies from different contexts apart.
      result = engine::SceneObject::Find(link.optionalObjectName + std::to_string(contextID));
      break;
    case GameObjectType::EventSource: result = sourceObj; break;
    default: return nullptr;
  }
  if (!result) engine::Log::Error("Couldn't find object from link!");
  return result;
}

// With x at 10, a velocity of 60 and a frame of 0.02 s, the result is 11.2.
float GameEventBase::PredictPlayerPostion(const Player* p) {
  if (!p) return 0;
  return p->transform().position().x + p->MeasuredVelocity().x * engine::Time::deltaTime();
}

// Starts slowly and speeds up: 0 gives 0, 0.5 about 0.29 and 1 gives 1. Input isn't clamped.
float GameEventBase::EaseInSine(float t) { return 1.0f - std::cos(t * 1.5707964f); }
