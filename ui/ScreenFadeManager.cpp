/*
 * Copies the sun's current screen colour into a colour overlay each frame. OnEnable finds the
 * overlay and switches it on, Update feeds it, and a colour with zero alpha deactivates the
 * object, which leads to OnDisable.
 */
#include "ui/ScreenFadeManager.h"

#include "core/GameState.h"
#include "core/SunPivot.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(ScreenFadeManager)

void ScreenFadeManager::Reflect(engine::FieldVisitor& v) { engine::Visit(v, "overlayEffect", overlayEffect); }

void ScreenFadeManager::OnEnable() {
  if (!overlayEffect)
    if (engine::Camera* cam = engine::Camera::main()) overlayEffect = cam->gameObject().GetComponent<engine::ColorOverlay>();
  if (engine::ColorOverlay* overlay = overlayEffect.Get()) {
    overlay->SetEnabled(true);
    // Sets the colour in the same call that enables the overlay, so it does not start with the
    // colour left from the last fade.
    Update();
  }
}

void ScreenFadeManager::Update() {
  engine::ColorOverlay* overlay = overlayEffect.Get();
  GameState* game = GameState::Instance();
  SunPivot* sun = game ? game->sunPivot() : nullptr;
  if (!overlay || !sun) return;
  const engine::Color c = sun->GetCurrentScreenColor(sun->defaultScreenFadeColor);
  if (c.a != 0) {
    overlay->color = c;
  } else {
    gameObject().SetActive(false);
  }
}

void ScreenFadeManager::OnDisable() {
  if (engine::ColorOverlay* overlay = overlayEffect.Get()) overlay->SetEnabled(false);
}
