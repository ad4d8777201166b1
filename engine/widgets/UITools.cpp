/*
 * Builds UI objects, measures and reorders the widgets below an object, and plays UI sounds. The
 * measuring and depth functions gather the widgets with GetComponentsInChildren and fold over
 * them, with a separate result when there are none. Sounds share one volume and one lazily made
 * source, both kept between calls.
 */
#include "engine/widgets/UITools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIWidget.h"

namespace engine {
namespace UITools {

// With no parent the copy is created at the root and keeps the prefab's layers.
SceneObject* AddChild(SceneObject* parent, const SceneObject& prefab) {
  SceneObject* o = World::Get().Instantiate(prefab, parent ? &parent->transform() : nullptr);
  if (!o) return nullptr;
  o->transform().SetLocalPosition({});
  o->transform().SetLocalRotation(Quaternion::identity());
  o->transform().SetLocalScale({1, 1, 1});
  if (parent) SetLayerRecursively(o, parent->layer());
  return o;
}

SceneObject* AddChild(SceneObject* parent, const std::string& name) {
  SceneObject* o = SceneObject::Create(name, parent ? &parent->transform() : nullptr);
  if (parent) o->SetLayer(parent->layer());
  return o;
}

void SetLayerRecursively(SceneObject* o, int layer) {
  if (!o) return;
  o->SetLayer(layer);
  for (Transform* c : o->transform().children()) SetLayerRecursively(&c->gameObject(), layer);
}

Bounds CalculateRelativeWidgetBounds(const Transform& relativeTo, const Transform& content, bool considerInactive) {
  std::vector<UIWidget*> widgets;
  content.gameObject().GetComponentsInChildren(widgets, considerInactive);
  Matrix4x4 toLocal = relativeTo.worldToLocalMatrix();
  bool any = false;
  Vector3 lo, hi;
  for (const UIWidget* w : widgets) {
    // The search already leaves out inactive objects here; this also drops disabled widgets on
    // active ones.
    if (!considerInactive && !w->enabled()) continue;
    Vector3 c[4];
    w->GetWorldCorners(c);
    for (const Vector3& p : c) {
      Vector3 l = toLocal.MultiplyPoint3x4(p);
      // The first corner seeds both limits. Starting from zero would pull the origin into the box:
      // widgets spanning 10 to 20 would measure 0 to 20.
      if (!any) lo = hi = l, any = true;
      lo = Vector3::Min(lo, l), hi = Vector3::Max(hi, l);
    }
  }
  Bounds b;
  if (!any) {
    b.center = toLocal.MultiplyPoint3x4(content.position());
    return b;
  }
  b.SetMinMax(lo, hi);
  return b;
}

Bounds CalculateAbsoluteWidgetBounds(const Transform& content) {
  std::vector<UIWidget*> widgets;
  content.gameObject().GetComponentsInChildren(widgets);
  bool any = false;
  Bounds b;
  for (const UIWidget* w : widgets) {
    if (!w->enabled()) continue;
    Vector3 c[4];
    w->GetWorldCorners(c);
    for (const Vector3& p : c) {
      // The first corner replaces the default box for the same reason, so the world origin is not
      // included.
      if (!any) b = Bounds(p, {}), any = true;
      else b.Encapsulate(p);
    }
  }
  if (!any) b.center = content.position();
  return b;
}

int CalculateNextDepth(const SceneObject& root) {
  std::vector<UIWidget*> widgets;
  root.GetComponentsInChildren(widgets, true);
  // INT_MIN marks that no widget was found. Depths 3 and 7 give 8, and an empty hierarchy gives 0.
  int d = INT_MIN;
  for (const UIWidget* w : widgets) d = std::max(d, w->depth());
  return d == INT_MIN ? 0 : d + 1;
}

void AdjustDepth(SceneObject& root, int delta) {
  if (delta == 0) return;
  std::vector<UIWidget*> widgets;
  // Inactive widgets move as well, so they keep their order relative to the others when shown
  // later.
  root.GetComponentsInChildren(widgets, true);
  for (UIWidget* w : widgets) w->SetDepth(w->depth() + delta);
}

namespace {
float gSoundVolume = 1;
}  // namespace

float soundVolume() { return gSoundVolume; }
// Clamping would let NaN through, so a value that is not finite becomes silence.
void SetSoundVolume(float v) { gSoundVolume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

AudioSource* PlaySound(const std::shared_ptr<AudioClip>& clip, float volume, float pitch) {
  const float level = volume * gSoundVolume;
  // Written as a negated comparison so that a NaN level also returns here. A volume of 0.5 at a
  // soundVolume of 0.01 gives 0.005 and plays nothing.
  if (!clip || !(level > 0.01f)) return nullptr;
  // One source for every UI sound, made on first use and again if a scene change took it away.
  static Ref<AudioSource> sSource;
  AudioSource* source = sSource.Get();
  if (!source) {
    SceneObject* o = SceneObject::Create("UI Sounds");
    source = o->AddComponent<AudioSource>();
    source->SetSpatialBlend(0);
    sSource = source;
  }
  source->SetPitch(pitch);
  // The level goes with this one shot, while the pitch above is set on the shared source.
  source->PlayOneShot(clip, level);
  return source;
}

}  // namespace UITools
}  // namespace engine
