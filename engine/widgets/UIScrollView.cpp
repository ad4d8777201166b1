/*
 * Turns pointer drags, wheel steps and leftover flick speed into moves of a panel, with a
 * counter-move of its clip offset. Input messages reach the view directly or through a forwarding
 * component that finds the view among its ancestors. A press clears the momentum and stops a
 * running spring, and drags build momentum up. After release, Update spends it frame by frame
 * until it is nearly gone or the content has passed an end, and then the bounds check starts a
 * spring if one is needed. The spring moves the panel through the same helper as the view, so both
 * keep the visible area in place.
 */
#include "engine/widgets/UIScrollView.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UITools.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIScrollView)
ENGINE_REGISTER_COMPONENT(UIDragScrollView)
ENGINE_REGISTER_COMPONENT(SpringPanel)

namespace {
// The lambda runs during static initialisation; the bool only gives it a variable to initialise.
const bool kRegistered = [] {
  using S = UIScrollView;
  Messages::Register<S, S, bool>("OnPress", &S::OnPress);
  Messages::Register<S, S, Vector2>("OnDrag", &S::OnDrag);
  Messages::Register<S, S, float>("OnScroll", &S::OnScroll);
  using D = UIDragScrollView;
  Messages::Register<D, D, bool>("OnPress", &D::OnPress);
  Messages::Register<D, D, Vector2>("OnDrag", &D::OnDrag);
  Messages::Register<D, D, float>("OnScroll", &D::OnScroll);
  return true;
}();

// Moves a panel by delta in its parent's space and its clip offset the other way, in its own space.
void MovePanel(UIPanel& p, Vector3 delta) {
  Transform& t = p.transform();
  t.SetLocalPosition(t.localPosition() + delta);
  Vector3 s = t.localScale();
  // A delta of 10 at scale 0.5 changes the offset by -20. A zero scale takes the delta undivided,
  // which avoids a division by zero.
  p.clipOffset.x -= s.x != 0 ? delta.x / s.x : delta.x;
  p.clipOffset.y -= s.y != 0 ? delta.y / s.y : delta.y;
}
}  // namespace

UIPanel* UIScrollView::panel() const { return gameObject().GetComponent<UIPanel>(); }

// Drops movement along locked axes and along z, so drags, wheel steps and bounds corrections all
// obey the movement setting.
Vector3 UIScrollView::Constrain(Vector3 v) const {
  if (!canMoveHorizontally()) v.x = 0;
  if (!canMoveVertically()) v.y = 0;
  v.z = 0;
  return v;
}

Bounds UIScrollView::bounds() const {
  bool any = false;
  Bounds b;
  for (Transform* c : transform().children()) {
    // Inactive children don't count towards the scrollable extent. With no active child the
    // default-built box is returned.
    if (!c->gameObject().activeInHierarchy()) continue;
    Bounds cb = UITools::CalculateRelativeWidgetBounds(transform(), *c);
    // The first box replaces the default one instead of being merged with it, so the default box
    // never counts as content.
    if (!any) b = cb, any = true;
    else b.Encapsulate(cb);
  }
  return b;
}

void UIScrollView::MoveRelative(Vector3 delta) {
  UIPanel* p = panel();
  if (!p) return;
  // The content lives in the panel's space; the panel moves in its parent's.
  Vector3 s = transform().localScale();
  // MovePanel divides the scale out again for the clip offset: a delta of 10 at scale 0.5 moves
  // the panel by 5 and the offset by -10.
  MovePanel(*p, {delta.x * s.x, delta.y * s.y, 0});
}

bool UIScrollView::RestrictWithinBounds(bool instant) {
  UIPanel* p = panel();
  if (!p) return false;
  Bounds b = bounds();
  // An overhang on a locked axis is removed here, so it is neither corrected nor reported.
  Vector3 off = Constrain(p->CalculateConstrainOffset({b.min().x, b.min().y}, {b.max().x, b.max().y}));
  // The limit is on the squared length, so corrections shorter than 0.001 units count as being in
  // place.
  if (off.sqrMagnitude() < 1e-6f) return false;
  if (instant) {
    MoveRelative(off);
    mMomentum = {};
  } else {
    Vector3 s = transform().localScale();
    // The spring's target is in the parent's space, so the offset is scaled as in MoveRelative.
    // The function returns true at once, while the content is still on its way.
    SpringPanel::Begin(&gameObject(), transform().localPosition() + Vector3{off.x * s.x, off.y * s.y, 0}, 13);
  }
  return true;
}

void UIScrollView::SetDragAmount(float x, float y) {
  UIPanel* p = panel();
  if (!p) return;
  // A spring left running would carry the panel on to its old target.
  if (auto* sp = gameObject().GetComponent<SpringPanel>()) sp->SetEnabled(false);
  Bounds b = bounds();
  Vector4 v = p->viewRect();
  Vector3 move;
  if (canMoveHorizontally()) {
    // x = 0: left edges meet; x = 1: right edges meet (content narrower than the view stays left).
    float lo = v.x - b.min().x, hi = v.z - b.max().x;
    // lo and hi are moves from the present position, so the result doesn't depend on where the
    // content is now. With a view from 0 to 100 and content from 0 to 300, lo is 0 and hi is -200,
    // and x = 0.5 moves the content by -100.
    move.x = b.size().x <= v.z - v.x ? lo : lo + (hi - lo) * Mathf::Clamp01(x);
  }
  if (canMoveVertically()) {
    float top = v.w - b.max().y, bottom = v.y - b.min().y;
    // Zero is the top here, so the top edges are matched first and growing y moves the content up.
    move.y = b.size().y <= v.w - v.y ? top : top + (bottom - top) * Mathf::Clamp01(y);
  }
  MoveRelative(move);
  mMomentum = {};
}

void UIScrollView::ResetPosition() { SetDragAmount(0, 0); }

void UIScrollView::Press(bool down) {
  if (!isActiveAndEnabled()) return;
  if (down) {
    mDragging = true;
    mMomentum = {};
    if (auto* sp = gameObject().GetComponent<SpringPanel>()) sp->SetEnabled(false);
    return;
  }
  mDragging = false;
  // A flick faster than 0.1 units per second is left to Update, which checks the bounds itself.
  // Slower releases are settled here, at once when there is no drag effect and with a spring
  // otherwise.
  if (dragEffect == DragEffect::None || mMomentum.sqrMagnitude() < 0.01f) {
    mMomentum = {};
    if (restrictWithinPanel) RestrictWithinBounds(dragEffect == DragEffect::None);
  }
}

void UIScrollView::Drag(Vector2 screenDelta) {
  if (!isActiveAndEnabled()) return;
  UIPointer* ptr = UICamera::currentPointer();
  UICamera* uc = UICamera::currentCamera() ? UICamera::currentCamera() : UICamera::eventHandler();
  Camera* cam = uc ? uc->camera() : nullptr;
  if (!cam) return;
  Vector2 now = ptr ? ptr->pos : Vector2{};
  // Both ends of the pointer's step are projected and then subtracted, which turns a distance in
  // pixels into one in the world.
  Vector3 a = cam->ScreenToWorldPoint({now.x - screenDelta.x, now.y - screenDelta.y, 0});
  Vector3 b = cam->ScreenToWorldPoint({now.x, now.y, 0});
  // Into the panel's own space, so the move follows the pointer exactly.
  Vector3 d = Constrain(transform().InverseTransformVector(b - a));
  MoveRelative(d);
  if (dragEffect != DragEffect::None) {
    // Update compares this stamp with the current frame to tell a moving pointer from a resting
    // one.
    mLastDragFrame = World::TryGet() ? World::Get().frameCount() : -1;
    float dt = World::TryGet() ? World::Get().unscaledDeltaTime() : 1.0f / 60.0f;
    // A zero frame time would make the division below blow up.
    if (dt <= 0) dt = 1.0f / 60.0f;
    // Momentum is in units per second, averaged with its previous value to smooth uneven steps.
    // From rest, a step of 5 units in 1/60 s is a speed of 300 and leaves a momentum of 150.
    mMomentum = Vector3::Lerp(mMomentum, d / dt, 0.5f);
  }
}

void UIScrollView::Scroll(float delta) {
  if (!isActiveAndEnabled() || delta == 0) return;
  // The wheel turned away from the player shows what lies above (or to the left).
  Vector3 d = canMoveVertically() ? Vector3{0, -delta * scrollWheelStep, 0} : Vector3{delta * scrollWheelStep, 0, 0};
  MoveRelative(Constrain(d));
  if (restrictWithinPanel) RestrictWithinBounds(true);
}

void UIScrollView::Update() {
  // The momentum halves in each frame without a drag, so 300 falls below 10 in five frames.
  if (mDragging) {
    // A finger held still: the flick it will give on release dies away.
    if (mLastDragFrame != World::Get().frameCount()) mMomentum = mMomentum * 0.5f;
    return;
  }
  if (mMomentum.sqrMagnitude() < 0.01f) return;
  float dt = World::Get().unscaledDeltaTime();
  MoveRelative(mMomentum * dt);
  // The exponential makes the decay independent of the frame rate. At a momentumAmount of 35 about
  // 86% is left after 1/60 s; 70 halves the decay rate, and zero or less falls back to the rate
  // for 35.
  mMomentum = mMomentum * std::exp(-9.0f * dt * (momentumAmount > 0 ? 35.0f / momentumAmount : 1.0f));
  if (restrictWithinPanel) {
    UIPanel* p = panel();
    Bounds b = bounds();
    Vector3 off = p ? Constrain(p->CalculateConstrainOffset({b.min().x, b.min().y}, {b.max().x, b.max().y})) : Vector3{};
    // Past an end, the flick stops and the content springs back.
    if (off.sqrMagnitude() > 1e-6f || mMomentum.sqrMagnitude() < 1.0f) {
      mMomentum = {};
      // This measures the bounds again and starts no spring if the flick merely ran out inside
      // them.
      RestrictWithinBounds(false);
    }
  } else if (mMomentum.sqrMagnitude() < 1.0f) {
    mMomentum = {};
  }
}

void UIScrollView::Reflect(FieldVisitor& v) {
  // The names follow the order of the enumerators, so a new enumerator needs its name at the same
  // position.
  static const char* const kMovement[] = {"Horizontal", "Vertical", "Unrestricted"};
  static const char* const kEffect[] = {"None", "Momentum", "MomentumAndSpring"};
  VisitEnumName(v, "movement", movement, kMovement);
  VisitEnumName(v, "dragEffect", dragEffect, kEffect);
  Visit(v, "restrictWithinPanel", restrictWithinPanel);
  Visit(v, "scrollWheelStep", scrollWheelStep);
  Visit(v, "momentumAmount", momentumAmount);
}

// --- Drag forwarding ----------------------------------------------------------------------------------------

UIScrollView* UIDragScrollView::view() {
  // The search starts at the parent, so a view on this same object is not found. A hit is stored
  // and spares later messages the walk; without one the message is dropped and the next one
  // searches again.
  if (!scrollView) {
    for (Transform* t = transform().parent(); t; t = t->parent())
      if (auto* sv = t->gameObject().GetComponent<UIScrollView>()) {
        scrollView = sv;
        break;
      }
  }
  return scrollView.Get();
}

void UIDragScrollView::OnPress(bool down) {
  if (UIScrollView* v = view()) v->Press(down);
}
void UIDragScrollView::OnDrag(Vector2 d) {
  if (UIScrollView* v = view()) v->Drag(d);
}
void UIDragScrollView::OnScroll(float d) {
  if (UIScrollView* v = view()) v->Scroll(d);
}
void UIDragScrollView::Reflect(FieldVisitor& v) { Visit(v, "scrollView", scrollView); }

// --- Spring -------------------------------------------------------------------------------------------------

SpringPanel* SpringPanel::Begin(SceneObject* o, Vector3 localPosition, float strength) {
  if (!o) return nullptr;
  // An existing spring is reused, so a second call redirects the motion from wherever the panel is
  // now.
  SpringPanel* sp = o->GetComponent<SpringPanel>();
  if (!sp) sp = o->AddComponent<SpringPanel>();
  sp->target = localPosition;
  sp->strength = strength;
  sp->SetEnabled(true);
  return sp;
}

void SpringPanel::Update() {
  UIPanel* p = gameObject().GetComponent<UIPanel>();
  float dt = World::Get().unscaledDeltaTime();
  Vector3 pos = transform().localPosition();
  // This is the share of the remaining distance covered in this frame, independent of the frame
  // rate: strength 13 over 1/60 s gives about 0.19.
  float t = 1.0f - std::exp(-strength * dt);
  Vector3 next = Vector3::LerpUnclamped(pos, target, t);
  // The approach never quite arrives by itself, so within 0.01 units it jumps to the target.
  bool done = (target - next).sqrMagnitude() < 0.0001f;
  if (done) next = target;
  // Taken after the jump, so the clip offset receives the last step too.
  Vector3 d = next - pos;
  if (p) MovePanel(*p, d);
  else transform().SetLocalPosition(next);
  if (done) {
    // Disabled before the delegates run, so a handler that calls Begin again leaves the spring
    // enabled.
    SetEnabled(false);
    UIDelegates::Execute(onFinished, &gameObject());
  }
}

}  // namespace engine
