// [Widgets][Tween] Tweens forward and back on real time, finished callbacks that say which tween finished,
// and tweens fired by sending "OnClick" to a trigger object.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UIPlayTween.h"
#include "engine/widgets/UITween.h"

namespace engine::test {
namespace {

// Stands for the game code a scene binds a tween's end to: it records which tween finished.
class TweenReport final : public Component {
  ENGINE_COMPONENT(TweenReport)
  TweenReport() = default;
  TweenReport(const TweenReport&) = default;
  std::vector<std::string> finished;
  void OnTweenDone(SceneObject* sender) {
    const UITween* t = UITween::current();
    finished.push_back(sender->name() + ":" + (t ? t->TypeName() : "none"));
  }
};
ENGINE_REGISTER_COMPONENT(TweenReport)
const bool kRegistered = [] {
  Messages::Register<TweenReport, TweenReport, SceneObject*>("OnTweenDone", &TweenReport::OnTweenDone);
  return true;
}();

class WidgetsTween : public UIFixture {};

TEST_F(WidgetsTween, PlaysForwardAndBackOnRealTime) {
  SceneObject* o = Child(screen, "Fader");
  auto* w = o->AddComponent<UIWidget>();
  auto* ta = o->AddComponent<TweenAlpha>();
  ta->SetEnabled(false);
  ta->from = 0, ta->to = 1, ta->duration = 0.5f;
  std::vector<int> ends;
  UIDelegates::Add(ta->onFinished, UIDelegate(this, "end", [&](SceneObject*) { ends.push_back(UITween::current()->direction()); }));
  Step();
  world.SetTimeScale(0);  // a paused game does not stop the UI
  ta->ResetToBeginning();
  ta->Play(true);
  EXPECT_FLOAT_EQ(w->alpha(), 0) << "the start shows at once";
  Step(15);
  EXPECT_NEAR(w->alpha(), 0.5f, 0.02f);
  Step(16);
  EXPECT_FLOAT_EQ(w->alpha(), 1);
  EXPECT_FALSE(ta->enabled()) << "a finished tween stops";
  EXPECT_EQ(ends, (std::vector<int>{1}));
  ta->Play(false);
  Step(31);
  EXPECT_FLOAT_EQ(w->alpha(), 0);
  EXPECT_EQ(ends, (std::vector<int>{1, -1}));

  // Scaled time, when asked: frozen while paused.
  ta->ignoreTimeScale = false;
  ta->Play(true);
  Step(40);
  EXPECT_FLOAT_EQ(w->alpha(), 0);
  world.SetTimeScale(1);
  Step(31);
  EXPECT_FLOAT_EQ(w->alpha(), 1);
}

TEST_F(WidgetsTween, StylesAndKinds) {
  SceneObject* o = Child(screen, "Mover");
  auto* w = o->AddComponent<UIWidget>();
  auto* tp = o->AddComponent<TweenPosition>();
  tp->SetEnabled(false);
  tp->from = {0, 0, 0}, tp->to = {100, 0, 0}, tp->duration = 1;
  tp->style = UITweenStyle::PingPong;
  tp->Play(true);
  Step(90);  // 1.5 s: out and half way back
  EXPECT_NEAR(o->transform().localPosition().x, 50, 1.5f);
  EXPECT_TRUE(tp->enabled()) << "ping-pong never finishes";
  tp->SetEnabled(false);

  TweenScale* ts = TweenScale::Begin(o, 0.25f, {2, 2, 1});
  TweenColor* tc = TweenColor::Begin(o, 0.25f, Color::red());
  Step(20);
  EXPECT_EQ(o->transform().localScale(), (Vector3{2, 2, 1}));
  EXPECT_EQ(w->color(), Color::red());
  EXPECT_FALSE(ts->enabled());
  EXPECT_FALSE(tc->enabled());

  EXPECT_FLOAT_EQ(UITween::Ease(UITweenMethod::EaseInOut, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(UITween::Ease(UITweenMethod::BounceOut, 1), 1);
  EXPECT_LT(UITween::Ease(UITweenMethod::EaseIn, 0.5f), 0.5f);
  EXPECT_GT(UITween::Ease(UITweenMethod::EaseOut, 0.5f), 0.5f);
}

TEST_F(WidgetsTween, OnClickToTheTriggerPlaysTheTweensAndReportsTheirEnd) {
  // A hidden panel with two tweens, a trigger object that plays them, and a component that hears the end.
  SceneObject* dialog = Child(root, "Dialog");
  dialog->AddComponent<UIPanel>();
  auto* fade = dialog->AddComponent<TweenAlpha>();
  fade->SetEnabled(false);
  fade->from = 0, fade->to = 1, fade->duration = 0.25f;
  SceneObject* box = Child(dialog, "Box");
  auto* grow = box->AddComponent<TweenScale>();
  grow->SetEnabled(false);
  grow->from = {0.5f, 0.5f, 1}, grow->to = {1, 1, 1}, grow->duration = 0.5f;
  dialog->SetActive(false);

  SceneObject* listener = Child(root, "Listener");
  auto* report = listener->AddComponent<TweenReport>();
  UIDelegates::Add(fade->onFinished, UIDelegate::Message(listener, "OnTweenDone"));

  SceneObject* trigger = Child(root, "Event_OpenDialog");
  auto* play = trigger->AddComponent<UIPlayTween>();
  play->tweenTarget = dialog;
  play->includeChildren = true;
  play->ifDisabledOnPlay = UIEnableCondition::EnableThenPlay;
  play->resetIfDisabled = true;
  std::vector<std::string> all;
  UIDelegates::Add(play->onFinished, UIDelegate(this, "all", [&](SceneObject* target) {
    all.push_back(target->name());
    EXPECT_EQ(UIPlayTween::current(), play);
  }));
  Step();

  // What a code event does: send the trigger the click message.
  trigger->SendMessage("OnClick", true);
  EXPECT_TRUE(dialog->activeInHierarchy()) << "the hidden target is shown first";
  EXPECT_FLOAT_EQ(dialog->GetComponent<UIPanel>()->alpha(), 0);
  EXPECT_EQ(play->activeTweens(), 2);
  Step(16);
  EXPECT_EQ(report->finished, (std::vector<std::string>{"Dialog:TweenAlpha"})) << "the fade ended first";
  EXPECT_TRUE(all.empty()) << "the player waits for all of its tweens";
  Step(16);
  EXPECT_EQ(all, (std::vector<std::string>{"Dialog"}));

  // Back again, hiding the target at the end.
  play->playDirection = UIPlayDirection::Reverse;
  play->disableWhenFinished = UIDisableCondition::DisableAfterReverse;
  trigger->SendMessage("OnClick", true);
  Step(32);
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(report->finished.size(), 2u);

  // A trigger with nothing to receive the click is an error the scene should hear about.
  LogCapture log;
  SceneObject* empty = Child(root, "Event_Nothing");
  empty->SendMessage("OnClick", true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "OnClick has no receiver"));
}

TEST_F(WidgetsTween, HoverAndPressTriggersPlayBothWays) {
  UIButton* b = MakeButton(screen, "B", {});
  auto* ts = b->gameObject().AddComponent<TweenScale>();
  ts->SetEnabled(false);
  ts->from = {1, 1, 1}, ts->to = {1.2f, 1.2f, 1}, ts->duration = 0.1f;
  auto* play = b->gameObject().AddComponent<UIPlayTween>();
  play->trigger = UITweenTrigger::OnHover;
  Step();
  InputScript in;
  in.At(0).MouseMove(ScreenOf(&b->gameObject())).At(20).MouseMove({5, 5});
  input.SetScript(std::move(in));
  Step(15);
  EXPECT_FLOAT_EQ(b->transform().localScale().x, 1.2f);
  Step(20);
  EXPECT_FLOAT_EQ(b->transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace engine::test
