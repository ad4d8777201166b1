// A sound emitter on a scene object: one clip played (and possibly looped) at a time, plus any number of
// one-shots layered on top. Time advances with unscaled frame time, so sounds go on while the game is
// paused by time scale; the listener's pause stops them.
//
//   auto* src = obj->AddComponent<engine::AudioSource>();
//   src->SetClip(music); src->SetLoop(true); src->Play();
//   src->PlayOneShot(crash, 0.5f);           // heard at volume x 0.5 (x the listener's volume)
//
// 3D: a spatial blend of 1 places the sound at the object, falling off as minDistance / distance between
// minDistance and maxDistance (no further fall-off beyond); 0 is flat 2D; values between mix the two.
// Doppler follows the object's and the listener's movement, scaled by dopplerLevel.
//
// Heard volume of a voice = volume x one-shot scale x listener volume (unless ignoreListenerVolume) x the
// distance factor. Voices() reports both that and the level before the listener, for the game's tests.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSystem;

// One sound that is playing: the source's clip or a one-shot.
struct AudioVoice {
  uint64_t id = 0;  // new for every start, so a restart is a new voice
  std::shared_ptr<AudioClip> clip;
  bool oneShot = false;
  float scale = 1;        // the one-shot's volume scale (1 for the clip)
  double time = 0;        // seconds into the clip
  float level = 0;        // source volume x scale: what the sound is "heard at" before the listener
  float heardVolume = 0;  // level x listener volume (unless ignored) x distance factor
  float pitch = 1;
  bool loop = false;
  bool paused = false;  // the listener is paused
  int priority = 128;
  bool spatial = false;  // placed in 3D (spatial blend of 0.5 or more)
  Vector3 position, velocity;
  uint32_t seek = 0;  // bumped when the clip's time is set
};

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)
  AudioSource() = default;
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  void Reflect(FieldVisitor& v) override;

  const std::shared_ptr<AudioClip>& clip() const { return mClip; }
  // A different clip stops the one playing.
  void SetClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return mVolume; }
  void SetVolume(float v);  // clamped to 0..1
  float pitch() const { return mPitch; }
  void SetPitch(float p);  // clamped to 0..3; 0 holds the sound where it is
  bool loop() const { return mLoop; }
  void SetLoop(bool loop) { mLoop = loop; }
  // Starts the clip whenever the source is enabled (a craft's engine hum, say, from the moment it spawns).
  bool playOnAwake() const { return mPlayOnAwake; }
  void SetPlayOnAwake(bool play) { mPlayOnAwake = play; }
  // 0 is the most important; the device drops the least important voices first when it runs out.
  int priority() const { return mPriority; }
  void SetPriority(int p);  // clamped to 0..256
  bool ignoreListenerVolume() const { return mIgnoreListenerVolume; }
  void SetIgnoreListenerVolume(bool ignore) { mIgnoreListenerVolume = ignore; }
  float spatialBlend() const { return mSpatialBlend; }
  void SetSpatialBlend(float b);  // clamped to 0..1
  float minDistance() const { return mMinDistance; }
  void SetMinDistance(float d);
  float maxDistance() const { return mMaxDistance; }
  void SetMaxDistance(float d);
  float dopplerLevel() const { return mDopplerLevel; }
  void SetDopplerLevel(float d);  // clamped to 0..5

  // Starts the clip from the beginning (again, if it is playing).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Plays the clip once over whatever is playing; volumeScale multiplies the source's volume.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  // The clip or a one-shot is playing (a paused listener does not stop it).
  bool isPlaying() const;
  // Seconds into the clip.
  float time() const { return static_cast<float>(mTime); }
  void SetTime(float seconds);

  // What this source is playing now, with its levels (see the head of the file).
  std::vector<AudioVoice> Voices() const;
  // The same, added to `out` (the mixer's per-frame list, which keeps its storage).
  void AppendVoices(std::vector<AudioVoice>& out) const;

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class AudioSystem;
  // Sources that are enabled and active, in the order they were enabled.
  static std::vector<AudioSource*>& Enabled();
  static uint64_t NextVoiceId();
  struct Shot {
    uint64_t id;
    std::shared_ptr<AudioClip> clip;
    float scale;
    double time;
  };
  // One frame of playback.
  void Advance(double dt);
  float DistanceFactor(Vector3 listener) const;
  AudioVoice MakeVoice(uint64_t id, const std::shared_ptr<AudioClip>& clip, bool oneShot, float scale,
                       double time) const;
  bool CanPlay(const char* what) const;
  std::string Label() const;

  std::shared_ptr<AudioClip> mClip;
  float mVolume = 1;
  float mPitch = 1;
  bool mLoop = false;
  bool mPlayOnAwake = false;
  int mPriority = 128;
  bool mIgnoreListenerVolume = false;
  float mSpatialBlend = 0;
  float mMinDistance = 1;
  float mMaxDistance = 500;
  float mDopplerLevel = 1;

  bool mPlaying = false;
  uint64_t mVoiceId = 0;
  double mTime = 0;
  uint32_t mSeek = 0;
  std::vector<Shot> mShots;
  Vector3 mLastPosition, mVelocity;
  bool mHasLastPosition = false;
  bool mRegistered = false;
  bool mEverEnabled = false;
};

}  // namespace engine
