// OpenAL Soft behind the mixer. We compute every voice's gain ourselves (listener volume, one-shot scale,
// distance), so OpenAL's own distance model is off and it only pans, applies Doppler and plays.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <list>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/io/Log.h"

namespace engine {
namespace {

// OpenAL is right-handed with -z ahead; we are left-handed with +z ahead.
void ToAl(Vector3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

class OpenAlBackend final : public AudioBackend {
public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : mDevice(device), mContext(context) {
    alDistanceModel(AL_NONE);
    alDopplerFactor(1.0f);
    alSpeedOfSound(343.3f);
  }

  ~OpenAlBackend() override {
    for (auto& [id, slot] : mSlots) Release(slot);
    if (!mFree.empty()) alDeleteSources(static_cast<ALsizei>(mFree.size()), mFree.data());
    for (Buffer& b : mBuffers) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(mContext);
    alcCloseDevice(mDevice);
  }

  bool Sync(const std::vector<AudioVoice>& voices, const ListenerPose& listener) override {
    if (!Connected()) return false;
    ALfloat v[6];
    ToAl(listener.position, v);
    alListenerfv(AL_POSITION, v);
    ToAl(listener.velocity, v);
    alListenerfv(AL_VELOCITY, v);
    ToAl(listener.forward, v);
    ToAl(listener.up, v + 3);
    alListenerfv(AL_ORIENTATION, v);
    alListenerf(AL_GAIN, 1.0f);

    // Voices that ended or were stopped give their source back first. The lists are kept between frames,
    // so a steady frame allocates nothing.
    mWanted.clear();
    for (const AudioVoice& voice : voices) mWanted.push_back(voice.id);
    std::sort(mWanted.begin(), mWanted.end());
    for (auto it = mSlots.begin(); it != mSlots.end();) {
      if (std::binary_search(mWanted.begin(), mWanted.end(), it->first)) {
        ++it;
        continue;
      }
      Release(it->second);
      it = mSlots.erase(it);
    }

    // The most important voices get sources first when there are not enough; equal ones in list order (the
    // voices lie in one array, so their addresses keep it).
    mOrder.clear();
    for (const AudioVoice& voice : voices) mOrder.push_back(&voice);
    std::sort(mOrder.begin(), mOrder.end(), [](const AudioVoice* a, const AudioVoice* b) {
      return a->priority != b->priority ? a->priority < b->priority : a < b;
    });
    for (const AudioVoice* voice : mOrder) {
      auto it = mSlots.find(voice->id);
      if (it == mSlots.end()) {
        if (!voice->clip || voice->clip->samples() == 0) continue;
        ALuint source = Acquire(voice->priority);
        if (!source) continue;  // silent this frame; tried again next frame
        Slot slot;
        slot.source = source;
        slot.priority = voice->priority;
        slot.buffer = BufferFor(voice->clip);
        if (!slot.buffer) {
          mFree.push_back(source);
          continue;
        }
        ++slot.buffer->users;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(slot.buffer->buffer));
        alSourcei(source, AL_LOOPING, voice->loop ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_SEC_OFFSET, static_cast<ALfloat>(voice->time));
        slot.seek = voice->seek;
        it = mSlots.emplace(voice->id, slot).first;
        Apply(it->second, *voice);
        continue;
      }
      Slot& slot = it->second;
      alSourcei(slot.source, AL_LOOPING, voice->loop ? AL_TRUE : AL_FALSE);
      if (slot.seek != voice->seek) {
        alSourcef(slot.source, AL_SEC_OFFSET, static_cast<ALfloat>(voice->time));
        slot.seek = voice->seek;
      }
      Apply(slot, *voice);
    }

    // Buffers nobody plays any more whose clip is gone or has new samples.
    std::erase_if(mBuffers, [](Buffer& b) {
      bool stale = b.clip.expired() || b.clip.lock()->revision() != b.revision;
      if (b.users == 0 && stale) {
        alDeleteBuffers(1, &b.buffer);
        return true;
      }
      return false;
    });
    return true;
  }

private:
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    const AudioClip* key = nullptr;
    uint32_t revision = 0;
    ALuint buffer = 0;
    int users = 0;
  };
  struct Slot {
    ALuint source = 0;
    Buffer* buffer = nullptr;
    int priority = 128;
    uint32_t seek = 0;
    bool started = false;
    bool paused = false;
  };

  bool Connected() {
    if (!alcIsExtensionPresent(mDevice, "ALC_EXT_disconnect")) return true;
    ALCint connected = 1;
    alcGetIntegerv(mDevice, ALC_CONNECTED, 1, &connected);
    return connected != 0;
  }

  // Sets the voice's level, pitch and place, and starts, pauses or resumes it.
  void Apply(Slot& slot, const AudioVoice& voice) {
    ALuint s = slot.source;
    alSourcef(s, AL_GAIN, std::max(0.0f, voice.heardVolume));
    alSourcef(s, AL_PITCH, std::max(voice.pitch, 0.01f));
    ALfloat p[3], v[3];
    if (voice.spatial) {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
      ToAl(voice.position, p);
      ToAl(voice.velocity, v);
    } else {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      p[0] = p[1] = p[2] = 0;
      v[0] = v[1] = v[2] = 0;
    }
    alSourcefv(s, AL_POSITION, p);
    alSourcefv(s, AL_VELOCITY, v);
    // A pitch of 0 holds the sound where it is, as the mixer's clock does.
    bool hold = voice.paused || voice.pitch <= 0;
    if (!slot.started) {
      slot.started = true;
      slot.paused = hold;
      if (!hold) alSourcePlay(s);
      else alSourcePause(s);
    } else if (hold != slot.paused) {
      slot.paused = hold;
      if (hold) alSourcePause(s);
      else alSourcePlay(s);
    }
  }

  ALuint Acquire(int priority) {
    if (!mFree.empty()) {
      ALuint s = mFree.back();
      mFree.pop_back();
      return s;
    }
    if (mCreated < kMaxSources) {
      alGetError();
      ALuint s = 0;
      alGenSources(1, &s);
      if (alGetError() == AL_NO_ERROR) {
        ++mCreated;
        return s;
      }
      mCreated = kMaxSources;  // the device has no more
    }
    // Take the source of the least important voice, if it matters less than this one.
    auto victim = mSlots.end();
    for (auto it = mSlots.begin(); it != mSlots.end(); ++it)
      if (it->second.priority > priority && (victim == mSlots.end() || it->second.priority > victim->second.priority))
        victim = it;
    if (victim == mSlots.end()) return 0;
    ALuint s = victim->second.source;
    Release(victim->second);
    mSlots.erase(victim);
    mFree.pop_back();  // Release put it there
    return s;
  }

  void Release(Slot& slot) {
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    if (slot.buffer) --slot.buffer->users;
    mFree.push_back(slot.source);
  }

  Buffer* BufferFor(const std::shared_ptr<AudioClip>& clip) {
    for (Buffer& b : mBuffers)
      if (b.key == clip.get() && !b.clip.expired() && b.revision == clip->revision()) return &b;
    Buffer b;
    b.clip = clip;
    b.key = clip.get();
    b.revision = clip->revision();
    alGetError();
    alGenBuffers(1, &b.buffer);
    const auto& pcm = clip->pcm();
    alBufferData(b.buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->frequency());
    if (ALenum err = alGetError(); err != AL_NO_ERROR) {
      Log::Error("Audio: the device refused clip \"" + clip->name() + "\" (OpenAL error " + std::to_string(err) + ")");
      alDeleteBuffers(1, &b.buffer);
      return nullptr;
    }
    mBuffers.push_back(b);
    return &mBuffers.back();
  }

  static constexpr int kMaxSources = 64;
  ALCdevice* mDevice;
  ALCcontext* mContext;
  std::unordered_map<uint64_t, Slot> mSlots;
  std::vector<uint64_t> mWanted;
  std::vector<const AudioVoice*> mOrder;
  std::vector<ALuint> mFree;
  int mCreated = 0;
  std::list<Buffer> mBuffers;  // slots point into it: addresses must stay put
};

}  // namespace

std::unique_ptr<AudioBackend> OpenOpenAlBackend(std::string& whyNot) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    whyNot = "no sound device could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    whyNot = "the sound device refused a context";
    return nullptr;
  }
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  Log::Info(std::string("Audio: playing on \"") + (name ? name : "?") + "\"");
  return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace engine
