/*
 * Tracks what a source is playing and describes it as AudioVoice values. Play and PlayOneShot
 * start sounds under fresh ids, Advance moves their clocks and drops the finished ones, and
 * AppendVoices combines what remains with the current volume, position and listener. The source
 * holds one main clip plus a list of overlapping one-shots, and the two end independently. Enabled
 * lists the sources between OnEnable and OnDisable.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource)

namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

std::vector<AudioSource*>& AudioSource::Enabled() {
  static std::vector<AudioSource*> sources;
  return sources;
}

// One counter serves all sources, so voices from different sources cannot share an id when they
// reach the backend together.
uint64_t AudioSource::NextVoiceId() {
  static uint64_t next = 1;
  return next++;
}

// A copy (a template's instance) has the settings and the clip, not the playback.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      mClip(o.mClip),
      mVolume(o.mVolume),
      mPitch(o.mPitch),
      mLoop(o.mLoop),
      mPlayOnAwake(o.mPlayOnAwake),
      mPriority(o.mPriority),
      mIgnoreListenerVolume(o.mIgnoreListenerVolume),
      mSpatialBlend(o.mSpatialBlend),
      mMinDistance(o.mMinDistance),
      mMaxDistance(o.mMaxDistance),
      mDopplerLevel(o.mDopplerLevel) {}

AudioSource::~AudioSource() {
  // The list holds raw pointers, so a source destroyed while still registered must take itself
  // out.
  if (mRegistered) std::erase(Enabled(), this);
}

void AudioSource::Reflect(FieldVisitor& v) {
  Visit(v, "clip", mClip);
  Visit(v, "volume", mVolume);
  Visit(v, "pitch", mPitch);
  Visit(v, "loop", mLoop);
  Visit(v, "playOnAwake", mPlayOnAwake);
  Visit(v, "priority", mPriority);
  Visit(v, "ignoreListenerVolume", mIgnoreListenerVolume);
  Visit(v, "spatialBlend", mSpatialBlend);
  Visit(v, "minDistance", mMinDistance);
  Visit(v, "maxDistance", mMaxDistance);
  Visit(v, "dopplerLevel", mDopplerLevel);
  if (v.IsReading()) {
    // Scene files are outside input: bring what they say into range (quietly: the component may not be on
    // an object yet).
    float pitch = mPitch;
    // The max turns a negative pitch into 0 before SetPitch can warn about it. NaN passes through
    // the max and becomes 1 in SetPitch.
    SetVolume(mVolume), SetPitch(std::max(pitch, 0.0f)), SetPriority(mPriority), SetSpatialBlend(mSpatialBlend);
    SetMinDistance(mMinDistance), SetMaxDistance(mMaxDistance), SetDopplerLevel(mDopplerLevel);
  }
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves playback running. A different clip stops the main sound,
  // but one-shots play on.
  if (clip == mClip) return;
  mClip = std::move(clip);
  mPlaying = false;
  mTime = 0;
}

// The finite check comes first because clamp lets NaN through. It also turns an infinite volume
// into 0 rather than 1.
void AudioSource::SetVolume(float v) { mVolume = std::clamp(Finite(v, 0), 0.0f, 1.0f); }

void AudioSource::SetPitch(float p) {
  if (p < 0)
    Log::Warning("AudioSource on " + Label() + ": pitch " + std::to_string(p) + " set to 0 (no reverse playback)");
  mPitch = std::clamp(Finite(p, 1), 0.0f, 3.0f);
}

void AudioSource::SetPriority(int p) { mPriority = std::clamp(p, 0, 256); }
void AudioSource::SetSpatialBlend(float b) { mSpatialBlend = std::clamp(Finite(b, 0), 0.0f, 1.0f); }
void AudioSource::SetMinDistance(float d) { mMinDistance = std::max(Finite(d, 1), 0.0f); }
void AudioSource::SetMaxDistance(float d) { mMaxDistance = std::max(Finite(d, 500), 0.0f); }
void AudioSource::SetDopplerLevel(float d) { mDopplerLevel = std::clamp(Finite(d, 1), 0.0f, 5.0f); }

// The object's name for log lines; a source that has never been enabled may not be on an object yet.
std::string AudioSource::Label() const { return mEverEnabled ? "\"" + name() + "\"" : "an inactive object"; }

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Warning(std::string("AudioSource::") + what + " on " + Label() +
               ": the source is disabled or its object inactive");
  return false;
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  if (!mClip) {
    Log::Warning("AudioSource::Play on " + Label() + ": no clip set");
    return;
  }
  mPlaying = true;
  mTime = 0;
  // The backend starts ids it has not seen and stops missing ones, so a new id restarts the sound
  // even if it was already playing.
  mVoiceId = NextVoiceId();
  ++mSeek;
}

void AudioSource::Stop() {
  mPlaying = false;
  mTime = 0;
  mShots.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!CanPlay("PlayOneShot")) return;
  if (!clip) {
    Log::Warning("AudioSource::PlayOneShot on " + Label() + ": the clip is null");
    return;
  }
  // The shot shares ownership of its clip, so the clip outlives a change of mClip. The scale has
  // no upper limit: volume 1 with scale 2 gives a level of 2.
  mShots.push_back({NextVoiceId(), std::move(clip), std::max(Finite(volumeScale, 0), 0.0f), 0.0});
}

bool AudioSource::isPlaying() const { return mPlaying || !mShots.empty(); }

void AudioSource::SetTime(float seconds) {
  if (!mClip) return;
  if (!std::isfinite(seconds)) {
    Log::Warning("AudioSource::SetTime on " + Label() + ": " + std::to_string(seconds) + " is not a time");
    return;
  }
  double length = mClip->length();
  mTime = std::clamp(static_cast<double>(seconds), 0.0, length);
  // The id stays the same, so the changed seek count is what tells a jump from ordinary progress.
  ++mSeek;
}

void AudioSource::Advance(double dt) {
  // Pitch sets how fast the clip is used up: at pitch 2, half a second covers one second of it. At
  // pitch 0 the time stands still.
  double step = dt * mPitch;
  if (mPlaying) {
    double length = mClip ? mClip->length() : 0.0;
    mTime += step;
    if (length <= 0) {
      // An empty clip stops here even when looping, which keeps a zero length out of fmod.
      mPlaying = false, mTime = 0;
    } else if (mTime >= length) {
      if (mLoop) {
        // The remainder copes with a step longer than the clip: time 5 in a clip of length 2
        // continues at 1.
        mTime = std::fmod(mTime, length);
      } else {
        mPlaying = false, mTime = 0;
      }
    }
  }
  // One-shots follow the source's current pitch, so a pitch change also affects those already
  // playing.
  for (Shot& s : mShots) s.time += step;
  std::erase_if(mShots, [](const Shot& s) { return s.time >= s.clip->length(); });
}

float AudioSource::DistanceFactor(Vector3 listener) const {
  if (mSpatialBlend <= 0) return 1;
  // The small floor prevents a division by zero, and raising farthest to at least nearest keeps
  // the bounds in the order std::clamp requires.
  float nearest = std::max(mMinDistance, 1e-4f);
  float farthest = std::max(mMaxDistance, nearest);
  float d = std::clamp(Vector3::Distance(listener, transform().position()), nearest, farthest);
  // With nearest 1 and distance 4, full blend gives 0.25 and blend 0.5 gives 0.625. Past farthest
  // the factor stops falling but does not reach 0.
  return (1 - mSpatialBlend) + mSpatialBlend * (nearest / d);
}

AudioVoice AudioSource::MakeVoice(uint64_t id, const std::shared_ptr<AudioClip>& clip, bool oneShot, float scale,
                                  double time) const {
  AudioVoice v;
  v.id = id;
  v.clip = clip;
  v.oneShot = oneShot;
  v.scale = scale;
  v.time = time;
  v.level = mVolume * scale;
  AudioListener* listener = AudioListener::current();
  Vector3 ears = listener ? listener->transform().position() : Vector3{};
  // Unlike level, this includes the listener's volume and the distance. Without a listener,
  // distance is measured from the origin.
  v.heardVolume = v.level * (mIgnoreListenerVolume ? 1.0f : AudioListener::volume()) * DistanceFactor(ears);
  v.pitch = mPitch;
  v.loop = !oneShot && mLoop;
  v.paused = AudioListener::pause();
  v.priority = mPriority;
  // A voice is either positioned or not, so the blend is cut at 0.5, while DistanceFactor applies
  // it gradually.
  v.spatial = mSpatialBlend >= 0.5f;
  v.position = transform().position();
  // A Doppler level of 0 gives a zero velocity, so the source's own motion causes no shift.
  v.velocity = mVelocity * mDopplerLevel;
  v.seek = oneShot ? 0 : mSeek;
  return v;
}

std::vector<AudioVoice> AudioSource::Voices() const {
  std::vector<AudioVoice> out;
  AppendVoices(out);
  return out;
}

void AudioSource::AppendVoices(std::vector<AudioVoice>& out) const {
  if (mPlaying) out.push_back(MakeVoice(mVoiceId, mClip, false, 1.0f, mTime));
  for (const Shot& s : mShots) out.push_back(MakeVoice(s.id, s.clip, true, s.scale, s.time));
}

void AudioSource::OnEnable() {
  if (!mRegistered) Enabled().push_back(this);
  mRegistered = true;
  mEverEnabled = true;
  mHasLastPosition = false;
  // Runs on every enable, not just the first, so a source with this flag starts from the beginning
  // each time it is enabled.
  if (mPlayOnAwake && mClip) Play();
}

// A disabled source falls silent and does not resume when enabled again.
void AudioSource::OnDisable() {
  Stop();
  if (mRegistered) std::erase(Enabled(), this);
  mRegistered = false;
}

}  // namespace engine
