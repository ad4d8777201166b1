// Messages by name. Handlers are registered once per component type in a static table:
//
//   engine::Messages::Register<Tween>("OnClick", &Tween::OnClick);           // void OnClick()
//   engine::Messages::Register<Hud>("SetScore", &Hud::SetScore);             // void SetScore(int), arg is std::any
//   engine::Messages::Inherit<BigTween, Tween>();                             // BigTween answers Tween's names
//
// Names are exact and case-sensitive. A missing receiver is an error only when the send is required.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

class Messages {
public:
  using Handler = std::function<void(Component&, const std::any&)>;

  template <class T>
  static void Register(const std::string& name, void (T::*fn)()) {
    Add(typeid(T), name, [fn](Component& c, const std::any&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class T, class B, class A>
    requires std::is_base_of_v<B, T>
  static void Register(const std::string& name, void (B::*fn)(A)) {
    Add(typeid(T), name, [fn, name](Component& c, const std::any& arg) {
      using V = std::decay_t<A>;
      if (const V* v = std::any_cast<V>(&arg)) {
        (static_cast<T&>(c).*fn)(*v);
      } else if (!arg.has_value()) {
        (static_cast<T&>(c).*fn)(V{});
      } else {
        BadArgument(name);
      }
    });
  }
  template <class T, class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  static void Register(const std::string& name, void (B::*fn)()) {
    Add(typeid(T), name, [fn](Component& c, const std::any&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class Derived, class Base>
  static void Inherit() {
    SetParent(typeid(Derived), typeid(Base));
  }

  // The handler for a component's dynamic type, or null.
  static const Handler* Find(const Component& c, const std::string& name);
  // Calls the handler on each component of the object; logs an error when required and nobody answered.
  static bool Send(class SceneObject& obj, const std::string& name, const std::any& arg, bool required);

private:
  static void Add(std::type_index type, const std::string& name, Handler h);
  static void SetParent(std::type_index derived, std::type_index base);
  static void BadArgument(const std::string& name);
};

}  // namespace engine
