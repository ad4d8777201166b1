// CPU particle systems: emission, lifetime and playback, without any renderer.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

ParticleSystem* MakeSystem(World& w, const char* name = "Fx") {
  auto* ps = w.CreateObject(name)->AddComponent<ParticleSystem>();
  ps->Stop();
  ps->Clear();
  ps->startLifetimeMin = ps->startLifetimeMax = 1;
  ps->rateOverTime = 0;
  return ps;
}

TEST(RenderParticles, BurstsAndRateEmitOnTime) {
  World world;
  ParticleSystem* ps = MakeSystem(world);
  ps->bursts = {{0, 30}, {0.5f, 10}};
  ps->rateOverTime = 60;
  ps->loop = false;
  ps->duration = 1;
  ps->Play();
  ps->Advance(0.25f);
  EXPECT_EQ(ps->particleCount(), 30 + 15);
  ps->Advance(0.5f);  // the second burst, 30 more from the rate
  EXPECT_EQ(ps->particleCount(), 30 + 15 + 10 + 30);
  // Lifetime 1 s: the first ones die at 1 s, emission ends at the duration.
  // At 1.05 s the first burst and the first three from the rate have died; emission ended at the duration.
  ps->Advance(0.3f);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_EQ(ps->particleCount(), 10 + 57);
  ps->Advance(1.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST(RenderParticles, StopLetsLiveParticlesFinish) {
  World world;
  ParticleSystem* ps = MakeSystem(world);
  ps->rateOverTime = 100;
  ps->Play();
  ps->Advance(0.5f);
  int live = ps->particleCount();
  EXPECT_EQ(live, 50);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_FALSE(ps->isStopped()) << "particles are still alive";
  ps->Advance(0.7f);  // those born in the first 0.2 s have lived their second
  EXPECT_EQ(ps->particleCount(), 30);
  ps->Advance(1);
  EXPECT_TRUE(ps->isStopped());
}

TEST(RenderParticles, LoopingRepeatsBurstsAndCapsAtMax) {
  World world;
  ParticleSystem* ps = MakeSystem(world);
  ps->loop = true;
  ps->duration = 0.5f;
  ps->bursts = {{0, 20}};
  ps->startLifetimeMin = ps->startLifetimeMax = 10;
  ps->maxParticles = 50;
  ps->Play();
  for (int i = 0; i < 45; ++i) ps->Advance(1.0f / 60.0f);  // into the second cycle
  EXPECT_EQ(ps->particleCount(), 40);
  ps->Advance(0.5f);
  EXPECT_EQ(ps->particleCount(), 50) << "no more than maxParticles";
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 50);
}

TEST(RenderParticles, SimulateRestartsAndPausesAndChildrenFollow) {
  World world;
  ParticleSystem* ps = MakeSystem(world, "Parent");
  ps->rateOverTime = 10;
  auto* child = world.CreateObject("Child", &ps->transform())->AddComponent<ParticleSystem>();
  child->Stop();
  child->Clear();
  child->rateOverTime = 20;
  ps->Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 10);
  EXPECT_EQ(child->particleCount(), 20);
  EXPECT_TRUE(ps->isPaused());
  world.Step();  // paused: nothing moves
  EXPECT_EQ(ps->particleCount(), 10);
  ps->Simulate(0.5f);  // from the start again
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(child->isPlaying());
  ps->Stop(false);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(child->isEmitting()) << "withChildren false leaves the children alone";
}

TEST(RenderParticles, SameSeedSameParticlesAndWorldSpaceStaysBehind) {
  World world;
  auto make = [&](uint32_t seed) {
    ParticleSystem* ps = MakeSystem(world);
    ps->randomSeed = seed;
    ps->Awake();
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->startSpeedMin = 1, ps->startSpeedMax = 9;
    ps->Play();
    ps->Emit(10);
    return ps;
  };
  ParticleSystem* a = make(77);
  ParticleSystem* b = make(77);
  ASSERT_EQ(a->particleCount(), 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(a->particles()[static_cast<size_t>(i)].velocity, b->particles()[static_cast<size_t>(i)].velocity);
  // World-space particles do not move with the emitter.
  Vector3 before = a->particles()[0].position;
  a->transform().SetPosition({100, 0, 0});
  EXPECT_EQ(a->particles()[0].position, before);
  // Gravity pulls them down over time.
  a->gravityModifier = 1;
  float vy = a->particles()[0].velocity.y;
  a->Advance(0.1f);
  EXPECT_LT(a->particles()[0].velocity.y, vy);
}

TEST(RenderParticles, PlayOnAwakeStartsWithTheObject) {
  World world;
  SceneObject* o = world.CreateObject("Fx");
  o->SetActive(false);
  auto* ps = o->AddComponent<ParticleSystem>();
  EXPECT_FALSE(ps->isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  for (int i = 0; i < 30; ++i) world.Step();
  EXPECT_EQ(ps->particleCount(), 5) << "Update advances the simulation each frame, 10 a second by default";
}

}  // namespace
}  // namespace engine
