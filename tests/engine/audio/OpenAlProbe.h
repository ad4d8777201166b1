// What OpenAL itself is playing, for tests that run on OpenAL Soft's "null" device.
#pragma once

#include <AL/al.h>

#include <vector>

namespace audio_test {

// The gains of OpenAL's playing sources.
inline std::vector<float> PlayingGains() {
  std::vector<float> gains;
  for (ALuint id = 1; id < 4096; ++id) {
    if (!alIsSource(id)) continue;
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) continue;
    ALfloat gain = 0;
    alGetSourcef(id, AL_GAIN, &gain);
    gains.push_back(gain);
  }
  return gains;
}

}  // namespace audio_test
