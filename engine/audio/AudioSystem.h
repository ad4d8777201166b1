// The mixer: installed on the world, it advances every playing sound by the frame's unscaled time at the
// start of the frame (so a clip started in one frame reads one frame's time in the next) and, after the
// frame's LateUpdate, hands the sounds to the sound device.
//
//   engine::World world;
//   engine::AudioSystem audio(world);   // the device, unless headless or none opens: then silent
//
// Silent, it tracks exactly the same state and time as with a device: tests run the same either way.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"

namespace engine {

class World;
class AudioBackend;

class AudioSystem {
public:
  enum class Output {
    Automatic,  // the sound device, unless the application is headless
    Silent,     // never open a device
    Device,     // try the device even headless (tests with a stand-in driver)
  };
  explicit AudioSystem(World& world, Output output = Output::Automatic);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* TryGet() { return sCurrent; }
  // A sound device is open and playing.
  bool hasDevice() const { return mBackend != nullptr; }

  // Everything playing now, source by source in the order they were enabled, each with its levels.
  std::vector<AudioVoice> PlayingVoices() const;

  // The two per-frame steps; the world calls them, tests without a world may too.
  void Advance(float dt);
  void Sync(float dt);

private:
  static inline AudioSystem* sCurrent = nullptr;
  AudioSystem* mPrevious = nullptr;
  World* mWorld;
  int mAdvanceHook = 0, mSyncHook = 0;
  std::unique_ptr<AudioBackend> mBackend;
  // The voices handed to the device each frame; kept, so a steady frame allocates nothing.
  std::vector<AudioVoice> mVoices;
  Vector3 mListenerLast;
  bool mListenerSeen = false;
};

}  // namespace engine
