// Records held through a base pointer: which derived records may stand where a base is declared, under which
// names, and how to make one. One registry per base type. Files name the derived record (XML's xsi:type), so
// a name is the record's class name as files spell it, normally its kReflectName.
//
//   struct GameEventBase { static constexpr const char* kReflectName = "GameEventBase";
//                          virtual ~GameEventBase() = default; virtual void Reflect(engine::FieldVisitor& v); };
//   struct GE_Delay : GameEventBase { static constexpr const char* kReflectName = "GE_Delay";
//                                     void Reflect(engine::FieldVisitor& v) override; };  // base fields first
//   // in a .cpp, once per derived record and per base it may stand for:
//   static engine::RegisterType<GE_Delay, GameEventBase> sRegisterDelay;
//
// A base that can be made by itself (not abstract, default-constructible) is registered under its own name
// automatically; an abstract base is not, so a file must name a derived record for it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

template <class T>
constexpr const char* ReflectTypeName();

// What a visitor needs to know about a registry, without its base type.
class TypeRegistryBase {
public:
  virtual ~TypeRegistryBase() = default;
  // The declared type's name (its kReflectName).
  virtual const char* BaseName() const = 0;
  // True if a record of that name can be made here.
  virtual bool Knows(std::string_view name) const = 0;
  // The names that can be made, comma-separated, for messages.
  virtual std::string NameList() const = 0;
};

template <class Base>
class TypeRegistry final : public TypeRegistryBase {
public:
  static TypeRegistry& Get() {
    static TypeRegistry registry;
    return registry;
  }

  template <class Derived>
  void Add(const char* name = ReflectTypeName<Derived>()) {
    static_assert(std::is_base_of_v<Base, Derived>, "a registered record must derive from the base");
    static_assert(std::is_default_constructible_v<Derived>, "a registered record must be default-constructible");
    if (!name) return;
    for (Entry& e : mEntries) {
      if (e.type == std::type_index(typeid(Derived)) || e.name == name) {
        e = MakeEntry<Derived>(name);
        return;
      }
    }
    mEntries.push_back(MakeEntry<Derived>(name));
  }

  const char* BaseName() const override { return ReflectTypeName<Base>(); }
  bool Knows(std::string_view name) const override { return Find(name) != nullptr; }
  std::string NameList() const override {
    std::string out;
    for (const Entry& e : mEntries) out += (out.empty() ? "" : ", ") + e.name;
    return out;
  }

  // The registered name of the object's own type, or null if that type was never registered.
  const char* NameOf(const Base& object) const {
    std::type_index t(typeid(object));
    for (const Entry& e : mEntries)
      if (e.type == t) return e.name.c_str();
    return nullptr;
  }
  // A new default record of that name, or null if the name is not registered.
  std::unique_ptr<Base> Create(std::string_view name) const {
    const Entry* e = Find(name);
    return e ? e->make() : nullptr;
  }

private:
  struct Entry {
    std::string name;
    std::type_index type;
    std::unique_ptr<Base> (*make)();
  };

  TypeRegistry() {
    if constexpr (!std::is_abstract_v<Base> && std::is_default_constructible_v<Base>) Add<Base>();
  }

  template <class Derived>
  static Entry MakeEntry(const char* name) {
    return {name, std::type_index(typeid(Derived)),
            []() -> std::unique_ptr<Base> { return std::make_unique<Derived>(); }};
  }

  const Entry* Find(std::string_view name) const {
    for (const Entry& e : mEntries)
      if (e.name == name) return &e;
    return nullptr;
  }

  std::vector<Entry> mEntries;
};

// Registers Derived under each of the listed bases at static initialisation.
template <class Derived, class... Bases>
struct RegisterType {
  explicit RegisterType(const char* name = ReflectTypeName<Derived>()) {
    (TypeRegistry<Bases>::Get().template Add<Derived>(name), ...);
  }
};

}  // namespace engine
