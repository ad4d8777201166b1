// Components by type name, for scene files. Register in the component's .cpp with
// ENGINE_REGISTER_COMPONENT(Type); our libraries are linked whole so the registration is kept.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Component;

class ComponentRegistry {
public:
  using Factory = Component* (*)();
  static void Add(const std::string& typeName, Factory factory);
  // Null for unknown names.
  static Component* Create(const std::string& typeName);
  static bool Has(const std::string& typeName);
  static std::vector<std::string> Names();

private:
  static std::map<std::string, Factory>& Table();
};

namespace detail {
struct ComponentRegistrar {
  ComponentRegistrar(const char* name, ComponentRegistry::Factory f) { ComponentRegistry::Add(name, f); }
};
}  // namespace detail

#define ENGINE_REGISTRY_CAT2(a, b) a##b
#define ENGINE_REGISTRY_CAT(a, b) ENGINE_REGISTRY_CAT2(a, b)
// Registers Type under Type::kTypeName (the unqualified class name given to ENGINE_COMPONENT).
#define ENGINE_REGISTER_COMPONENT(Type)                                                   \
  static const ::engine::detail::ComponentRegistrar ENGINE_REGISTRY_CAT(sRegister_, __LINE__)( \
      Type::kTypeName, []() -> ::engine::Component* { return new Type(); });

}  // namespace engine
