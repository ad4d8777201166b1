#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using Log = std::vector<std::string>;

class PhysicsTrigger : public PhysicsTest {
protected:
  // A pickup-like trigger sphere on its own object, with a listener.
  engine::SphereCollider* Pickup(Vector3 pos, float radius = 1) {
    auto* s = Sphere("Pickup", pos, radius);
    s->gameObject().AddComponent<Listener>();
    s->SetIsTrigger(true);
    return s;
  }
  static const Log& LogOf(engine::Component* c) { return c->gameObject().GetComponent<Listener>()->log; }
};

TEST_F(PhysicsTrigger, ReportsEnterOnceAndExitOnceToBothObjects) {
  auto* pickup = Pickup({10, 0, 0});
  auto* craft = Character("Craft", {0, 0, 0});
  for (int i = 0; i < 40; ++i) {
    craft->transform().Translate({1, 0, 0});  // teleports are fine: overlap is tested at the step
    world.Step();
  }
  EXPECT_EQ(LogOf(pickup), (Log{"enter:Craft", "exit:Craft"}));
  EXPECT_EQ(LogOf(craft), (Log{"enter:Pickup", "exit:Pickup"}));
}

TEST_F(PhysicsTrigger, EnterComesInTheFrameOfTheOverlapEvenToDisabledComponents) {
  auto* pickup = Pickup({10, 0, 0});
  pickup->gameObject().GetComponent<Listener>()->SetEnabled(false);  // a contact may be what switches it on
  auto* craft = Character("Craft", {0, 0, 0});
  world.Step();
  EXPECT_TRUE(LogOf(pickup).empty());
  craft->Move({9, 0, 0});  // triggers never block a controller
  EXPECT_NEAR(craft->transform().position().x, 9, 1e-5);
  world.Step();
  EXPECT_EQ(LogOf(pickup), (Log{"enter:Craft"}));
  world.Step();
  EXPECT_EQ(LogOf(pickup).size(), 1u);
}

TEST_F(PhysicsTrigger, NeedsABodyOnOneSide) {
  auto* pickup = Pickup({0, 0, 0});
  auto* plain = Box("Plain", {0, 0, 0}, {1, 1, 1});
  plain->gameObject().AddComponent<Listener>();
  world.Step();
  EXPECT_TRUE(LogOf(pickup).empty());
  // A kinematic body on the parent makes the child's collider report, to the parent's components as well.
  SceneObject* parent = Object("Building", {0, 0, 0});
  parent->AddComponent<Listener>();
  plain->transform().SetParent(&parent->transform());
  parent->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  world.Step();
  EXPECT_EQ(LogOf(pickup), (Log{"enter:Plain"}));
  EXPECT_EQ(LogOf(plain), (Log{"enter:Pickup"}));
  EXPECT_EQ(parent->GetComponent<Listener>()->log, (Log{"enter:Pickup"}));
}

TEST_F(PhysicsTrigger, IgnoredLayersAndSwitchedOffBodiesReportNothing) {
  struct Case {
    const char* name;
    std::function<void(PhysicsTest&, engine::CharacterController*)> setup;
  };
  const Case cases[] = {
      {"ignored layer pair", [](PhysicsTest&, engine::CharacterController*) {}},
      {"controller not detecting",
       [](PhysicsTest&, engine::CharacterController* cc) { cc->SetDetectCollisions(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* pickup = Pickup({0, 0, 0});
    pickup->gameObject().SetLayer(8);
    auto* craft = Character("Craft", {0, 0, 0}, 11);
    bool ignore = std::string(c.name) == "ignored layer pair";
    physics.IgnoreLayerCollision(8, 11, ignore);
    c.setup(*this, craft);
    world.Step();
    EXPECT_TRUE(LogOf(pickup).empty());
    // Switched back on, the pair enters.
    physics.IgnoreLayerCollision(8, 11, false);
    craft->SetDetectCollisions(true);
    world.Step();
    EXPECT_EQ(LogOf(pickup), (Log{"enter:Craft"}));
    world.DestroyImmediate(&pickup->gameObject());
    world.DestroyImmediate(&craft->gameObject());
  }
}

TEST_F(PhysicsTrigger, DisablingInsideSendsNoExitAndReenablingEntersAgain) {
  auto* pickup = Pickup({0, 0, 0});
  auto* craft = Character("Craft", {0, 0, 0});
  world.Step();
  pickup->gameObject().SetActive(false);  // back into its pool
  world.Step();
  EXPECT_EQ(LogOf(pickup), (Log{"enter:Craft"}));
  EXPECT_EQ(LogOf(craft), (Log{"enter:Pickup"}));
  // Taken out of the pool and placed where the craft already is: a new contact.
  pickup->gameObject().SetActive(true);
  world.Step();
  EXPECT_EQ(LogOf(pickup), (Log{"enter:Craft", "enter:Craft"}));
  // Out and in within one frame still counts as leaving and coming back.
  pickup->SetEnabled(false);
  pickup->SetEnabled(true);
  world.Step();
  EXPECT_EQ(LogOf(pickup).size(), 3u);
}

// A handler may destroy either side, or switch colliders, without upsetting the rest of the step.
class Destroyer : public engine::Component {
  ENGINE_COMPONENT(Destroyer)
  void OnTriggerEnter(engine::Collider& other) override { engine::DestroyImmediate(&other.gameObject()); }
};

TEST_F(PhysicsTrigger, HandlersCanDestroyWhatTheyTouch) {
  auto* a = Pickup({0, 0, 0});
  a->gameObject().AddComponent<Destroyer>();
  auto* b = Pickup({0, 0, 20});
  Character("First", {0, 0, 0});
  auto* second = Character("Second", {0, 0, 20});
  world.Step();
  EXPECT_EQ(LogOf(b), (Log{"enter:Second"}));
  EXPECT_EQ(LogOf(second), (Log{"enter:Pickup"}));
  EXPECT_EQ(world.Find("First"), nullptr);
  world.Step();
  EXPECT_EQ(LogOf(a), (Log{"enter:First"}));  // no exit from a destroyed collider
}

TEST_F(PhysicsTrigger, DetectCollisionsIsNotCopiedFromATemplate) {
  SceneObject* tmpl = Object("Template", {0, 0, 0});
  tmpl->AddComponent<Listener>();
  tmpl->AddComponent<engine::BoxCollider>();
  auto* body = tmpl->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  body->SetDetectCollisions(false);
  auto* cc = tmpl->AddComponent<engine::CharacterController>();
  cc->SetDetectCollisions(false);
  cc->SetStepOffset(0.7f);
  world.MarkTemplate(tmpl);
  auto* pickup = Pickup({30, 0, 0});
  SceneObject* copy = world.Instantiate(*tmpl, {30, 0, 0}, Quaternion::identity());
  copy->SetActive(true);  // copies of templates start inactive, as their templates are
  EXPECT_TRUE(copy->GetComponent<engine::Rigidbody>()->detectCollisions());
  EXPECT_TRUE(copy->GetComponent<engine::Rigidbody>()->isKinematic());
  EXPECT_TRUE(copy->GetComponent<engine::CharacterController>()->detectCollisions());
  EXPECT_FLOAT_EQ(copy->GetComponent<engine::CharacterController>()->stepOffset(), 0.7f);
  world.Step();
  EXPECT_EQ(LogOf(pickup).size(), 2u);  // the copy's box and its controller
}

TEST_F(PhysicsTrigger, TwoTriggersNeedABodyAndReportOnce) {
  auto* a = Pickup({0, 0, 0});
  auto* b = Pickup({0.5f, 0, 0});
  world.Step();
  EXPECT_TRUE(LogOf(a).empty());
  b->gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  world.Step();
  EXPECT_EQ(LogOf(a), (Log{"enter:Pickup"}));
  EXPECT_EQ(LogOf(b), (Log{"enter:Pickup"}));
}

TEST_F(PhysicsTrigger, TriangleMeshAgainstConvexOverlap) {
  auto* pickup = Pickup({0, 0.5f, 0}, 0.6f);
  SceneObject* ground = Object("Ground", {0, 0, 0});
  ground->AddComponent<engine::MeshCollider>()->SetSharedMesh(FloorMesh(10));
  ground->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  world.Step();
  EXPECT_EQ(LogOf(pickup), (Log{"enter:Ground"}));
  pickup->transform().SetPosition({0, 0.7f, 0});
  world.Step();
  EXPECT_EQ(LogOf(pickup), (Log{"enter:Ground", "exit:Ground"}));
  // A trigger box meets the floor too.
  auto* box = Box("Zone", {3, 0.2f, 0}, {1, 1, 1});
  box->SetIsTrigger(true);
  box->gameObject().AddComponent<Listener>();
  world.Step();
  EXPECT_EQ(LogOf(box), (Log{"enter:Ground"}));
}

}  // namespace
}  // namespace physicstest
