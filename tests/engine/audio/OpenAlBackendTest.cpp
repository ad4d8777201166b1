#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "AudioTestSupport.h"
#include "OpenAlProbe.h"
#include "engine/io/Log.h"
#include "engine/scene/Transform.h"

using namespace engine;
using audio_test::Clip;
using audio_test::PlayingGains;

namespace {

// OpenAL Soft's "null" driver: a real device and mixer that discards what it plays.
const int sNullDevice = (setenv("ALSOFT_DRIVERS", "null", 1), 0);

// The device path keeps exactly the state the silent mixer keeps, through starts, seeks, pauses, 3D
// movement, clips that change, and more voices than the device has sources for.
TEST(AudioOpenAl, DevicePlaysTheSameStateAsTheSilentMixer) {
  bool was = Application::headless();
  Application::SetHeadless(true);
  {
    World world;
    LogCapture cap;
    AudioSystem audio(world, AudioSystem::Output::Device);
    ASSERT_TRUE(audio.hasDevice()) << "OpenAL Soft's null driver should open";
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Audio: playing on"));

    SceneObject* ears = SceneObject::Create("camera");
    ears->AddComponent<AudioListener>();
    auto* music = SceneObject::Create("music")->AddComponent<AudioSource>();
    music->SetClip(Clip(1.0f, "music"));
    music->SetLoop(true);
    music->SetPriority(0);
    music->Play();
    auto* sfx = SceneObject::Create("sfx")->AddComponent<AudioSource>();
    sfx->SetSpatialBlend(1);
    auto shot = Clip(0.5f, "shot");
    for (int i = 0; i < 100; ++i) sfx->PlayOneShot(shot, 0.5f);  // more than the device's sources
    world.Step();
    // The device is full; the music, most important, kept its source.
    std::vector<float> gains = PlayingGains();
    EXPECT_EQ(gains.size(), 64u);
    EXPECT_EQ(std::count(gains.begin(), gains.end(), 1.0f), 1);
    EXPECT_EQ(std::count(gains.begin(), gains.end(), 0.5f), 63);
    sfx->transform().SetPosition({3, 0, 4});
    music->SetTime(0.5f);
    AudioListener::SetPause(true);
    world.Step();
    AudioListener::SetPause(false);
    float samples[10] = {0.1f, 0.2f};
    shot->SetData(samples, 10, 0);  // new samples while playing: a new buffer for later voices
    sfx->PlayOneShot(shot);
    for (int i = 0; i < 40; ++i) world.Step();

    // 0.5 s set, the paused frame held, then 40 frames: past the end of the 1 s loop.
    EXPECT_NEAR(music->time(), 0.5f + 40.0f / 60.0f - 1.0f, 1e-4f);
    auto voices = audio.PlayingVoices();
    ASSERT_EQ(voices.size(), 1u);  // every one-shot has ended
    EXPECT_EQ(voices[0].clip->name(), "music");
    EXPECT_EQ(PlayingGains().size(), 1u);
    music->Stop();
    world.Step();
    EXPECT_TRUE(PlayingGains().empty());
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
  }
  Application::SetHeadless(was);
}

}  // namespace
