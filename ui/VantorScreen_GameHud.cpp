#include "ui/VantorScreen_GameHud.h"

#include "ui/ButtonBinding.h"

#include "core/GameState.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UIButton.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_GameHud)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_GameHud, VantorScreen_Base>();
  return true;
}();

}  // namespace

void VantorScreen_GameHud::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "pauseButton", pauseButton);
  engine::Visit(v, "resumeButton", resumeButton);
  engine::Visit(v, "portalIndicatorObj", portalIndicatorObj);
}

engine::SceneObject* VantorScreen_GameHud::GetDefaultSelectedButton() {
  GameState* game = Game();
  return game && game->Paused() ? resumeButton.Get() : nullptr;
}

void VantorScreen_GameHud::OnScreenEnabled() {
  VantorScreen_Base::OnScreenEnabled();
  if (engine::SceneObject* p = pauseButton.Get()) p->SetActive(true);
  BindClick(pauseButton.Get(), this, "OnClickPause", &VantorScreen_GameHud::OnClickPause);
  BindClick(resumeButton.Get(), this, "OnClickResume", &VantorScreen_GameHud::OnClickResume);
}

void VantorScreen_GameHud::OnClickPause(engine::SceneObject*) {
  if (GameState* game = Game()) game->SetPaused(true);
}

void VantorScreen_GameHud::OnClickResume(engine::SceneObject*) {
  if (GameState* game = Game()) game->SetPaused(false);
}
