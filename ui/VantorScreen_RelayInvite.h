// The relay-invite screen: a screen with no behaviour of its own; nothing in the game opens it.
#pragma once

#include "ui/VantorScreen_Base.h"

class VantorScreen_RelayInvite : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_RelayInvite)
  VantorScreen_RelayInvite() = default;
  VantorScreen_RelayInvite(const VantorScreen_RelayInvite&) = default;
};
