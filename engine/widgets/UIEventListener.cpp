/*
 * Passes UI messages on to plain callbacks. The registration block ties each message name to a
 * method, and that method hands its own object, plus the message's value if there is one, to the
 * matching std::function slot; an empty slot ignores the event.
 */
#include "engine/widgets/UIEventListener.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIEventListener)

namespace {
// The constant exists for its initialiser, which registers the handlers during static
// initialisation, before any message needs them.
const bool kRegistered = [] {
  using L = UIEventListener;
  Messages::Register<L>("OnClick", &L::OnClick);
  Messages::Register<L>("OnDragStart", &L::OnDragStart);
  Messages::Register<L>("OnDragEnd", &L::OnDragEnd);
  // The last template type is the handler's parameter, so it must agree with the signature of the
  // method given.
  Messages::Register<L, L, bool>("OnHover", &L::OnHover);
  Messages::Register<L, L, bool>("OnPress", &L::OnPress);
  Messages::Register<L, L, bool>("OnSelect", &L::OnSelect);
  Messages::Register<L, L, Vector2>("OnDrag", &L::OnDrag);
  Messages::Register<L, L, float>("OnScroll", &L::OnScroll);
  Messages::Register<L, L, KeyCode>("OnKey", &L::OnKey);
  return true;
}();
}  // namespace

UIEventListener* UIEventListener::Get(SceneObject* o) {
  if (!o) return nullptr;
  // Callers asking for the same object share one listener and therefore its slots.
  if (auto* l = o->GetComponent<UIEventListener>()) return l;
  return o->AddComponent<UIEventListener>();
}

// Each call works on a copy, so a callback may replace itself.
void UIEventListener::OnClick() {
  if (auto f = onClick) f(&gameObject());
}
void UIEventListener::OnDragStart() {
  if (auto f = onDragStart) f(&gameObject());
}
void UIEventListener::OnDragEnd() {
  if (auto f = onDragEnd) f(&gameObject());
}
void UIEventListener::OnHover(bool v) {
  if (auto f = onHover) f(&gameObject(), v);
}
void UIEventListener::OnPress(bool v) {
  if (auto f = onPress) f(&gameObject(), v);
}
void UIEventListener::OnSelect(bool v) {
  if (auto f = onSelect) f(&gameObject(), v);
}
void UIEventListener::OnDrag(Vector2 d) {
  if (auto f = onDrag) f(&gameObject(), d);
}
void UIEventListener::OnScroll(float d) {
  if (auto f = onScroll) f(&gameObject(), d);
}
void UIEventListener::OnKey(KeyCode k) {
  if (auto f = onKey) f(&gameObject(), k);
}

}  // namespace engine
