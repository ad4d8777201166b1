// CPU particle systems: emission over time and in bursts from a simple shape, lifetime, speed, size and
// colour with random ranges, gravity, colour and size over lifetime, camera-facing quads. Simulated in
// Update with scaled time, whether or not anything draws them.
//
//   ps->Play();            // and its child systems
//   ps->Stop();            // no new particles; the live ones finish
//   ps->Simulate(0.01f);   // advance by hand (restarting from the beginning)
//   ps->Emit(20);
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleShape { Sphere = 0, Hemisphere = 1, Cone = 2, Box = 3 };

struct ParticleBurst {
  float time = 0;
  int count = 10;
  void Reflect(FieldVisitor& v) {
    Visit(v, "time", time);
    Visit(v, "count", count);
  }
};

struct Particle {
  Vector3 position;  // in the system's simulation space
  Vector3 velocity;
  float size = 1;
  float rotation = 0;  // degrees
  float lifetime = 1;
  float remaining = 1;
  Color color = Color::white();
};

class ParticleSystem final : public Renderer {
  ENGINE_COMPONENT(ParticleSystem)
  ParticleSystem();
  ParticleSystem(const ParticleSystem& o);
  RendererKind kind() const override { return RendererKind::Particles; }

  // Playback. withChildren also acts on particle systems on child objects.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Advances by t seconds at once (from the start when restart is set), then pauses, as an editor would.
  void Simulate(float t, bool withChildren = true, bool restart = true);
  void Emit(int count);
  bool isPlaying() const { return mState == State::Playing; }
  bool isPaused() const { return mState == State::Paused; }
  bool isStopped() const { return mState == State::Stopped && mParticles.empty(); }
  bool isEmitting() const { return mState == State::Playing && mEmitting; }
  bool hasLiveParticles() const { return isEmitting() || !mParticles.empty(); }
  int particleCount() const { return static_cast<int>(mParticles.size()); }
  float time() const { return mTime; }
  const std::vector<Particle>& particles() const { return mParticles; }

  // Main settings.
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float startDelay = 0;
  float startLifetimeMin = 5, startLifetimeMax = 5;
  float startSpeedMin = 5, startSpeedMax = 5;
  float startSizeMin = 1, startSizeMax = 1;
  float startRotationMin = 0, startRotationMax = 0;
  Color startColor = Color::white();
  Color startColorMax = Color::white();  // colours are drawn between the two
  float gravityModifier = 0;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  int maxParticles = 1000;
  // Emission.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  // Shape.
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 1;
  float shapeAngle = 25;  // cone half-angle, degrees
  Vector3 shapeBox{1, 1, 1};
  // Over lifetime: colour is multiplied by the blend from white to colorOverLifetimeEnd, size by the blend
  // from 1 to sizeOverLifetimeEnd.
  Color colorOverLifetimeEnd = Color::white();
  float sizeOverLifetimeEnd = 1;
  uint32_t randomSeed = 0;  // 0: a different seed per system

  Bounds bounds() const override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Reflect(FieldVisitor& v) override;

  // Steps the simulation by dt (what Update does each frame).
  void Advance(float dt);

private:
  enum class State { Stopped, Playing, Paused };
  void ForEachSystem(bool withChildren, void (ParticleSystem::*fn)());
  void DoPlay();
  void DoStop();
  void DoPause();
  void DoClear();
  // preAge: how long ago, before the end of the current step, the particle was born.
  void EmitOne(float preAge = 0);
  float Random01();
  float RandomRange(float a, float b) { return a + (b - a) * Random01(); }

  State mState = State::Stopped;
  bool mEmitting = false;
  float mTime = 0;  // time within the current cycle
  float mDelayLeft = 0;
  float mEmitAccumulator = 0;
  size_t mNextBurst = 0;
  uint32_t mRng = 1;
  std::vector<Particle> mParticles;
};

}  // namespace engine
