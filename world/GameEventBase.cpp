#include "world/GameEventBase.h"

#include <typeinfo>

#include "world/WorldFileFields.h"

using namespace worldfile;

void GameEventBase::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "eventID", eventID, AttrOmit());
  engine::Visit(v, "conditions", conditions);
}

const char* GameEventBase::KindName() const {
  if (const char* name = engine::TypeRegistry<GameEventBase>::Get().NameOf(*this)) return name;
  // A kind nobody registered; the mangled name still tells a developer which one.
  return typeid(*this).name();
}

std::string GameEventBase::ToString() const { return std::string(KindName()) + " id: " + eventID; }

GameEventBase* GameEventBase::FindDirectChild(std::string_view) { return nullptr; }
