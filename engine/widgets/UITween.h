// Tweens: a value of the object eased from `from` to `to` over `duration` seconds, after `delay`. They run
// on real time unless ignoreTimeScale is off. Once, they stop at the end they were heading for (the component
// is disabled) and run onFinished with UITween::current() set to the tween that finished; Loop starts over,
// PingPong turns round at each end.
//
// Play(true) plays toward `to` from wherever the tween is, Play(false) back toward `from`; ResetToBeginning
// puts it at the start of its present direction. A tween enabled in a scene file plays forward when the
// scene starts; tweens that code events or UIPlayTween start are saved disabled.
//
// Kinds: TweenAlpha (the alpha of the widget or panel on the object), TweenPosition (local position),
// TweenScale (local scale), TweenColor (the widget's colour).
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/widgets/UIDelegate.h"

namespace engine {

enum class UITweenStyle { Once, Loop, PingPong };
enum class UITweenMethod { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };

class UITween : public Component {
public:
  UITweenMethod method = UITweenMethod::Linear;
  UITweenStyle style = UITweenStyle::Once;
  float delay = 0;
  float duration = 1;
  bool ignoreTimeScale = true;
  int tweenGroup = 0;
  UIDelegateList onFinished;

  // The tween whose onFinished is running, or null.
  static UITween* current() { return sCurrent; }

  float tweenFactor() const { return mFactor; }
  void SetTweenFactor(float f);
  // +1 toward `to`, -1 toward `from`.
  int direction() const { return mAmountPerDelta < 0 ? -1 : 1; }
  bool isPlaying() const { return enabled(); }

  void Play(bool forward = true);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // Turns round and plays.
  void Toggle();
  void ResetToBeginning();
  // Applies the value at factor f (0..1, eased by `method`).
  void Sample(float f, bool finished);
  static float Ease(UITweenMethod m, float t);

  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

protected:
  UITween() = default;
  UITween(const UITween&) = default;
  virtual void OnUpdate(float eased, bool finished) = 0;

private:
  float amountPerDelta() const { return duration > 0 ? 1.0f / duration : 1000.0f; }
  float Now() const;
  float mFactor = 0;
  float mAmountPerDelta = 1;
  float mStartTime = 0;
  bool mStarted = false;
  static inline UITween* sCurrent = nullptr;
};

class TweenAlpha final : public UITween {
  ENGINE_COMPONENT(TweenAlpha)
  TweenAlpha() = default;
  TweenAlpha(const TweenAlpha&) = default;
  float from = 1, to = 1;
  float value() const;
  void SetValue(float a);
  // Tweens the object's alpha from its present value to `alpha` (adds the tween when there is none).
  static TweenAlpha* Begin(SceneObject* o, float duration, float alpha);
  void Reflect(FieldVisitor& v) override;

protected:
  void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }
};

class TweenPosition final : public UITween {
  ENGINE_COMPONENT(TweenPosition)
  TweenPosition() = default;
  TweenPosition(const TweenPosition&) = default;
  Vector3 from, to;
  bool worldSpace = false;
  static TweenPosition* Begin(SceneObject* o, float duration, Vector3 position, bool worldSpace = false);
  void Reflect(FieldVisitor& v) override;

protected:
  void OnUpdate(float f, bool) override;
};

class TweenScale final : public UITween {
  ENGINE_COMPONENT(TweenScale)
  TweenScale() = default;
  TweenScale(const TweenScale&) = default;
  Vector3 from{1, 1, 1}, to{1, 1, 1};
  static TweenScale* Begin(SceneObject* o, float duration, Vector3 scale);
  void Reflect(FieldVisitor& v) override;

protected:
  void OnUpdate(float f, bool) override;
};

class TweenColor final : public UITween {
  ENGINE_COMPONENT(TweenColor)
  TweenColor() = default;
  TweenColor(const TweenColor&) = default;
  Color from = Color::white(), to = Color::white();
  static TweenColor* Begin(SceneObject* o, float duration, Color color);
  void Reflect(FieldVisitor& v) override;

protected:
  void OnUpdate(float f, bool) override;
};

}  // namespace engine
