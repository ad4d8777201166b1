/*
 * Sends messages by name to components and checks who receives them: handlers on one object,
 * handlers inherited from a base type, and handlers further down the hierarchy. A static object
 * binds the names to member functions before the tests run, so a test only builds a world, adds
 * components and sends. Results are read from the fields the handlers change, or from captured log
 * lines when no handler matches or the argument does not fit.
 */
#include <gtest/gtest.h>

#include "engine/scene/Messages.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {
class Clickable : public Component {
  ENGINE_COMPONENT(Clickable)
  int clicks = 0;
  int last = 0;
  void OnClick() { ++clicks; }
  void SetValue(int v) { last = v; }
};
class FancyClickable : public Clickable {
  ENGINE_COMPONENT(FancyClickable)
};
class Deaf : public Component {
  ENGINE_COMPONENT(Deaf)
};

struct Registration {
  Registration() {
    Messages::Register<Clickable>("OnClick", &Clickable::OnClick);
    Messages::Register<Clickable>("SetValue", &Clickable::SetValue);
    Messages::Inherit<FancyClickable, Clickable>();
  }
} gRegistration;
}  // namespace

TEST(SceneMessages, SendReachesEveryReceiverOnTheObject) {
  World world;
  SceneObject* o = SceneObject::Create("o");
  auto* a = o->AddComponent<Clickable>();
  auto* b = o->AddComponent<FancyClickable>();
  o->AddComponent<Deaf>();
  o->SendMessage("OnClick");
  EXPECT_EQ(a->clicks, 1);
  EXPECT_EQ(b->clicks, 1);  // inherited handler
  o->SendMessage("SetValue", std::any(7));
  EXPECT_EQ(a->last, 7);
}

TEST(SceneMessages, RequiredAndOptionalReceivers) {
  World world;
  SceneObject* o = SceneObject::Create("deaf");
  o->AddComponent<Deaf>();
  {
    LogCapture cap;
    // The bool says whether a receiver is required: with false a miss stays silent, with true it
    // is logged as an error.
    o->SendMessage("OnClick", false);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  }
  {
    LogCapture cap;
    o->SendMessage("OnClick", true);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "SendMessage OnClick has no receiver"));
  }
  {
    LogCapture cap;
    o->SendMessage("onclick", true);  // names are case-sensitive
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "no receiver"));
  }
}

TEST(SceneMessages, BroadcastGoesDownTheSubtree) {
  World world;
  SceneObject* root = SceneObject::Create("root");
  SceneObject* child = SceneObject::Create("child", &root->transform());
  auto* c = child->AddComponent<Clickable>();
  // root has no handler of its own, so the single click can only come from the message travelling
  // down.
  root->BroadcastMessage("OnClick", true);
  EXPECT_EQ(c->clicks, 1);
  LogCapture cap;
  child->BroadcastMessage("Nope", true);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "no receiver"));
}

TEST(SceneMessages, WrongArgumentTypeIsAnErrorNotACrash) {
  World world;
  SceneObject* o = SceneObject::Create("o");
  auto* a = o->AddComponent<Clickable>();
  LogCapture cap;
  // The handler takes an int but the any holds a std::string, so the handler is not run and last
  // keeps its initial 0.
  o->SendMessage("SetValue", std::any(std::string("seven")));
  EXPECT_EQ(a->last, 0);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "wrong type"));
}
