/*
 * Drives the enabled audio sources from two world hooks: the Input hook moves their clip time on,
 * the Render hook measures how fast listener and sources moved and then passes one flat list of
 * voices to the backend. The backend may be null, and Sync then stops after the velocities. The
 * newest instance is the current one, and the destructor puts its predecessor back.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioListener.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

AudioSystem::AudioSystem(World& world, Output output) : mPrevious(sCurrent), mWorld(&world) {
  sCurrent = this;
  AudioListener::ResetGlobals();
  bool wantDevice = output == Output::Device || (output == Output::Automatic && !Application::headless());
  if (wantDevice) {
    std::string why;
    mBackend = OpenOpenAlBackend(why);
    if (!mBackend) Log::Warning("Audio: " + why + "; running silent");
  }
  mAdvanceHook = world.AddHook(FramePhase::Input, [this] { Advance(mWorld->unscaledDeltaTime()); });
  mSyncHook = world.AddHook(FramePhase::Render, [this] { Sync(mWorld->unscaledDeltaTime()); });
}

AudioSystem::~AudioSystem() {
  // The hooks are removed only while this world is still the current one, so a world that is
  // already gone is not touched.
  if (World::TryGet() == mWorld) {
    mWorld->RemoveHook(mAdvanceHook);
    mWorld->RemoveHook(mSyncHook);
  }
  mBackend.reset();
  if (sCurrent == this) sCurrent = mPrevious;
}

void AudioSystem::Advance(float dt) {
  // Written as a negation so that a NaN step is turned away along with zero and negative ones.
  if (AudioListener::pause() || !(dt > 0)) return;
  for (AudioSource* s : AudioSource::Enabled()) s->Advance(dt);
}

void AudioSystem::Sync(float dt) {
  // Velocities for Doppler, from how far things moved this frame.
  ListenerPose pose;
  if (AudioListener* l = AudioListener::current()) {
    const Transform& t = l->transform();
    pose.position = t.position();
    pose.forward = t.forward();
    pose.up = t.up();
  }
  if (mListenerSeen && dt > 0) pose.velocity = (pose.position - mListenerLast) / dt;
  mListenerLast = pose.position;
  mListenerSeen = true;
  for (AudioSource* s : AudioSource::Enabled()) {
    Vector3 p = s->transform().position();
    // Without an earlier position there is no velocity. Moving 2 units in 0.02 s gives 100 units
    // per second.
    s->mVelocity = s->mHasLastPosition && dt > 0 ? (p - s->mLastPosition) / dt : Vector3{};
    s->mLastPosition = p;
    s->mHasLastPosition = true;
  }
  if (!mBackend) return;
  mVoices.clear();
  for (const AudioSource* s : AudioSource::Enabled()) s->AppendVoices(mVoices);
  // Once dropped, the backend is not reopened here.
  if (!mBackend->Sync(mVoices, pose)) {
    Log::Warning("Audio: the sound device went away; running silent");
    mBackend.reset();
  }
}

std::vector<AudioVoice> AudioSystem::PlayingVoices() const {
  std::vector<AudioVoice> all;
  for (const AudioSource* s : AudioSource::Enabled()) s->AppendVoices(all);
  return all;
}

}  // namespace engine
