/*
 * Registers OnSelect as the handler for the "OnSelect" message during static initialisation; the
 * handler then hands a gained selection on through VantorManager.
 */
#include "ui/Vantor_SelectionPropagator.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "ui/VantorManager.h"

ENGINE_REGISTER_COMPONENT(Vantor_SelectionPropagator)

namespace {
const bool sMessages = [] {
  engine::Messages::Register<Vantor_SelectionPropagator>("OnSelect", &Vantor_SelectionPropagator::OnSelect);
  return true;
}();
}  // namespace

void Vantor_SelectionPropagator::Reflect(engine::FieldVisitor& v) { engine::Visit(v, "objectList", objectList); }

void Vantor_SelectionPropagator::OnSelect(bool selected) {
  if (!selected) return;
  // The search stops at the first live object that is active in the hierarchy. If there is none,
  // no call is made.
  for (const auto& r : objectList)
    if (engine::SceneObject* o = r.Get(); o && o->activeInHierarchy()) {
      VantorManager::SetSelectedObject(o);
      return;
    }
}
