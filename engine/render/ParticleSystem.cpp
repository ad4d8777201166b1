/*
 * Runs a particle emitter: it gives birth to particles from a shape, ages and moves them, and
 * reports the box around them. Update feeds the frame time to Advance, which does all the work and
 * acts only in the Playing state. Play, Stop, Pause and Clear just change state or empty the list,
 * on this system or on its children too. Emission is a separate flag from the state, so a stopped
 * system goes on playing until its last particle dies. Particles are stored in world or object
 * space depending on simulationSpace, and code reading positions has to respect that.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// Shared by all systems without a fixed seed; each Awake steps it, so systems started together get
// different sequences.
uint32_t gSeedCounter = 0x9e3779b9u;
constexpr float kGravity = 9.81f;
}  // namespace

ParticleSystem::ParticleSystem() { SetCastShadows(false); }

// Only settings are copied. Live particles, the clock, the play state and the generator are left
// out, so a copy starts fresh; a new setting has to be added to this list by hand.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Renderer(o),
      duration(o.duration),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      startDelay(o.startDelay),
      startLifetimeMin(o.startLifetimeMin),
      startLifetimeMax(o.startLifetimeMax),
      startSpeedMin(o.startSpeedMin),
      startSpeedMax(o.startSpeedMax),
      startSizeMin(o.startSizeMin),
      startSizeMax(o.startSizeMax),
      startRotationMin(o.startRotationMin),
      startRotationMax(o.startRotationMax),
      startColor(o.startColor),
      startColorMax(o.startColorMax),
      gravityModifier(o.gravityModifier),
      simulationSpace(o.simulationSpace),
      maxParticles(o.maxParticles),
      rateOverTime(o.rateOverTime),
      bursts(o.bursts),
      shape(o.shape),
      shapeRadius(o.shapeRadius),
      shapeAngle(o.shapeAngle),
      shapeBox(o.shapeBox),
      colorOverLifetimeEnd(o.colorOverLifetimeEnd),
      sizeOverLifetimeEnd(o.sizeOverLifetimeEnd),
      randomSeed(o.randomSeed) {}

float ParticleSystem::Random01() {
  // xorshift32: cheap, and each system's sequence is its own.
  uint32_t x = mRng;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  // Zero is the one state xorshift never leaves, so it is replaced by 1.
  mRng = x ? x : 1;
  // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
  return static_cast<float>(mRng >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Awake() {
  // A nonzero randomSeed gives the same sequence on every run.
  mRng = randomSeed ? randomSeed : (gSeedCounter += 0x6d2b79f5u);
  if (!mRng) mRng = 1;
  // The clamp only limits the memory taken up front, and keeps a negative count from turning into
  // a huge size; EmitOne applies the real limit.
  mParticles.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, 100000)));
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  // Enabling again in the middle of playing, or with particles left, carries on instead of
  // starting over.
  if (playOnAwake && mState == State::Stopped && mParticles.empty()) DoPlay();
}

void ParticleSystem::ForEachSystem(bool withChildren, void (ParticleSystem::*fn)()) {
  if (!withChildren) {
    (this->*fn)();
    return;
  }
  std::vector<ParticleSystem*> all;
  gameObject().GetComponentsInChildren(all, true);
  for (ParticleSystem* p : all) (p->*fn)();
}

void ParticleSystem::Play(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::DoPlay); }
void ParticleSystem::Stop(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::DoStop); }
void ParticleSystem::Pause(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::DoPause); }
void ParticleSystem::Clear(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::DoClear); }

// Resuming from a pause keeps the clock, delay and burst position; only a start from Stopped
// resets them.
void ParticleSystem::DoPlay() {
  if (mState == State::Paused) {
    mState = State::Playing;
    return;
  }
  if (mState == State::Playing) return;
  mState = State::Playing;
  mEmitting = true;
  mTime = 0;
  mDelayLeft = startDelay;
  mEmitAccumulator = 0;
  mNextBurst = 0;
}

void ParticleSystem::DoStop() {
  mEmitting = false;
  if (mState == State::Paused) mState = State::Playing;  // the live particles still finish
  // With particles still alive the state stays Playing, and Advance sets Stopped when the last one
  // is gone.
  if (mParticles.empty()) mState = State::Stopped;
}

void ParticleSystem::DoPause() {
  if (mState == State::Playing) mState = State::Paused;
}

// The state and clock are untouched, so a playing system goes on emitting.
void ParticleSystem::DoClear() { mParticles.clear(); }

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  std::vector<ParticleSystem*> all;
  if (withChildren) gameObject().GetComponentsInChildren(all, true);
  else all.push_back(this);
  for (ParticleSystem* p : all) {
    if (restart) {
      p->mParticles.clear();
      // DoPlay resets the clock only from Stopped, so that state is forced first.
      p->mState = State::Stopped;
      p->DoPlay();
    } else if (p->mState != State::Playing) {
      // Advance does nothing unless the system is Playing, so a paused or stopped one is switched
      // over for the step.
      p->mState = State::Playing;
      p->mEmitting = true;
    }
    p->Advance(t);
    // Paused afterwards, so Update does not move the result on; Play continues from there.
    p->mState = State::Paused;
  }
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
  // A stopped system would never age these particles. It is set to Playing with emission off, so
  // they live out their time and no others are born.
  if (mState == State::Stopped && !mParticles.empty()) {
    mState = State::Playing;
    mEmitting = false;
  }
}

// preAge is how long ago, in seconds, the particle was born; it enters the list already aged and
// moved by that much.
void ParticleSystem::EmitOne(float preAge) {
  if (static_cast<int>(mParticles.size()) >= maxParticles) return;
  Particle p;
  Vector3 dir{0, 0, 1}, pos{};
  switch (shape) {
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
      // An even z and an even angle spread directions evenly over the sphere; two even angles
      // would crowd the poles.
      float z = RandomRange(-1, 1), a = RandomRange(0, 2 * Mathf::PI);
      float r = std::sqrt(Mathf::Max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      if (shape == ParticleShape::Hemisphere) dir.z = std::fabs(dir.z);
      // The cube root fills the volume evenly: a draw of 0.125 gives half the radius, which holds
      // an eighth of the volume.
      pos = dir * (shapeRadius * std::cbrt(Random01()));
      break;
    }
    case ParticleShape::Cone: {
      // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
      // which holds a quarter of the area.
      float a = RandomRange(0, 2 * Mathf::PI), rr = std::sqrt(Random01());
      // The same rr sets position and tilt, so particles leave straight from the centre and at the
      // full angle at the rim. At 45 degrees and rr 0.5 the spread is 0.5, a tilt of about 27
      // degrees.
      float spread = std::tan(shapeAngle * Mathf::Deg2Rad) * rr;
      pos = {shapeRadius * rr * std::cos(a), shapeRadius * rr * std::sin(a), 0};
      dir = Vector3{spread * std::cos(a), spread * std::sin(a), 1}.normalized();
      break;
    }
    case ParticleShape::Box:
      pos = {RandomRange(-0.5f, 0.5f) * shapeBox.x, RandomRange(-0.5f, 0.5f) * shapeBox.y,
             RandomRange(-0.5f, 0.5f) * shapeBox.z};
      dir = {0, 0, 1};
      break;
  }
  float speed = RandomRange(startSpeedMin, startSpeedMax);
  p.position = pos;
  p.velocity = dir * speed;
  // World-space particles are placed once, at birth, and do not follow the emitter later. Velocity
  // is only rotated, so the object's scale does not change the speed.
  if (simulationSpace == ParticleSystemSimulationSpace::World) {
    const Matrix4x4& m = transform().localToWorldMatrix();
    p.position = m.MultiplyPoint3x4(pos);
    p.velocity = transform().rotation() * p.velocity;
  }
  p.size = RandomRange(startSizeMin, startSizeMax);
  p.rotation = RandomRange(startRotationMin, startRotationMax);
  // The floor keeps a lifetime of zero or less from being stored.
  p.lifetime = Mathf::Max(0.001f, RandomRange(startLifetimeMin, startLifetimeMax));
  p.remaining = p.lifetime - preAge;
  p.color = Color::Lerp(startColor, startColorMax, Random01());
  // Its whole life fell inside the step, so it is never stored.
  if (p.remaining <= 0) return;
  p.position += p.velocity * preAge;
  mParticles.push_back(p);
}

void ParticleSystem::Advance(float dt) {
  if (mState != State::Playing || dt <= 0) return;
  // Ageing and motion.
  Vector3 g{0, -kGravity * gravityModifier, 0};
  if (simulationSpace == ParticleSystemSimulationSpace::Local && gravityModifier != 0)
    g = Quaternion::Inverse(transform().rotation()) * g;
  // Survivors are moved down over the dead in one pass, keeping their order; w never passes i, so
  // nothing unread is overwritten. Newborns are added after this and so are not aged twice.
  size_t w = 0;
  for (size_t i = 0; i < mParticles.size(); ++i) {
    Particle& p = mParticles[i];
    p.remaining -= dt;
    if (p.remaining <= 0) continue;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    mParticles[w++] = p;
  }
  mParticles.resize(w);

  // Emission. Each particle is born at its moment within the step and aged for the rest of it.
  if (mEmitting) {
    float left = dt;
    if (mDelayLeft > 0) {
      // A delay can end within a step: with 0.2 left and a dt of 0.5, emission gets the last 0.3.
      float d = Mathf::Min(mDelayLeft, left);
      mDelayLeft -= d;
      left -= d;
    }
    while (left > 0 && mEmitting) {
      // A step stops at the end of the cycle. With duration 5, mTime 4.9 and 0.3 left, it covers
      // 0.1; a looping system then spends the other 0.2 from time 0.
      float step = Mathf::Max(0.0f, Mathf::Min(left, duration - mTime));
      float t0 = mTime, t1 = mTime + step;
      float after = left - step;  // time of this Advance still to come after the step
      // Stops at the first burst later than t1, so bursts must be listed in order of time.
      // mNextBurst moves past each one, so a burst on the border of two steps fires once per
      // cycle.
      for (; mNextBurst < bursts.size() && bursts[mNextBurst].time <= t1; ++mNextBurst)
        if (bursts[mNextBurst].time >= t0)
          for (int i = 0; i < bursts[mNextBurst].count; ++i) EmitOne(t1 - bursts[mNextBurst].time + after);
      if (rateOverTime > 0) {
        float a0 = mEmitAccumulator;
        mEmitAccumulator += rateOverTime * step;
        // A particle is born each time the accumulator passes a whole number. At rate 10, from 0.5
        // over a step of 0.2, it reaches 2.5: births fall 0.05 and 0.15 into the step.
        for (float n = std::floor(a0) + 1; n <= mEmitAccumulator; n += 1) {
          float born = t0 + (n - a0) / rateOverTime;
          EmitOne(t1 - born + after);
        }
        // The fraction carries over, so low rates still emit over many short frames.
        mEmitAccumulator -= std::floor(mEmitAccumulator);
      }
      mTime = t1;
      left = after;
      if (mTime >= duration) {
        // A looping system of zero duration would never use up the time left, so it ends its
        // emission instead.
        if (loop && duration > 0) {
          mTime = 0;
          mNextBurst = 0;
        } else {
          mEmitting = false;
        }
      } else if (step == 0) {
        break;
      }
    }
  }
  if (!mEmitting && mParticles.empty()) mState = State::Stopped;
}

void ParticleSystem::Update() {
  if (World* w = World::TryGet()) Advance(w->deltaTime());
}

Bounds ParticleSystem::bounds() const {
  const Matrix4x4& m = transform().localToWorldMatrix();
  // Without particles the box has no size and sits at the emitter.
  if (mParticles.empty()) return Bounds(m.MultiplyPoint3x4({}), {});
  bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
  Vector3 first = local ? m.MultiplyPoint3x4(mParticles[0].position) : mParticles[0].position;
  Vector3 lo = first, hi = first;
  float pad = 0;
  for (const Particle& p : mParticles) {
    Vector3 q = local ? m.MultiplyPoint3x4(p.position) : p.position;
    lo = Vector3::Min(lo, q), hi = Vector3::Max(hi, q);
    // The largest size is added on every side, so a single particle of size 1 gives a box 2 wide.
    pad = Mathf::Max(pad, p.size);
  }
  Bounds b;
  b.SetMinMax(lo - Vector3(pad, pad, pad), hi + Vector3(pad, pad, pad));
  return b;
}

// Visits settings only; live particles and the clock are not among them.
void ParticleSystem::Reflect(FieldVisitor& v) {
  Renderer::Reflect(v);
  Visit(v, "duration", duration);
  Visit(v, "loop", loop);
  Visit(v, "playOnAwake", playOnAwake);
  Visit(v, "startDelay", startDelay);
  Visit(v, "startLifetimeMin", startLifetimeMin);
  Visit(v, "startLifetimeMax", startLifetimeMax);
  Visit(v, "startSpeedMin", startSpeedMin);
  Visit(v, "startSpeedMax", startSpeedMax);
  Visit(v, "startSizeMin", startSizeMin);
  Visit(v, "startSizeMax", startSizeMax);
  Visit(v, "startRotationMin", startRotationMin);
  Visit(v, "startRotationMax", startRotationMax);
  Visit(v, "startColor", startColor);
  Visit(v, "startColorMax", startColorMax);
  Visit(v, "gravityModifier", gravityModifier);
  Visit(v, "simulationSpace", simulationSpace);
  Visit(v, "maxParticles", maxParticles);
  Visit(v, "rateOverTime", rateOverTime);
  Visit(v, "bursts", bursts);
  Visit(v, "shape", shape);
  Visit(v, "shapeRadius", shapeRadius);
  Visit(v, "shapeAngle", shapeAngle);
  Visit(v, "shapeBox", shapeBox);
  Visit(v, "colorOverLifetimeEnd", colorOverLifetimeEnd);
  Visit(v, "sizeOverLifetimeEnd", sizeOverLifetimeEnd);
  Visit(v, "randomSeed", randomSeed);
}

ENGINE_REGISTER_COMPONENT(ParticleSystem)

}  // namespace engine
