// Callbacks of the widget toolkit: what a button's click, a toggle's change or a tween's end calls.
//
// A delegate is either bound in a scene file, as a message sent to an object:
//     "onClick": [ { "target": "@launch", "method": "OnClickedPlayButton" } ]
// (the message goes to every component of the target that registered that name; its argument is the object
// whose event fired, as SceneObject*, so handlers may take it or ignore it), or made in code:
//     engine::UIDelegates::Add(button->onClick, engine::UIDelegate(this, "Play", [this](engine::SceneObject*) { ... }));
//
// A code delegate made with an owner and a name is the same delegate as any other with that owner and name:
// Add does not add it twice and Remove finds it. Set makes a delegate the only one in the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneObject.h"

namespace engine {

struct UIDelegate {
  using Fn = std::function<void(SceneObject* sender)>;

  // Scene form.
  Ref<SceneObject> target;
  std::string method;
  // Code form.
  Fn fn;
  const void* owner = nullptr;
  std::string key;

  UIDelegate() = default;
  UIDelegate(Fn f) : fn(std::move(f)) {}
  UIDelegate(const void* owner_, std::string key_, Fn f) : fn(std::move(f)), owner(owner_), key(std::move(key_)) {}
  static UIDelegate Message(SceneObject* target, std::string method);

  bool valid() const;
  void Execute(SceneObject* sender) const;
  // Same scene binding (target and method) or same owner and key; anonymous code delegates equal nothing.
  bool SameAs(const UIDelegate& other) const;

  void Reflect(FieldVisitor& v);
};

using UIDelegateList = std::vector<UIDelegate>;

namespace UIDelegates {
// Adds unless an equal delegate is already in the list.
void Add(UIDelegateList& list, UIDelegate d);
// Makes d the only delegate.
void Set(UIDelegateList& list, UIDelegate d);
bool Remove(UIDelegateList& list, const UIDelegate& d);
// Runs every delegate (on a copy of the list, so a delegate may change it). The sender is passed on.
void Execute(const UIDelegateList& list, SceneObject* sender);
}  // namespace UIDelegates

}  // namespace engine
