#include "ui/VantorScreen_GameOver.h"

#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_GameOver)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_GameOver, VantorScreen_Base>();
  return true;
}();
}  // namespace
