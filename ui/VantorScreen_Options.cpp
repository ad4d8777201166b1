/*
 * Registers the options screen as a component and passes the base screen's messages on to it.
 */
#include "ui/VantorScreen_Options.h"

#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_Options)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_Options, VantorScreen_Base>();
  return true;
}();
}  // namespace
