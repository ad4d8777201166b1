// The UI's global input switch. While it is off, menus ignore every input (the UI camera sends no events and
// the menu axes read 0); the screen manager switches it off for a moment when a screen opens or is left,
// the game core while a display of the platform covers the game, and the platform switches it on again when
// the game has the focus back.
#pragma once

#include "engine/io/Log.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UITextField.h"

class UIInput {
public:
  static bool disabled() { return !engine::UICamera::inputEnabled(); }
  static void SetDisabled(bool disabled) {
    if (disabled != UIInput::disabled()) engine::Log::Info(disabled ? "UI input switched off" : "UI input switched on");
    engine::UICamera::SetInputEnabled(!disabled);
  }
  // A text field is being typed into: keys and axes belong to it.
  static bool textFieldHasFocus() { return engine::UITextField::selection() != nullptr; }
};
