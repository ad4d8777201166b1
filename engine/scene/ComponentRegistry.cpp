/*
 * Keeps one table from type name to factory function, filled by Add and queried by the rest.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/scene/Component.h"

namespace engine {

// Built on first call, so registrars running during static initialization can add to it whatever
// order their files initialize in.
std::map<std::string, ComponentRegistry::Factory>& ComponentRegistry::Table() {
  static std::map<std::string, Factory> t;
  return t;
}

void ComponentRegistry::Add(const std::string& typeName, Factory factory) { Table()[typeName] = factory; }

Component* ComponentRegistry::Create(const std::string& typeName) {
  auto it = Table().find(typeName);
  return it == Table().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& typeName) { return Table().count(typeName) != 0; }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> n;
  for (auto& [k, v] : Table()) n.push_back(k);
  return n;
}

}  // namespace engine
