// The base of every menu, HUD and dialog screen. A screen is a scene object that is active while it is open;
// the screen manager keeps the open ones on its stack (VantorManager.h).
//
//   screen->EnableScreen();   // activates it, pushes it, plays its opening tween and pauses the UI input
//   screen->OnScreenExit();   // pauses the UI input briefly and takes it off the stack; the caller or the
//                             // screen's closing tween hides it
//
// A screen remembers the control that was selected in it while another screen covered it and selects it
// again when it is on top once more; otherwise it selects its default control. Under the touch scheme
// nothing is selected.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIDelegate.h"

class GameState;

class VantorScreen_Base : public engine::Component {
  ENGINE_COMPONENT(VantorScreen_Base)
  VantorScreen_Base() = default;
  VantorScreen_Base(const VantorScreen_Base&) = default;

  // Code event that plays the screen's opening tween; empty: the screen has none.
  std::string onEnableTweenEvent;
  // Whether opening and leaving the screen switch the UI input off for a moment.
  bool DoInputDebounce = true;
  // The control that was selected in this screen when another screen covered it.
  engine::Ref<engine::SceneObject> lastSelectedObject;
  // Code event waiting to be fired two frames after the screen opened.
  std::string tweenEventToFire;

  // Overridable, in this order.
  virtual void ResetDefaultSelection();
  virtual engine::SceneObject* GetDefaultSelectedButton();
  virtual void EnableScreen();
  virtual void OnScreenEnabled();
  virtual void OnScreenDisabled();
  // Paging hooks (HorizontalBrowserInput).
  virtual void BrowseLeft() {}
  virtual void BrowseRight() {}
  virtual void OnScreenExit();
  virtual void NotifyBecameTopmost();

  void AutoSelectObject();
  // AutoSelectObject, only while the screen is active in the scene.
  void DoAutoSelectObject();
  // Remembers the candidate when it lies below this screen, or forgets the memory when it is none.
  void RecordSelectedObject(engine::SceneObject* candidate);
  // Hung on the end of a screen's closing tween: hides the screen unless it is the topmost one.
  void OnTweenOutFinished();
  // Adds the handler to the click listeners of the active object of that name.
  static void MapButtonOnClickFunction(const std::string& objectName, engine::UIDelegate handler);
  // Adds a click handler to an object: to its button's handlers when it is a button, else to its event
  // listener; the handlers already there stay.
  static void AddClickListener(engine::SceneObject& o, engine::UIDelegate handler);

  // The game, or null in a scene with the UI alone.
  static GameState* Game();

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override { OnScreenEnabled(); }
  void OnDisable() override { OnScreenDisabled(); }

protected:
  // Waits two frames, then fires the screen's tweenEventToFire.
  static engine::Routine FireTweenEvent_Deferred(engine::Ref<VantorScreen_Base> screen);
  // Message handlers that scene bindings reach; derived screens call this from their registration so that
  // they answer the base's names too.
  template <class Derived>
  static bool InheritMessages();
};

#include "engine/scene/Messages.h"

template <class Derived>
bool VantorScreen_Base::InheritMessages() {
  engine::Messages::Inherit<Derived, VantorScreen_Base>();
  return true;
}
