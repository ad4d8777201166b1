/*
 * Keeps the global volume and pause flag, and a list of enabled listeners whose last entry is the
 * current one. Enabling moves a listener to the end; disabling or destroying it removes it, so the
 * one enabled before it takes over.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioListener)

namespace {
float gVolume = 1;
bool gPaused = false;
std::vector<AudioListener*>& Enabled() {
  static std::vector<AudioListener*> listeners;
  return listeners;
}
}  // namespace

float AudioListener::volume() { return gVolume; }
// NaN and infinity both become 0, so infinity means silence, not full volume.
void AudioListener::SetVolume(float v) { gVolume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
bool AudioListener::pause() { return gPaused; }
void AudioListener::SetPause(bool paused) { gPaused = paused; }

void AudioListener::ResetGlobals() {
  gVolume = 1;
  gPaused = false;
}

AudioListener* AudioListener::current() { return Enabled().empty() ? nullptr : Enabled().back(); }

void AudioListener::OnEnable() {
  std::erase(Enabled(), this);
  Enabled().push_back(this);
}

void AudioListener::OnDisable() { std::erase(Enabled(), this); }
AudioListener::~AudioListener() { std::erase(Enabled(), this); }

}  // namespace engine
