/*
 * Moves a factor between 0 and 1 over time, eases it, and hands the result to OnUpdate, where each
 * kind writes its own property. The sign of mAmountPerDelta holds the direction and its size the
 * speed, so code that refreshes the speed must carry the sign over. Play sets the direction and
 * start time and enables the component; Update then advances it until a Once tween passes its end
 * and disables itself. The Begin functions reuse or add a tween, read the present value as `from`,
 * and then call Play.
 */
#include "engine/widgets/UITween.h"

#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIRect.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TweenAlpha)
ENGINE_REGISTER_COMPONENT(TweenPosition)
ENGINE_REGISTER_COMPONENT(TweenScale)
ENGINE_REGISTER_COMPONENT(TweenColor)

namespace {
constexpr const char* kStyleNames[] = {"Once", "Loop", "PingPong"};
constexpr const char* kMethodNames[] = {"Linear", "EaseIn", "EaseOut", "EaseInOut", "BounceIn", "BounceOut"};

// Four parabolas that meet at 1, each bounce shallower than the last. At t = 1/2.75 the first
// reaches 1; the second dips to 0.75 at 1.5/2.75 and is back at 1 by 2/2.75.
float BounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}
}  // namespace

float UITween::Ease(UITweenMethod m, float t) {
  t = Mathf::Clamp01(t);
  constexpr float pi = 3.14159265358979f;
  switch (m) {
    case UITweenMethod::Linear: return t;
    // A quarter sine wave, slow at the start: t = 0.5 gives about 0.29.
    case UITweenMethod::EaseIn: return 1.0f - std::sin(0.5f * pi * (1.0f - t));
    case UITweenMethod::EaseOut: return std::sin(0.5f * pi * t);
    // Slow at both ends: t = 0.25 gives about 0.09, and 0.5 stays 0.5.
    case UITweenMethod::EaseInOut: return t - std::sin(2.0f * pi * t) / (2.0f * pi);
    // BounceOut mirrored in both time and value, so the bounces come first.
    case UITweenMethod::BounceIn: return 1.0f - BounceOut(1.0f - t);
    case UITweenMethod::BounceOut: return BounceOut(t);
  }
  return t;
}

float UITween::Now() const {
  if (!World::TryGet()) return 0;
  return ignoreTimeScale ? UICamera::RealTime() : World::Get().time();
}

void UITween::SetTweenFactor(float f) {
  mFactor = Mathf::Clamp01(f);
  Sample(mFactor, false);
}

// Shows the value at f without storing it: mFactor and the progress of the tween stay as they
// were.
void UITween::Sample(float f, bool finished) {
  f = Mathf::Clamp01(f);
  OnUpdate(Ease(method, f), finished);
}

void UITween::Play(bool forward) {
  // Half a second played in reverse gives -2 per second. mFactor is kept, so turning round midway
  // continues from the present value.
  mAmountPerDelta = std::fabs(amountPerDelta()) * (forward ? 1.0f : -1.0f);
  // Keeps a later Start from setting the start time again, which would lengthen the delay.
  mStarted = true;
  mStartTime = Now() + delay;
  SetEnabled(true);
  // The starting value shows at once (a screen that fades in is transparent in its first frame).
  Sample(mFactor, false);
}

void UITween::Toggle() { Play(mAmountPerDelta < 0); }

void UITween::ResetToBeginning() {
  // A reversed tween begins at 1, the `to` end.
  mFactor = mAmountPerDelta < 0 ? 1.0f : 0.0f;
  Sample(mFactor, false);
}

void UITween::Start() {
  if (!mStarted) {
    mStarted = true;
    mAmountPerDelta = std::fabs(amountPerDelta()) * (mAmountPerDelta < 0 ? -1.0f : 1.0f);
    mStartTime = Now() + delay;
    Sample(mFactor, false);
  }
}

void UITween::Update() {
  if (!World::TryGet()) return;
  if (Now() < mStartTime) return;
  World& w = World::Get();
  float dt = ignoreTimeScale ? w.unscaledDeltaTime() : w.deltaTime();
  // Duration may have changed since Play.
  mAmountPerDelta = std::fabs(amountPerDelta()) * (mAmountPerDelta < 0 ? -1.0f : 1.0f);
  // With a duration of 2 and a frame of 0.5 seconds, the factor grows by 0.25.
  mFactor += mAmountPerDelta * dt;
  if (style == UITweenStyle::Loop) {
    // Keeps the overshoot so the loop does not lose time: 1.25 becomes 0.25, and in reverse -0.25
    // becomes 0.75.
    if (mFactor > 1) mFactor -= std::floor(mFactor);
    else if (mFactor < 0) mFactor -= std::floor(mFactor);
  } else if (style == UITweenStyle::PingPong) {
    if (mFactor > 1) {
      // Reflects the overshoot back inside: 1.2 becomes 0.8 and the direction flips. At the other
      // end -0.2 becomes 0.2.
      mFactor = 1 - (mFactor - std::floor(mFactor));
      mAmountPerDelta = -mAmountPerDelta;
    } else if (mFactor < 0) {
      mFactor = -mFactor;
      mFactor -= std::floor(mFactor);
      mAmountPerDelta = -mAmountPerDelta;
    }
  }
  // The test for a zero duration ends the tween even when the frame time is 0 and the factor has
  // not moved. Otherwise the factor must pass the end, not just touch it.
  if (style == UITweenStyle::Once && (duration == 0 || mFactor > 1 || mFactor < 0)) {
    mFactor = Mathf::Clamp01(mFactor);
    Sample(mFactor, true);
    // Disabled before the handlers run, so that an onFinished handler can call Play on this tween
    // and have it stay enabled.
    SetEnabled(false);
    UITween* before = sCurrent;
    sCurrent = this;
    UIDelegates::Execute(onFinished, &gameObject());
    sCurrent = before;
  } else {
    Sample(mFactor, false);
  }
}

// Progress and direction are not visited, only the settings.
void UITween::Reflect(FieldVisitor& v) {
  VisitEnumName(v, "method", method, kMethodNames);
  VisitEnumName(v, "style", style, kStyleNames);
  Visit(v, "delay", delay);
  Visit(v, "duration", duration);
  Visit(v, "ignoreTimeScale", ignoreTimeScale);
  Visit(v, "tweenGroup", tweenGroup);
  Visit(v, "onFinished", onFinished);
}

// --- Kinds ------------------------------------------------------------------------------------------------

namespace {
// An existing tween keeps its delay, method and onFinished; duration and style are overwritten, so
// one that was looping now ends. A new one stays disabled until Play.
template <class T>
T* BeginTween(SceneObject* o, float duration) {
  if (!o) return nullptr;
  T* t = o->GetComponent<T>();
  if (!t) {
    t = o->AddComponent<T>();
    t->SetEnabled(false);
  }
  t->duration = duration;
  t->style = UITweenStyle::Once;
  return t;
}
}  // namespace

float TweenAlpha::value() const {
  if (const UIRect* r = gameObject().GetComponent<UIRect>()) return r->alpha();
  return 1;
}

void TweenAlpha::SetValue(float a) {
  // Every rectangle on the object fades (a panel and a widget may share it).
  for (const auto& c : gameObject().components())
    if (auto* r = dynamic_cast<UIRect*>(c.get())) r->SetAlpha(a);
}

TweenAlpha* TweenAlpha::Begin(SceneObject* o, float duration, float alpha) {
  TweenAlpha* t = BeginTween<TweenAlpha>(o, duration);
  if (!t) return nullptr;
  // Must be read before SetTweenFactor(0), which writes `from` to the object. Starting from the
  // present value lets a fade interrupted at 0.4 continue from 0.4.
  t->from = t->value();
  t->to = alpha;
  t->SetTweenFactor(0);
  t->Play(true);
  // Shows the target at once rather than leaving the old alpha until the next Update. The tween is
  // still enabled, so Update ends it and runs onFinished.
  if (duration <= 0) t->Sample(1, true);
  return t;
}

void TweenAlpha::Reflect(FieldVisitor& v) {
  UITween::Reflect(v);
  Visit(v, "from", from);
  Visit(v, "to", to);
}

void TweenPosition::OnUpdate(float f, bool) {
  Vector3 p = Vector3::LerpUnclamped(from, to, f);
  if (worldSpace) transform().SetPosition(p);
  else transform().SetLocalPosition(p);
}

TweenPosition* TweenPosition::Begin(SceneObject* o, float duration, Vector3 position, bool worldSpace) {
  TweenPosition* t = BeginTween<TweenPosition>(o, duration);
  if (!t) return nullptr;
  // Set first, because `from` is read in this space and OnUpdate writes in it.
  t->worldSpace = worldSpace;
  t->from = worldSpace ? o->transform().position() : o->transform().localPosition();
  t->to = position;
  t->SetTweenFactor(0);
  t->Play(true);
  return t;
}

void TweenPosition::Reflect(FieldVisitor& v) {
  UITween::Reflect(v);
  Visit(v, "from", from);
  Visit(v, "to", to);
  Visit(v, "worldSpace", worldSpace);
}

void TweenScale::OnUpdate(float f, bool) { transform().SetLocalScale(Vector3::LerpUnclamped(from, to, f)); }

TweenScale* TweenScale::Begin(SceneObject* o, float duration, Vector3 scale) {
  TweenScale* t = BeginTween<TweenScale>(o, duration);
  if (!t) return nullptr;
  // As in the other Begin functions, the present scale is taken before the first sample is
  // applied.
  t->from = o->transform().localScale();
  t->to = scale;
  t->SetTweenFactor(0);
  t->Play(true);
  return t;
}

void TweenScale::Reflect(FieldVisitor& v) {
  UITween::Reflect(v);
  Visit(v, "from", from);
  Visit(v, "to", to);
}

void TweenColor::OnUpdate(float f, bool) {
  // On an object without a widget the tween still runs and finishes, but colours nothing.
  if (UIWidget* w = gameObject().GetComponent<UIWidget>()) w->SetColor(Color::LerpUnclamped(from, to, f));
}

TweenColor* TweenColor::Begin(SceneObject* o, float duration, Color color) {
  TweenColor* t = BeginTween<TweenColor>(o, duration);
  if (!t) return nullptr;
  const UIWidget* w = o->GetComponent<UIWidget>();
  // White only fills in `from` when there is no widget to read.
  t->from = w ? w->color() : Color::white();
  t->to = color;
  t->SetTweenFactor(0);
  t->Play(true);
  return t;
}

void TweenColor::Reflect(FieldVisitor& v) {
  UITween::Reflect(v);
  Visit(v, "from", from);
  Visit(v, "to", to);
}

}  // namespace engine
