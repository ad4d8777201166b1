/*
 * Carries the shared life cycle of a screen: opening, selecting a control and leaving. Activating
 * the object leads through OnEnable to OnScreenEnabled, which reports the screen to VantorManager,
 * and the opening tween event follows two frames later. NotifyBecameTopmost ends in
 * AutoSelectObject, which prefers the remembered control to the default one. OnScreenExit only
 * reports the departure; the object stays active until the caller or OnTweenOutFinished hides it.
 */
#include "ui/VantorScreen_Base.h"

#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIEventListener.h"
#include "engine/widgets/UIPanel.h"
#include "ui/VantorManager.h"

using engine::Log;
using engine::SceneObject;

ENGINE_REGISTER_COMPONENT(VantorScreen_Base)

namespace {
// The initialiser runs for its side effect: it ties the message name to the member function, so a
// tween can reach it by name.
const bool sMessages = [] {
  engine::Messages::Register<VantorScreen_Base>("OnTweenOutFinished", &VantorScreen_Base::OnTweenOutFinished);
  return true;
}();
}  // namespace

void VantorScreen_Base::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "onEnableTweenEvent", onEnableTweenEvent);
  engine::Visit(v, "DoInputDebounce", DoInputDebounce);
}

GameState* VantorScreen_Base::Game() { return GameState::Instance(); }

void VantorScreen_Base::ResetDefaultSelection() { lastSelectedObject = nullptr; }

// Derived screens override this to name a control. Null is a valid answer: AutoSelectObject then
// leaves the selection as it is.
SceneObject* VantorScreen_Base::GetDefaultSelectedButton() {
  if (engine::Application::isDevelopmentBuild())
    Log::Warning("GetDefaultSelectionButton returning null for " + gameObject().name());
  return nullptr;
}

void VantorScreen_Base::EnableScreen() {
  // Activating an active object runs nothing, so push it again by hand: it becomes topmost once more.
  if (gameObject().activeSelf()) OnScreenEnabled();
  gameObject().SetActive(true);
  // Without a tween event the method must stop here, since nothing would bring the panel back from
  // alpha 0. Such a screen also gets no input pause on opening.
  if (onEnableTweenEvent.empty()) return;
  VantorManager* manager = VantorManager::InstanceOrNull();
  if (DoInputDebounce && manager) manager->DisableInputForTime(0.4f);
  // The opening tween fades the panel in from nothing.
  if (auto* panel = gameObject().GetComponent<engine::UIPanel>()) panel->SetAlpha(0);
  // Run by the manager, so that of two screens opened at once only the latest tween event fires.
  tweenEventToFire = onEnableTweenEvent;
  // Without a manager the screen runs the routine itself, so a newer screen cannot cancel it
  // there.
  engine::Component& owner = manager ? static_cast<engine::Component&>(*manager) : *this;
  owner.StopRoutine("FireTweenEvent_Deferred");
  owner.StartRoutine("FireTweenEvent_Deferred", FireTweenEvent_Deferred(this));
}

engine::Routine VantorScreen_Base::FireTweenEvent_Deferred(engine::Ref<VantorScreen_Base> screen) {
  // The screen can be destroyed during these two frames, so the routine holds a Ref and looks it
  // up again after the wait.
  co_await engine::WaitForFrames{2};
  if (VantorScreen_Base* s = screen.Get()) VantorManager::ActivateCodeEvent(s->tweenEventToFire);
}

void VantorScreen_Base::OnScreenEnabled() { VantorManager::NotifyScreenActivated(this, true); }

void VantorScreen_Base::OnScreenDisabled() {}

void VantorScreen_Base::OnScreenExit() {
  if (DoInputDebounce)
    if (VantorManager* manager = VantorManager::InstanceOrNull()) manager->DisableInputForTime(0.25f);
  VantorManager::NotifyScreenActivated(this, false);
}

void VantorScreen_Base::NotifyBecameTopmost() { AutoSelectObject(); }

void VantorScreen_Base::AutoSelectObject() {
  if (engine::UICamera::currentScheme() == engine::UIControlScheme::Touch) return;
  // A remembered control that has been hidden meanwhile counts as none.
  if (SceneObject* last = lastSelectedObject.Get(); last && last->activeInHierarchy()) {
    VantorManager::SetSelectedObject(last);
    return;
  }
  // The default is selected only while this screen is active in the scene, so a hidden screen does
  // not take the selection.
  SceneObject* def = GetDefaultSelectedButton();
  if (def && gameObject().activeInHierarchy()) VantorManager::SetSelectedObject(def);
}

void VantorScreen_Base::DoAutoSelectObject() {
  if (gameObject().activeInHierarchy()) AutoSelectObject();
}

void VantorScreen_Base::RecordSelectedObject(SceneObject* candidate) {
  if (candidate && !candidate->transform().IsChildOf(&transform())) return;
  lastSelectedObject = candidate;
}

void VantorScreen_Base::OnTweenOutFinished() {
  // A screen that was reopened while its closing tween still ran is topmost again and has to stay
  // visible.
  if (VantorManager::TopMostScreen() != this) gameObject().SetActive(false);
}

void VantorScreen_Base::MapButtonOnClickFunction(const std::string& objectName, engine::UIDelegate handler) {
  engine::World* w = engine::World::TryGet();
  SceneObject* o = w && !objectName.empty() ? w->Find(objectName) : nullptr;
  if (!o) {
    Log::Error("Couldn't find object to map button click: " + objectName);
    return;
  }
  AddClickListener(*o, std::move(handler));
}

void VantorScreen_Base::AddClickListener(SceneObject& o, engine::UIDelegate handler) {
  if (auto* button = o.GetComponent<engine::UIButton>()) {
    engine::UIDelegates::Add(button->onClick, std::move(handler));
    return;
  }
  // A plain listener has one slot: chain onto what is there.
  engine::UIEventListener* l = engine::UIEventListener::Get(&o);
  // The old handler is copied out before the slot is overwritten; the new one then runs after it
  // on each click.
  std::function<void(SceneObject*)> before = l->onClick;
  l->onClick = [before, handler](SceneObject* s) {
    if (before) before(s);
    handler.Execute(s);
  };
}
