// Audio clips: sample data in memory, loaded from WAV or OGG Vorbis or made in code. Clips are shared:
// sources and one-shots hold them by shared_ptr, so a clip lives as long as anything plays it.
//
//   auto crash = engine::AudioClip::Load("Sounds/Crash");     // data/Sounds/Crash.ogg or .wav
//   auto beep = engine::AudioClip::Create("beep", 4410, 1, 44100);
//   beep->SetData(samples.data(), samples.size(), 0);          // floats -1..1, channels interleaved
//   engine::AudioClip::RegisterGenerated("Tones/Beep", MakeBeep);  // scene files may now name "Tones/Beep"
//
// Samples are kept as 16-bit PCM, one or two channels, at the file's own rate. Whole clips are decoded when
// loaded (no streaming), which suits the short loops and effects the game plays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "engine/scene/Object.h"

namespace engine {

class AudioClip : public Object {
public:
  // A silent clip of lengthSamples frames, to be filled with SetData. Null (logged) for channels other than
  // 1 or 2, a rate outside 1000..192000 Hz, or a negative length.
  static std::shared_ptr<AudioClip> Create(const std::string& name, int lengthSamples, int channels, int frequency);
  // A resource under the data folder, by name without extension: ".ogg", then ".wav", then the name as
  // written. Null (logged) when missing or unreadable. A clip still in use is shared, not loaded again.
  static std::shared_ptr<AudioClip> Load(const std::string& resourceName);
  static std::shared_ptr<AudioClip> LoadFile(const std::string& path);
  // WAV (any format SDL reads: PCM, float, ADPCM...) or OGG Vorbis, told apart by content.
  static std::shared_ptr<AudioClip> LoadFromMemory(std::string_view bytes, const std::string& name);
  // A clip made in code that Load (and so a scene file) finds by `name` before any file: the factory runs
  // when the clip is first asked for while no copy of it is in use. Registering a name again replaces it.
  static void RegisterGenerated(const std::string& name, std::function<std::shared_ptr<AudioClip>()> make);

  const std::string& name() const { return mName; }
  // Length in seconds.
  float length() const;
  // Sample frames per channel.
  int samples() const { return mChannels ? static_cast<int>(mPcm.size()) / mChannels : 0; }
  int channels() const { return mChannels; }
  int frequency() const { return mFrequency; }

  // Writes floats (clamped to -1..1, channels interleaved) from frame offsetSamples on; false (logged) if
  // they do not fit.
  bool SetData(const float* data, size_t count, int offsetSamples);
  // Reads count floats from frame offsetSamples on; false if the clip is shorter.
  bool GetData(float* data, size_t count, int offsetSamples) const;

  // Interleaved 16-bit samples, for the sound device.
  const std::vector<int16_t>& pcm() const { return mPcm; }
  // Bumped by every SetData, so the device can upload the samples again.
  uint32_t revision() const { return mRevision; }

  AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> pcm);

private:
  std::string mName;
  int mChannels = 1;
  int mFrequency = 44100;
  std::vector<int16_t> mPcm;
  uint32_t mRevision = 1;
};

// A clip field in a scene file is the clip's resource name ("Sounds/Crash"); reading one loads the clip
// (an empty name clears it).
void Visit(FieldVisitor& v, const char* name, std::shared_ptr<AudioClip>& clip, const FieldOptions& o = {});

}  // namespace engine
