// The sound device behind the mixer (internal to engine/audio). The mixer owns the state; a backend only
// makes the device play the voices it is handed each frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"

namespace engine {

struct ListenerPose {
  Vector3 position, velocity;
  Vector3 forward{0, 0, 1}, up{0, 1, 0};
};

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // Plays exactly these voices from now on: new ids start, missing ids stop, the others follow their
  // parameters. False once the device has gone away.
  virtual bool Sync(const std::vector<AudioVoice>& voices, const ListenerPose& listener) = 0;
};

// OpenAL Soft on the default device; null with the reason when none opens.
std::unique_ptr<AudioBackend> OpenOpenAlBackend(std::string& whyNot);

}  // namespace engine
