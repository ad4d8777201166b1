/*
 * Turns the screen's pixel size into UI units and keeps the UI cameras sized to match.
 * activeHeight picks the height in units, and screenSize, safeRect and the world corners used by
 * anchors all derive from it. UpdateScale runs on Awake, on enabling and each Update, pushing the
 * same height into the orthographic cameras below. Enabled roots are also kept in a shared list.
 */
#include "engine/widgets/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/widgets/UICamera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIReflect.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIRoot)

namespace {
// A function-local static is built on first use, so the list exists however early it is asked for.
std::vector<UIRoot*>& Roots() {
  static std::vector<UIRoot*> list;
  return list;
}
}  // namespace

// Erasing a root that OnDisable has already removed does nothing; this keeps a destroyed root's
// pointer out of the list.
UIRoot::~UIRoot() {
  auto& r = Roots();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<UIRoot*>& UIRoot::list() { return Roots(); }

UIRoot* UIRoot::FindFor(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent())
    if (UIRoot* r = p->gameObject().GetComponent<UIRoot>()) return r;
  return nullptr;
}

int UIRoot::activeHeight() const {
  int sw = std::max(Screen::width(), 1), sh = std::max(Screen::height(), 1);
  // Flexible ignores the manual sizes: a 2160 pixel screen with a maximum of 1536 gives 1536
  // units.
  if (scalingStyle == Scaling::Flexible) return std::clamp(sh, std::max(minimumHeight, 1), std::max(maximumHeight, 1));
  int h = std::max(manualHeight, 1);
  if (fitWidth) {
    // The height that makes manualWidth units span the screen's width.
    int byWidth = static_cast<int>(std::lround(static_cast<double>(std::max(manualWidth, 1)) * sh / sw));
    // For 1280 x 720 units on a 1024 x 768 screen, byWidth is 1280 * 768 / 1024 = 960, which beats
    // 720 and leaves exactly 1280 units across. Without fitWidth, fitHeight is not read and
    // manualHeight stands.
    h = fitHeight ? std::max(h, byWidth) : byWidth;
  }
  return std::max(h, 1);
}

Vector2 UIRoot::screenSize() const {
  float h = static_cast<float>(activeHeight());
  float aspect = static_cast<float>(std::max(Screen::width(), 1)) / static_cast<float>(std::max(Screen::height(), 1));
  return {h * aspect, h};
}

// A safe region with x 0.1 and width 0.8 on a screen 1280 units wide runs from -640 + 128 = -512
// to 512.
Vector4 UIRoot::safeRect() const {
  Vector2 s = screenSize();
  float x0 = -s.x * 0.5f + safeRegion.x * s.x, y0 = -s.y * 0.5f + safeRegion.y * s.y;
  return {x0, y0, x0 + safeRegion.width * s.x, y0 + safeRegion.height * s.y};
}

// The corners come in the order UIRect::GetWorldCorners uses: bottom left, top left, top right,
// bottom right.
void UIRoot::GetSafeWorldCorners(Vector3 out[4]) const {
  Vector4 r = safeRect();
  const Matrix4x4& m = transform().localToWorldMatrix();
  out[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
  out[1] = m.MultiplyPoint3x4({r.x, r.w, 0});
  out[2] = m.MultiplyPoint3x4({r.z, r.w, 0});
  out[3] = m.MultiplyPoint3x4({r.z, r.y, 0});
}

void UIRoot::UpdateScale() {
  // Every frame, so the cameras are looked for only when the hierarchy below the root changed.
  const uint64_t stamp = transform().subtreeStamp();
  if (stamp != mCamerasStamp) {
    mCamerasStamp = stamp;
    mCameras.clear();
    std::vector<Camera*> cams;
    gameObject().GetComponentsInChildren(cams, true);
    for (Camera* c : cams)
      if (c->gameObject().GetComponent<UICamera>()) mCameras.emplace_back(c);
  }
  // An orthographic size is half the visible height, so 720 units at scale 1 give 360. It is
  // worked out even when the cameras are unchanged, because the screen or the root's scale may
  // have changed.
  float size = static_cast<float>(activeHeight()) * 0.5f * transform().lossyScale().y;
  for (const Ref<Camera>& ref : mCameras)
    if (Camera* c = ref.Get(); c && c->orthographic() && c->orthographicSize() != size) c->SetOrthographicSize(size);
}

void UIRoot::Awake() { UpdateScale(); }

void UIRoot::OnEnable() {
  auto& r = Roots();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
  UpdateScale();
}

void UIRoot::OnDisable() {
  auto& r = Roots();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void UIRoot::Reflect(FieldVisitor& v) {
  static const char* const kScaling[] = {"Flexible", "Constrained"};
  VisitEnumName(v, "scalingStyle", scalingStyle, kScaling);
  Visit(v, "manualWidth", manualWidth);
  Visit(v, "manualHeight", manualHeight);
  Visit(v, "minimumHeight", minimumHeight);
  Visit(v, "maximumHeight", maximumHeight);
  Visit(v, "fitWidth", fitWidth);
  Visit(v, "fitHeight", fitHeight);
  // The region travels as a Vector4 and is copied back only on reading, so writing leaves the
  // field untouched.
  Vector4 r{safeRegion.x, safeRegion.y, safeRegion.width, safeRegion.height};
  Visit(v, "safeRegion", r);
  if (v.IsReading()) safeRegion = {r.x, r.y, r.z, r.w};
}

}  // namespace engine
