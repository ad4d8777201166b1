/*
 * Turns pointer drags and the horizontal axis into page turns on the listener screen. Start finds
 * the draggable once; Update checks that the screen is topmost, then handles the pointer, then the
 * stick.
 */
#include "ui/HorizontalBrowserInput.h"

#include "core/VKAInput.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UICamera.h"
#include "ui/IHorizontalDraggable.h"
#include "ui/VantorManager.h"

ENGINE_REGISTER_COMPONENT(HorizontalBrowserInput)

void HorizontalBrowserInput::Reflect(engine::FieldVisitor& v) { engine::Visit(v, "listener", listener); }

IHorizontalDraggable* HorizontalBrowserInput::draggable() const {
  return dynamic_cast<IHorizontalDraggable*>(mDraggable.Get());
}

void HorizontalBrowserInput::Start() {
  mDraggable = nullptr;
  if (VantorScreen_Base* screen = listener.Get())
    for (const auto& c : screen->gameObject().components())
      if (dynamic_cast<IHorizontalDraggable*>(c.get())) {
        mDraggable = c.get();
        break;
      }
}

void HorizontalBrowserInput::Update() {
  VantorScreen_Base* screen = listener.Get();
  if (!screen || VantorManager::TopMostScreen() != screen) {
    // Makes the first frame back on top skip dragging and releasing, so a release in that frame
    // does not page.
    mBackgrounded = true;
    return;
  }
  const float now = engine::UICamera::RealTime();

  // Mouse button 0, which a first touch drives too.
  const engine::Vector3 mouse = engine::Input::mousePosition();
  if (engine::Input::GetMouseButtonDown(0)) startMousePos = mouse;
  const engine::Vector3 moved = mouse - startMousePos;
  if (engine::Input::GetMouseButton(0) && !mBackgrounded)
    if (IHorizontalDraggable* d = draggable()) d->UpdateOffset({moved.x, 0, 0});
  if (engine::Input::GetMouseButtonUp(0) && !mBackgrounded) {
    if (IHorizontalDraggable* d = draggable()) d->UpdateOffset({0, 0, 0});
    // A drag from x 500 to 250 gives -250 and pages right; exactly -200 pages nowhere.
    if (moved.x < -200) {
      screen->BrowseRight();
    } else if (moved.x > 200) {
      screen->BrowseLeft();
    }
  }
  mBackgrounded = false;

  const float h = VKAInput::GetAxis("Horiz");
  if (h >= -0.75f && h <= 0.75f) {
    // Centring the stick brings the timer back to now, so the next push pages without waiting out
    // the half second.
    nextInputTime = now;
    return;
  }
  if (now > nextInputTime) {
    nextInputTime = now + 0.5f;
    if (h > 0.75f) {
      screen->BrowseRight();
    } else {
      screen->BrowseLeft();
    }
  }
}
