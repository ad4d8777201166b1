/*
 * Delivers messages by name to an object's components through one static map from component type
 * to handlers. Registration fills a type's table and can link it to one parent type. Send takes
 * each live component in turn, and Find climbs from its dynamic type through those links to the
 * first match.
 */
#include "engine/scene/Messages.h"

#include <typeinfo>

#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {
struct TypeTable {
  std::unordered_map<std::string, Messages::Handler> handlers;
  std::type_index parent = typeid(void);
};
std::unordered_map<std::type_index, TypeTable>& Tables() {
  static std::unordered_map<std::type_index, TypeTable> t;
  return t;
}
}  // namespace

void Messages::Add(std::type_index type, const std::string& name, Handler h) {
  Tables()[type].handlers[name] = std::move(h);
}

void Messages::SetParent(std::type_index derived, std::type_index base) { Tables()[derived].parent = base; }

void Messages::BadArgument(const std::string& name) {
  Log::Error("Message " + name + " was sent with an argument of the wrong type.");
}

const Messages::Handler* Messages::Find(const Component& c, const std::string& name) {
  auto& tables = Tables();
  std::type_index t = typeid(c);
  // Follow Inherit links; the chain is short and acyclic by construction (guard anyway).
  for (int depth = 0; depth < 32; ++depth) {
    auto it = tables.find(t);
    // A type with no entry ends the search, so a subclass needs its own Register or Inherit call
    // before its base's handlers are found.
    if (it == tables.end()) return nullptr;
    auto h = it->second.handlers.find(name);
    if (h != it->second.handlers.end()) return &h->second;
    if (it->second.parent == typeid(void)) return nullptr;
    t = it->second.parent;
  }
  return nullptr;
}

bool Messages::Send(SceneObject& obj, const std::string& name, const std::any& arg, bool required) {
  bool answered = false;
  Ref<SceneObject> self(&obj);
  // Handlers may add or destroy components; walk by index and stop if the object goes away.
  for (size_t i = 0; self && i < obj.components().size(); ++i) {
    Component* c = obj.components()[i].get();
    if (!c->IsAlive()) continue;
    if (const Handler* h = Find(*c, name)) {
      // Counts as answered even if the handler then rejects the argument's type.
      answered = true;
      // The copy keeps the callable alive if the handler registers this name again and replaces
      // the stored one.
      Handler copy = *h;
      copy(*c, arg);
    }
  }
  if (!answered && required) Log::Error("SendMessage " + name + " has no receiver! (object '" + obj.name() + "')");
  return answered;
}

}  // namespace engine
