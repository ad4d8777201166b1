/*
 * Registers the relay-invite screen as a component, adding no behaviour.
 */
#include "ui/VantorScreen_RelayInvite.h"

#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_RelayInvite)
