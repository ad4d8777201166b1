/*
 * Registers the worlds screen as a component and passes the base screen's messages on to it.
 */
#include "ui/VantorScreen_Worlds.h"

#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_Worlds)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_Worlds, VantorScreen_Base>();
  return true;
}();
}  // namespace
