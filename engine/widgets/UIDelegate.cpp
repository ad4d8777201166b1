/*
 * Carries out what a delegate stands for: one with a code function calls it, while any other sends
 * its method name as a message to its target. The list functions work on top of that and compare
 * entries with SameAs, so both the duplicate check in Add and the lookup in Remove depend on its
 * idea of equality.
 */
#include "engine/widgets/UIDelegate.h"

#include <any>

#include "engine/io/Log.h"
#include "engine/scene/Messages.h"
#include "engine/scene/SceneObject.h"

namespace engine {

UIDelegate UIDelegate::Message(SceneObject* t, std::string m) {
  UIDelegate d;
  d.target = t;
  d.method = std::move(m);
  return d;
}

bool UIDelegate::valid() const { return fn ? true : (target && !method.empty()); }

void UIDelegate::Execute(SceneObject* sender) const {
  if (fn) {
    fn(sender);
    return;
  }
  // An unbound delegate does nothing, silently; the warning below is for a named method whose
  // target is gone.
  if (method.empty()) return;
  SceneObject* t = target.Get();
  if (!t) {
    Log::Warning("A UI event bound to '" + method + "' has no target object (it was destroyed or never set).");
    return;
  }
  // Required: a scene binding that reaches nobody is a scene error worth seeing.
  Messages::Send(*t, method, std::any(sender), true);
}

bool UIDelegate::SameAs(const UIDelegate& o) const {
  if (!fn && !o.fn) return !method.empty() && method == o.method && target == o.target;
  if (fn && o.fn) return owner && owner == o.owner && key == o.key;
  return false;
}

void UIDelegate::Reflect(FieldVisitor& v) {
  Visit(v, "target", target);
  Visit(v, "method", method);
}

namespace UIDelegates {

void Add(UIDelegateList& list, UIDelegate d) {
  for (const UIDelegate& e : list)
    if (e.SameAs(d)) return;
  list.push_back(std::move(d));
}

void Set(UIDelegateList& list, UIDelegate d) {
  list.clear();
  list.push_back(std::move(d));
}

bool Remove(UIDelegateList& list, const UIDelegate& d) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].SameAs(d)) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

void Execute(const UIDelegateList& list, SceneObject* sender) {
  if (list.empty()) return;
  UIDelegateList copy = list;
  // A delegate removed by an earlier one in the same run still fires, and one added meanwhile
  // waits for the next run.
  for (const UIDelegate& d : copy) d.Execute(sender);
}

}  // namespace UIDelegates
}  // namespace engine
