// The top of a UI hierarchy. The screen's height is activeHeight UI units: a UI camera under the root is
// orthographic and sized to show that many units of the root's space, centred on the root (UI units are
// world units scaled by the root's own scale, 1 unless a scene says otherwise; keeping them large keeps the
// UI exact far from the world's origin). The root also keeps the safe region: the part of the screen the UI
// may use, as fractions of the screen (all of it on a desktop). Widgets anchored to the root, or to its
// camera, follow the safe region.
//
//   Constrained: manualHeight units fit the screen height; with fitWidth, manualWidth units also fit its width
//                (whichever needs more room wins).
//   Flexible:    one unit is one pixel, the height kept within minimumHeight..maximumHeight.
//
// Buttons are hit-tested through BoxColliders on the UI's layer: keep the root away from the play area (or
// that layer out of the game's collisions) so that they never block or trigger anything in the game.
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Rect.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;

class UIRoot final : public Component {
  ENGINE_COMPONENT(UIRoot)
  UIRoot() = default;
  UIRoot(const UIRoot&) = default;
  ~UIRoot() override;

  enum class Scaling { Flexible, Constrained };
  Scaling scalingStyle = Scaling::Constrained;
  int manualWidth = 1280, manualHeight = 720;
  int minimumHeight = 320, maximumHeight = 1536;
  bool fitWidth = false, fitHeight = true;
  // Fractions of the screen: x, y from the bottom left, width, height.
  Rect safeRegion{0, 0, 1, 1};

  static const std::vector<UIRoot*>& list();
  // The root above (or on) this transform, or null.
  static UIRoot* FindFor(const Transform& t);

  // UI units across the screen's height and width at the present screen size.
  int activeHeight() const;
  Vector2 screenSize() const;
  // The safe region in the root's local space (x0, y0, x1, y1), centred on the root.
  Vector4 safeRect() const;
  void GetSafeWorldCorners(Vector3 out[4]) const;
  // Sizes the UI cameras under the root for the present screen (done every frame).
  void UpdateScale();

  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { UpdateScale(); }
  int UpdateOrder() const override { return -2000; }

private:
  // The UI cameras below the root, found again only when something below it changed.
  std::vector<Ref<Camera>> mCameras;
  uint64_t mCamerasStamp = 0;
};

}  // namespace engine
