// A key that presses a button: by default "MenuBack" (and Escape) press the screen's back button. It acts
// only while its screen is the topmost screen, the UI input is on and no text field is being typed into,
// and in one frame only one binding acts. The button gets "OnPress" (true) when the key goes down and
// "OnPress" (false) and "OnClick" when it comes up, as if the controller had pressed it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/input/KeyCode.h"
#include "engine/scene/Component.h"

class VantorScreen_Base;

class Vantor_SpecialKeyBinding : public engine::Component {
  ENGINE_COMPONENT(Vantor_SpecialKeyBinding)
  Vantor_SpecialKeyBinding() = default;
  Vantor_SpecialKeyBinding(const Vantor_SpecialKeyBinding&) = default;

  // Input action that presses the button; empty switches the binding off.
  std::string actionName = "MenuBack";
  // Keyboard key that presses it as well.
  engine::KeyCode keyboardAction = engine::KeyCode::Escape;
  // The screen the button belongs to; the nearest one above when unset.
  engine::Ref<VantorScreen_Base> myScreen;
  // Frame in which a binding last pressed or released, shared by all bindings.
  static inline int64_t lastInputFrame = -1;

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;
};
