/*
 * Turns a camera's settings and transform into matrices, maps points and rays between world,
 * viewport and screen space, and keeps enabled cameras in a shared registry. Screen conversions go
 * through pixelRect() and then the viewport conversions, which build their matrices anew on each
 * call, so a changed setting counts from the next call on. Viewport x and y run from 0 to 1 across
 * the camera's own rectangle, and z is depth along the view axis in world units.
 */
#include "engine/render/Camera.h"

#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

// The registry holds plain pointers, so an entry left behind by a destroyed camera would dangle in
// main() and allCameras().
Camera::~Camera() { RenderRegistry::cameras().Remove(mSlot); }

void Camera::OnEnable() { RenderRegistry::cameras().Add(this, mSlot); }
void Camera::OnDisable() { RenderRegistry::cameras().Remove(mSlot); }

Camera* Camera::main() {
  Camera* best = nullptr;
  // The registry's order means nothing, so among several tagged cameras the lowest instance ID
  // wins: IDs 12 and 7 give 7, whichever was enabled first.
  for (Camera* c : RenderRegistry::cameras().items())
    if (c->gameObject().CompareTag("MainCamera") && (!best || c->GetInstanceID() < best->GetInstanceID())) best = c;
  return best;
}

const std::vector<Camera*>& Camera::allCameras() { return RenderRegistry::cameras().items(); }

int Camera::targetWidth() const { return mTarget ? mTarget->width() : Screen::width(); }
int Camera::targetHeight() const { return mTarget ? mTarget->height() : Screen::height(); }

// A 1920 by 1080 target with mRect {0.5, 0, 0.5, 1} gives {960, 0, 960, 1080}. Nothing is clamped
// or rounded.
Rect Camera::pixelRect() const {
  float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
  return {mRect.x * w, mRect.y * h, mRect.width * w, mRect.height * h};
}

float Camera::aspect() const {
  // Zero or less means not set, so the ratio comes from the viewport; one with no height gives 1
  // instead of dividing by zero.
  if (mAspect > 0) return mAspect;
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Transform& t = transform();
  // The transform's scale is left out, so depths in camera space stay in world units under a
  // scaled parent.
  return Matrix4x4::TRS(t.position(), t.rotation(), {1, 1, 1});
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
  if (mOrthographic) {
    float a = aspect();
    // Size 5 with aspect 1.6 shows an area 16 wide and 10 high.
    return Matrix4x4::Ortho(-mOrthographicSize * a, mOrthographicSize * a, -mOrthographicSize, mOrthographicSize, mNear,
                            mFar);
  }
  return Matrix4x4::Perspective(mFieldOfView, aspect(), mNear, mFar);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 cam = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 clip = projectionMatrix() * Vector4(cam, 1);
  // A point with w of 0 has no projection, so it is reported at the viewport's centre.
  if (clip.w == 0) return {0.5f, 0.5f, cam.z};
  // Maps -1..1 to 0..1, so 0.5 becomes 0.75. z is the camera-space depth, not clip depth, which is
  // what ViewportToWorldPoint() takes back; it is negative behind the camera.
  return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, cam.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  // The point at distance z along the ray through the viewport point, measured along the view axis.
  Matrix4x4 invProj = projectionMatrix().inverse();
  float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
  Vector3 camDir;
  if (mOrthographic) {
    // Without perspective x and y don't depend on depth, so any clip depth serves and z is passed
    // straight through.
    Vector4 p = invProj * Vector4(nx, ny, 0, 1);
    camDir = {p.x / p.w, p.y / p.w, viewport.z};
  } else {
    Vector4 p = invProj * Vector4(nx, ny, 1, 1);
    Vector3 d{p.x / p.w, p.y / p.w, p.z / p.w};
    // Stretches the ray until its z equals the wanted depth: {2, 1, 10} at depth 5 becomes {1,
    // 0.5, 5}.
    camDir = d.z != 0 ? d * (viewport.z / d.z) : d;
  }
  return cameraToWorldMatrix().MultiplyPoint3x4(camDir);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Rect r = pixelRect();
  // An empty viewport can't be divided by, so its centre is used.
  float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0.5f;
  float vy = r.height > 0 ? (screen.y - r.y) / r.height : 0.5f;
  return ViewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  if (mOrthographic) {
    Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, mNear});
    return Ray(origin, transform().forward());
  }
  Vector3 nearP = ViewportToWorldPoint({viewport.x, viewport.y, mNear});
  // The direction runs from the camera's position through the near-plane point, so it needs a near
  // distance other than 0.
  return Ray(nearP, nearP - transform().position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Rect r = pixelRect();
  float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0.5f;
  float vy = r.height > 0 ? (screen.y - r.y) / r.height : 0.5f;
  return ViewportPointToRay({vx, vy, 0});
}

void Camera::Render() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->RenderCamera(*this);
  } else if (mTarget) {
    // No renderer at all: still leave the target as a cleared picture would be.
    mTarget->SetHeadlessClearColor(mBackground);
  }
}

void Camera::Reflect(FieldVisitor& v) {
  Visit(v, "mFieldOfView", mFieldOfView);
  Visit(v, "mNearClipPlane", mNear);
  Visit(v, "mFarClipPlane", mFar);
  Visit(v, "mOrthographic", mOrthographic);
  Visit(v, "mOrthographicSize", mOrthographicSize);
  Visit(v, "mCullingMask", mCullingMask);
  Visit(v, "mDepth", mDepth);
  Visit(v, "mClearFlags", mClearFlags);
  Visit(v, "mBackgroundColor", mBackground);
  // The rectangle is visited as a Vector4, with width in z and height in w, and copied back only
  // on reading. mTarget and mAspect are not visited, so reading leaves them as they were.
  Vector4 r{mRect.x, mRect.y, mRect.width, mRect.height};
  Visit(v, "mRect", r);
  if (v.IsReading()) mRect = {r.x, r.y, r.z, r.w};
}

ENGINE_REGISTER_COMPONENT(Camera)

}  // namespace engine
