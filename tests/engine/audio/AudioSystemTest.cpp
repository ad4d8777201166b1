/*
 * Checks which output the mixer ends up with, that a new mixer resets the static listener state,
 * and how it lists voices, picks the current listener and takes source settings from scene text.
 * The driver setting is made during static initialisation, so it is in place before a test body
 * creates a mixer. The output tests that change the process-wide headless flag save it and put it
 * back, while the later tests leave that to their fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "engine/io/Log.h"

using namespace engine;
using audio_test::Clip;

namespace {

// No driver at all, whatever this machine has: the device can never open in this process.
const int sNoDevice = (setenv("ALSOFT_DRIVERS", "no-such-driver", 1), 0);

TEST(AudioSystem_Output, HeadlessNeverTriesTheDevice) {
  bool was = Application::headless();
  Application::SetHeadless(true);
  {
    // The inner scope destroys the mixer before its world, and both before the headless flag is
    // restored.
    World world;
    LogCapture cap;
    AudioSystem audio(world);
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(cap.Lines().size(), 0u);
  }
  Application::SetHeadless(was);
}

// Without a device the mixer says so once and tracks the same state and time.
TEST(AudioSystem_Output, NoDeviceFallsBackToSilentWithALogLine) {
  bool was = Application::headless();
  Application::SetHeadless(true);
  {
    World world;
    LogCapture cap;
    // Asking for Output::Device outright overrides the headless flag, which is how the failed
    // opening is reached here.
    AudioSystem audio(world, AudioSystem::Output::Device);
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "running silent"));
    auto* src = SceneObject::Create("s")->AddComponent<AudioSource>();
    src->SetClip(Clip(1.0f));
    src->Play();
    for (int i = 0; i < 6; ++i) world.Step();
    EXPECT_NEAR(src->time(), 0.1f, 1e-5f);
  }
  Application::SetHeadless(was);
}

TEST(AudioSystem_Output, InstallingResetsTheListener) {
  World world;
  AudioListener::SetVolume(0.2f);
  AudioListener::SetPause(true);
  AudioSystem audio(world, AudioSystem::Output::Silent);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
  EXPECT_FALSE(AudioListener::pause());
}

class AudioSystemTest : public audio_test::AudioWorld {};

TEST_F(AudioSystemTest, Voices_ListedSourceBySourceWithFreshIdsOnRestart) {
  AudioSource* a = Source("a");
  AudioSource* b = Source("b");
  a->SetClip(Clip(1.0f, "a"));
  b->SetClip(Clip(1.0f, "b"));
  b->Play();
  a->Play();
  // b started first, yet a is listed first: the order follows the sources, not the start of their
  // voices.
  auto v = audio->PlayingVoices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].clip->name(), "a");  // a was enabled first
  uint64_t first = v[0].id;
  a->Play();
  EXPECT_NE(audio->PlayingVoices()[0].id, first);
}

TEST_F(AudioSystemTest, Listener_MostRecentlyEnabledIsCurrent) {
  auto* one = SceneObject::Create("one")->AddComponent<AudioListener>();
  auto* two = SceneObject::Create("two")->AddComponent<AudioListener>();
  EXPECT_EQ(AudioListener::current(), two);
  two->SetEnabled(false);
  EXPECT_EQ(AudioListener::current(), one);
  // Deactivating the object counts as disabling its listener, and with none left the current one
  // becomes null, not a stale pointer.
  one->gameObject().SetActive(false);
  EXPECT_EQ(AudioListener::current(), nullptr);
}

// Scene files name the clip by resource and bring bad values into range.
TEST_F(AudioSystemTest, SceneFile_ReadsASourcesSettings) {
  LogCapture cap;
  int id = world->LoadSceneFromText(R"({"objects": [{"name": "Music", "components": [
      {"type": "AudioSource", "volume": 3, "pitch": -2, "loop": true, "priority": 0,
       "ignoreListenerVolume": true, "spatialBlend": 0.25, "minDistance": 2, "maxDistance": 40}]}]})",
                                    "audio");
  // Stop here if loading failed, because the result of Find is dereferenced next.
  ASSERT_GT(id, 0);
  auto* src = world->Find("Music")->GetComponent<AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_FLOAT_EQ(src->volume(), 1);
  EXPECT_FLOAT_EQ(src->pitch(), 0);
  EXPECT_TRUE(src->loop());
  EXPECT_EQ(src->priority(), 0);
  EXPECT_TRUE(src->ignoreListenerVolume());
  EXPECT_FLOAT_EQ(src->spatialBlend(), 0.25f);
  EXPECT_FLOAT_EQ(src->minDistance(), 2);
  EXPECT_FLOAT_EQ(src->maxDistance(), 40);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

}  // namespace
