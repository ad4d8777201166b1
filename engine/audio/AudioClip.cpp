/*
 * Turns sound data into interleaved 16-bit clips and shares them by name. Load tries the clips
 * still in use, then the registered factories, then files; LoadFile reads the bytes and
 * LoadFromMemory picks the decoder from their first characters. Both decoders end in the same
 * form, one or two channels at the source's rate. A failure at any stage comes back as null.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"

namespace engine {
namespace {

bool ValidFormat(int channels, int frequency) {
  return (channels == 1 || channels == 2) && frequency >= 1000 && frequency <= 192000;
}

int16_t ToPcm(float v) {
  // Has to come before the clamp, which lets NaN through; lround has no defined result for it.
  if (!(v == v)) v = 0;  // NaN
  v = std::clamp(v, -1.0f, 1.0f);
  // Scaling by 32767 keeps both ends symmetric: 1 gives 32767, -1 gives -32767, and 0.5 rounds to
  // 16384.
  return static_cast<int16_t>(std::lround(v * 32767.0f));
}

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, const std::string& name) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The argument 1 makes SDL close rw, on failure too. On success the buffer belongs to SDL, so
  // each path below must give it back with SDL_FreeWAV.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
    Log::Error("AudioClip: cannot read WAV \"" + name + "\": " + SDL_GetError());
    return nullptr;
  }
  // Downmix anything wider than stereo; the device plays mono and stereo only.
  int channels = spec.channels >= 2 ? 2 : 1;
  if (!ValidFormat(channels, spec.freq)) {
    SDL_FreeWAV(buffer);
    Log::Error("AudioClip: WAV \"" + name + "\" has an unusable rate of " + std::to_string(spec.freq) + " Hz");
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, static_cast<Uint8>(channels),
                        spec.freq) < 0) {
    SDL_FreeWAV(buffer);
    Log::Error("AudioClip: cannot convert WAV \"" + name + "\": " + SDL_GetError());
    return nullptr;
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size, not just
  // the input: with a len_mult of 4, 1000 bytes need 4000.
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
  if (length) std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    Log::Error("AudioClip: cannot convert WAV \"" + name + "\": " + SDL_GetError());
    return nullptr;
  }
  // SDL_ConvertAudio sets len_cvt, so it counts only if a conversion ran; otherwise the input was
  // already in the target format.
  size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
  // Integer division drops an incomplete last frame: 4003 stereo bytes hold 2001 samples, which
  // make 1000 frames.
  size_t frames = outBytes / sizeof(int16_t) / static_cast<size_t>(channels);
  std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
  std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(int16_t));
  return std::make_shared<AudioClip>(name, channels, spec.freq, std::move(pcm));
}

std::shared_ptr<AudioClip> DecodeOgg(std::string_view bytes, const std::string& name) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  int channels = 0, rate = 0;
  short* out = nullptr;
  // The result counts frames per channel and is negative on failure. The decoder allocates out
  // with malloc, hence std::free on every path.
  int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()), &channels, &rate, &out);
  if (frames < 0 || !out) {
    std::free(out);
    Log::Error("AudioClip: cannot decode OGG \"" + name + "\"");
    return nullptr;
  }
  // Wider layouts are checked as if stereo, because they are cut down to two channels below.
  if (!ValidFormat(std::min(channels, 2), rate) || channels < 1) {
    std::free(out);
    Log::Error("AudioClip: OGG \"" + name + "\" has " + std::to_string(channels) + " channels at " +
               std::to_string(rate) + " Hz, which we cannot play");
    return nullptr;
  }
  std::vector<int16_t> pcm;
  if (channels <= 2) {
    pcm.assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
  } else {
    // Vorbis orders wider layouts front-left, centre, front-right, ...: keep the front pair.
    int right = channels == 3 || channels >= 5 ? 2 : 1;
    pcm.resize(static_cast<size_t>(frames) * 2);
    // With 6 channels, frame 10 takes out[60] and out[62]. With 4 channels the front right comes
    // second, so right is 1.
    for (int f = 0; f < frames; ++f) {
      pcm[static_cast<size_t>(f) * 2] = out[static_cast<size_t>(f) * static_cast<size_t>(channels)];
      pcm[static_cast<size_t>(f) * 2 + 1] =
          out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(right)];
    }
    // Changed only after the loop, whose stride is the original channel count.
    channels = 2;
  }
  std::free(out);
  return std::make_shared<AudioClip>(name, channels, rate, std::move(pcm));
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> pcm)
    : mName(std::move(name)), mChannels(channels), mFrequency(frequency), mPcm(std::move(pcm)) {}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int lengthSamples, int channels, int frequency) {
  if (!ValidFormat(channels, frequency) || lengthSamples < 0) {
    Log::Error("AudioClip::Create(\"" + name + "\"): " + std::to_string(channels) + " channels at " +
               std::to_string(frequency) + " Hz, " + std::to_string(lengthSamples) +
               " samples (expected 1 or 2 channels, 1000-192000 Hz, a length of 0 or more)");
    return nullptr;
  }
  return std::make_shared<AudioClip>(
      name, channels, frequency,
      std::vector<int16_t>(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels)));
}

namespace {
// The table is built on first use, so registrations made by other files' static initialisers work
// in any order.
std::unordered_map<std::string, std::function<std::shared_ptr<AudioClip>()>>& Generated() {
  static std::unordered_map<std::string, std::function<std::shared_ptr<AudioClip>()>> made;
  return made;
}
}  // namespace

void AudioClip::RegisterGenerated(const std::string& name, std::function<std::shared_ptr<AudioClip>()> make) {
  Generated()[name] = std::move(make);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resourceName) {
  // Weak pointers let a clip be freed once its last user drops it. A dead entry fails to lock and
  // is overwritten by the next successful load.
  static std::unordered_map<std::string, std::weak_ptr<AudioClip>> loaded;
  if (auto it = loaded.find(resourceName); it != loaded.end())
    if (auto clip = it->second.lock()) return clip;
  // A clip still in use was returned above, so a newly registered factory takes effect only after
  // the old clip is gone. An empty factory is passed over and files are tried.
  if (auto it = Generated().find(resourceName); it != Generated().end() && it->second) {
    std::shared_ptr<AudioClip> clip = it->second();
    if (!clip) {
      Log::Error("AudioClip: the generated clip \"" + resourceName + "\" could not be made");
      return nullptr;
    }
    clip->mName = resourceName;
    loaded[resourceName] = clip;
    return clip;
  }
  for (const char* ext : {".ogg", ".wav", ""}) {
    if (auto path = Resources::FullPath(resourceName + ext)) {
      if (auto clip = LoadFile(*path)) {
        // LoadFile named the clip by its path. Visit writes and compares the resource name, so the
        // clip has to carry that instead.
        clip->mName = resourceName;
        loaded[resourceName] = clip;
        return clip;
      }
      // The first file found settles it: if the .ogg exists but cannot be decoded, the .wav is not
      // tried.
      return nullptr;
    }
  }
  Log::Error("AudioClip: no sound resource \"" + resourceName + "\" (looked for .ogg and .wav)");
  return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path) {
  auto bytes = ReadFile(path);
  if (!bytes) {
    Log::Error("AudioClip: cannot read \"" + path + "\"");
    return nullptr;
  }
  return LoadFromMemory(*bytes, path);
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::string_view bytes, const std::string& name) {
  if (bytes.substr(0, 4) == "OggS") return DecodeOgg(bytes, name);
  if (bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") return DecodeWav(bytes, name);
  Log::Error("AudioClip: \"" + name + "\" is neither WAV nor OGG Vorbis");
  return nullptr;
}

float AudioClip::length() const {
  return mFrequency > 0 ? static_cast<float>(static_cast<double>(samples()) / mFrequency) : 0.0f;
}

bool AudioClip::SetData(const float* data, size_t count, int offsetSamples) {
  // The offset counts frames and count counts single values. In a stereo clip of 100 frames,
  // offset 90 starts at value 180 and leaves room for 20. Testing start first keeps the
  // subtraction below from wrapping.
  size_t start = static_cast<size_t>(std::max(0, offsetSamples)) * static_cast<size_t>(mChannels);
  if (offsetSamples < 0 || start > mPcm.size() || count > mPcm.size() - start) {
    Log::Error("AudioClip::SetData(\"" + mName + "\"): " + std::to_string(count) + " values at frame " +
               std::to_string(offsetSamples) + " do not fit in " + std::to_string(mPcm.size()) + " values");
    return false;
  }
  for (size_t i = 0; i < count; ++i) mPcm[start + i] = ToPcm(data[i]);
  ++mRevision;
  return true;
}

bool AudioClip::GetData(float* data, size_t count, int offsetSamples) const {
  size_t start = static_cast<size_t>(std::max(0, offsetSamples)) * static_cast<size_t>(mChannels);
  if (offsetSamples < 0 || start > mPcm.size() || count > mPcm.size() - start) return false;
  // Uses the same divisor as ToPcm. A decoded file may contain -32768, which reads back slightly
  // below -1.
  for (size_t i = 0; i < count; ++i) data[i] = static_cast<float>(mPcm[start + i]) / 32767.0f;
  return true;
}

void Visit(FieldVisitor& v, const char* name, std::shared_ptr<AudioClip>& clip, const FieldOptions& o) {
  // The clip is represented by its name. Reading the name it already has keeps the present clip
  // and its contents; a new name that fails to load leaves the field null.
  std::string before = clip ? clip->name() : "";
  std::string resource = before;
  v.Field(name, resource, o);
  if (!v.IsReading() || resource == before) return;
  clip = resource.empty() ? nullptr : AudioClip::Load(resource);
}

}  // namespace engine
