/*
 * Keeps a value between 0 and 1 and shows it through a foreground widget and a thumb. Pointer and
 * key input all end in SetValue, which clamps and snaps, redraws, and runs the delegates only if
 * the value changed. Pointer positions become values by meeting the camera's ray with the plane of
 * the track. Loading writes the value without redrawing, which is left to Start or a later
 * ForceUpdate.
 */
#include "engine/widgets/UISlider.h"

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIEventListener.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UISprite.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIProgressBar)
ENGINE_REGISTER_COMPONENT(UISlider)

namespace {
const bool kRegistered = [] {
  Messages::Register<UISlider, UISlider, bool>("OnPress", &UISlider::OnPress);
  Messages::Register<UISlider, UISlider, Vector2>("OnDrag", &UISlider::OnDrag);
  Messages::Register<UISlider, UISlider, KeyCode>("OnKey", &UISlider::OnKey);
  return true;
}();
constexpr const char* kFillNames[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
}  // namespace

float UIProgressBar::Snap(float v) const {
  v = Mathf::Clamp01(v);
  // Five steps have four gaps between them, so 0.6 becomes 2.4, rounds to 2 and gives 0.5. With 0
  // or 1 steps the value stays continuous, and there is no division by zero.
  if (numberOfSteps > 1) {
    float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

void UIProgressBar::SetValue(float v, bool notify) {
  v = Snap(v);
  // Compared after snapping, so dragging within one step doesn't notify. The redraw still runs, to
  // pick up a changed widget or direction.
  if (v == mValue) {
    ForceUpdate();
    return;
  }
  mValue = v;
  ForceUpdate();
  if (!notify) return;
  // Saved and restored because a handler may set another bar's value; once that nested call
  // returns, current() is this bar again.
  UIProgressBar* before = sCurrent;
  sCurrent = this;
  UIDelegates::Execute(onChange, &gameObject());
  sCurrent = before;
}

void UIProgressBar::ForceUpdate() {
  const float v = mValue;
  if (UIWidget* fg = foregroundWidget.Get()) {
    if (auto* s = dynamic_cast<UISprite*>(fg); s && s->type() == UISpriteType::Filled) {
      // The bar's direction overwrites the sprite's own fill direction and invert flag on each
      // update.
      s->SetFillDirection(isHorizontal() ? UIFillDirection::Horizontal : UIFillDirection::Vertical);
      s->SetInvert(isInverted());
      s->SetFillAmount(v);
    } else {
      switch (fillDirection) {
        case UIProgressFill::LeftToRight: fg->SetDrawRegion({0, 0, v, 1}); break;
        // The region is given as fractions of the widget: a value of 0.25 shows the part from 0.75
        // to 1.
        case UIProgressFill::RightToLeft: fg->SetDrawRegion({1 - v, 0, 1, 1}); break;
        case UIProgressFill::BottomToTop: fg->SetDrawRegion({0, 0, 1, v}); break;
        case UIProgressFill::TopToBottom: fg->SetDrawRegion({0, 1 - v, 1, 1}); break;
      }
    }
  }
  if (Transform* t = thumb.Get()) {
    // ScreenToValue picks its track the same way, so pressing where the thumb stands gives back
    // the thumb's value.
    const UIWidget* along = backgroundWidget ? backgroundWidget.Get() : foregroundWidget.Get();
    if (along) {
      Vector4 r = along->localRect();
      // On a track from -100 to 100, a value of 0.25 puts the thumb at -50, or at 50 when
      // inverted.
      float f = isInverted() ? 1 - v : v;
      Vector3 local = isHorizontal() ? Vector3{r.x + (r.z - r.x) * f, (r.y + r.w) * 0.5f, 0}
                                     : Vector3{(r.x + r.z) * 0.5f, r.y + (r.w - r.y) * f, 0};
      // The thumb may have a different parent from the track, so the point goes through world
      // space.
      Vector3 world = along->transform().TransformPoint(local);
      // The thumb keeps its own depth.
      Vector3 p = t->parent() ? t->parent()->InverseTransformPoint(world) : world;
      t->SetLocalPosition({p.x, p.y, t->localPosition().z});
    }
  }
}

float UIProgressBar::ScreenToValue(Vector2 screen) const {
  const UIWidget* along = backgroundWidget ? backgroundWidget.Get() : foregroundWidget.Get();
  UICamera* uc = UICamera::currentCamera() ? UICamera::currentCamera() : UICamera::eventHandler();
  Camera* cam = uc ? uc->camera() : nullptr;
  if (!along || !cam) return mValue;
  Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
  const Transform& t = along->transform();
  Vector3 n = t.forward(), p0 = t.position();
  float denom = Vector3::Dot(n, ray.direction);
  // A ray parallel to the track's plane never meets it, so the value stays as it is.
  if (std::fabs(denom) < 1e-8f) return mValue;
  float dist = Vector3::Dot(p0 - ray.origin, n) / denom;
  Vector3 local = t.InverseTransformPoint(ray.origin + ray.direction * dist);
  Vector4 r = along->localRect();
  // A track without length gives 0 instead of dividing by zero.
  float f = isHorizontal() ? (r.z > r.x ? (local.x - r.x) / (r.z - r.x) : 0)
                           : (r.w > r.y ? (local.y - r.y) / (r.w - r.y) : 0);
  f = Mathf::Clamp01(f);
  return isInverted() ? 1 - f : f;
}

void UIProgressBar::Reflect(FieldVisitor& v) {
  Visit(v, "foregroundWidget", foregroundWidget);
  Visit(v, "backgroundWidget", backgroundWidget);
  Visit(v, "thumb", thumb);
  VisitEnumName(v, "fillDirection", fillDirection, kFillNames);
  Visit(v, "numberOfSteps", numberOfSteps);
  float val = mValue;
  Visit(v, "value", val);
  // numberOfSteps is visited before this, so the snap uses the step count just read. No delegates
  // run on loading.
  if (v.IsReading()) mValue = Snap(val);
  Visit(v, "onChange", onChange);
}

// --- Slider -----------------------------------------------------------------------------------------------

void UISlider::Start() {
  UIProgressBar::Start();
  // A thumb with its own collider drags the slider too.
  if (Transform* t = thumb.Get(); t && t->gameObject().GetComponent<Collider>()) {
    // The thumb's listener can outlast the slider, so the callbacks hold a Ref and check it
    // instead of capturing this.
    Ref<UISlider> self(this);
    UIEventListener* l = UIEventListener::Get(&t->gameObject());
    l->onPress = [self](SceneObject*, bool down) {
      if (UISlider* s = self.Get()) s->OnPress(down);
    };
    l->onDrag = [self](SceneObject*, Vector2 d) {
      if (UISlider* s = self.Get()) s->OnDrag(d);
    };
  }
}

void UISlider::SetFromPointer() {
  UIPointer* p = UICamera::currentPointer();
  // Leaves out the controller's pointer, so a press from it doesn't make the value jump to that
  // pointer's position.
  if (!p || p == &UICamera::controller()) return;
  SetValue(ScreenToValue(p->pos));
}

void UISlider::OnPress(bool down) {
  if (down && isActiveAndEnabled()) SetFromPointer();
}

void UISlider::OnDrag(Vector2) {
  if (isActiveAndEnabled()) SetFromPointer();
}

void UISlider::OnKey(KeyCode key) {
  if (!isActiveAndEnabled()) return;
  // Five steps give 0.25, exactly the distance between two snapped values.
  float step = numberOfSteps > 1 ? 1.0f / static_cast<float>(numberOfSteps - 1) : 0.125f;
  int d = 0;
  if (isHorizontal()) d = key == KeyCode::LeftArrow ? -1 : key == KeyCode::RightArrow ? 1 : 0;
  else d = key == KeyCode::DownArrow ? -1 : key == KeyCode::UpArrow ? 1 : 0;
  if (!d) return;
  // Keeps the thumb moving the way the arrow points: filling from right to left, the right arrow
  // lowers the value and so moves the thumb right.
  if (isInverted()) d = -d;
  SetValue(mValue + step * static_cast<float>(d));
  // Set even when the value is already at its end, so that press doesn't move the selection
  // either. Keys of the other axis have returned above.
  UICamera::currentKeyHandled = true;
}

}  // namespace engine
