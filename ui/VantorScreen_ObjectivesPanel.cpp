#include "ui/VantorScreen_ObjectivesPanel.h"

#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_ObjectivesPanel)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_ObjectivesPanel, VantorScreen_Base>();
  return true;
}();
}  // namespace

void VantorScreen_ObjectivesPanel::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "configureShipBtn", configureShipBtn);
  engine::Visit(v, "objectivesCenterObj", objectivesCenterObj);
}
