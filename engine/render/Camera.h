// Cameras draw the layers in their culling mask, in depth order (lower first), into the screen or their
// target texture. A disabled camera draws only when asked (Render()), which is how one-off pictures (icons,
// previews) are taken. Image effects (ImageEffects.h) on the camera's object are applied after it draws.
//
//   auto* cam = obj->AddComponent<engine::Camera>();
//   cam->SetFieldOfView(60);
//   engine::Ray r = cam->ScreenPointToRay({640, 360, 0});
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera final : public Component {
  ENGINE_COMPONENT(Camera)
  Camera() = default;
  Camera(const Camera&) = default;
  ~Camera() override;

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  // Every enabled camera, in no particular order.
  static const std::vector<Camera*>& allCameras();

  float fieldOfView() const { return mFieldOfView; }  // vertical, degrees
  void SetFieldOfView(float f) { mFieldOfView = f; }
  float nearClipPlane() const { return mNear; }
  void SetNearClipPlane(float n) { mNear = n; }
  float farClipPlane() const { return mFar; }
  void SetFarClipPlane(float f) { mFar = f; }
  bool orthographic() const { return mOrthographic; }
  void SetOrthographic(bool o) { mOrthographic = o; }
  float orthographicSize() const { return mOrthographicSize; }  // half the view height
  void SetOrthographicSize(float s) { mOrthographicSize = s; }
  uint32_t cullingMask() const { return mCullingMask; }
  void SetCullingMask(uint32_t m) { mCullingMask = m; }
  float depth() const { return mDepth; }
  void SetDepth(float d) { mDepth = d; }
  CameraClearFlags clearFlags() const { return mClearFlags; }
  void SetClearFlags(CameraClearFlags f) { mClearFlags = f; }
  Color backgroundColor() const { return mBackground; }
  void SetBackgroundColor(Color c) { mBackground = c; }
  // Normalised viewport rectangle within the target.
  Rect rect() const { return mRect; }
  void SetRect(Rect r) { mRect = r; }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return mTarget; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t) { mTarget = std::move(t); }
  // Width over height; follows the viewport unless set (ResetAspect goes back to following it).
  float aspect() const;
  void SetAspect(float a) { mAspect = a; }
  void ResetAspect() { mAspect = 0; }

  // The pixel size of the target (the screen, or the target texture) and the viewport in pixels.
  int targetWidth() const;
  int targetHeight() const;
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  Matrix4x4 projectionMatrix() const;

  // Screen points are pixels from the bottom left of the target, z the distance from the camera.
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;

  // Draws now (even when disabled). Headless, only clears the target texture's stand-in colour.
  void Render();

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(FieldVisitor& v) override;
  detail::RegistrySlot& registrySlot() { return mSlot; }

private:
  float mFieldOfView = 60;
  float mNear = 0.3f;
  float mFar = 1000;
  bool mOrthographic = false;
  float mOrthographicSize = 5;
  uint32_t mCullingMask = 0xffffffffu;
  float mDepth = 0;
  CameraClearFlags mClearFlags = CameraClearFlags::Skybox;
  Color mBackground{0.19f, 0.30f, 0.47f, 0};
  Rect mRect{0, 0, 1, 1};
  std::shared_ptr<RenderTexture> mTarget;
  float mAspect = 0;
  detail::RegistrySlot mSlot;
};

}  // namespace engine
