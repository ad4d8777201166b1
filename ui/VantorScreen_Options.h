// The options screen, as far as the screen manager reaches it so far: a screen that DialogClose hides and
// ForceGotoRootLaunchScreen resets. Its pages, sliders and key rebinding come with the screen itself.
#pragma once

#include "ui/VantorScreen_Base.h"

class VantorScreen_Options : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_Options)
  VantorScreen_Options() = default;
  VantorScreen_Options(const VantorScreen_Options&) = default;
};
