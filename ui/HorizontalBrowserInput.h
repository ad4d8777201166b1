// Horizontal paging of a screen: a swipe of more than 200 pixels or a push of the stick past 0.75 calls the
// screen's BrowseLeft or BrowseRight (a swipe to the left pages to the right). A held stick repeats every
// half second of real time. While the pointer is held, the screen's IHorizontalDraggable follows it. Acts
// only while its screen is the topmost screen; a drag that began under another screen is ignored.
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

class VantorScreen_Base;
class IHorizontalDraggable;

class HorizontalBrowserInput : public engine::Component {
  ENGINE_COMPONENT(HorizontalBrowserInput)
  HorizontalBrowserInput() = default;
  HorizontalBrowserInput(const HorizontalBrowserInput&) = default;

  // The screen to page.
  engine::Ref<VantorScreen_Base> listener;
  // The listener's draggable, looked up on the listener's object when this starts.
  IHorizontalDraggable* draggable() const;
  // Real time.
  float nextInputTime = 0;
  bool mBackgrounded = false;
  // Pixels.
  engine::Vector3 startMousePos;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

private:
  engine::Ref<engine::Component> mDraggable;
};
