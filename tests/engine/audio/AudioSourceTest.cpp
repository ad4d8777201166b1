#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/io/Log.h"
#include "engine/scene/Transform.h"

using namespace engine;
using audio_test::Clip;

namespace {

class AudioSourceTest : public audio_test::AudioWorld {};

// The heard volume of a one-shot: source volume x scale x listener volume, unless the source ignores the
// listener. The first row is the game's effects call at effects setting 1 (listener 0.75): v = 0.5 sets
// the source to 0.75 x 0.5 and plays with scale 0.5, so it is heard at 0.1875 before the listener.
TEST_F(AudioSourceTest, OneShot_HeardVolumeFollowsSourceScaleAndListener) {
  struct Case {
    float sourceVolume, scale, listenerVolume;
    bool ignoreListener;
    float level, heard;
  } cases[] = {
      {0.375f, 0.5f, 0.75f, false, 0.1875f, 0.140625f},
      {0.75f, 1.0f, 0.75f, false, 0.75f, 0.5625f},
      {1.0f, 1.0f, 0.0f, false, 1.0f, 0.0f},
      {0.4f, 1.0f, 0.75f, true, 0.4f, 0.4f},  // music: ignores the effects volume
      {0.5f, 2.0f, 1.0f, false, 1.0f, 1.0f},  // scales above 1 are allowed
      {0.5f, -1.0f, 1.0f, false, 0.0f, 0.0f},
  };
  auto clip = Clip(1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceVolume << " x " << c.scale << " listener " << c.listenerVolume);
    AudioSource* src = Source();
    AudioListener::SetVolume(c.listenerVolume);
    src->SetIgnoreListenerVolume(c.ignoreListener);
    src->SetVolume(c.sourceVolume);
    src->PlayOneShot(clip, c.scale);
    auto voices = src->Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0].oneShot);
    EXPECT_NEAR(voices[0].level, c.level, 1e-6f);
    EXPECT_NEAR(voices[0].heardVolume, c.heard, 1e-6f);
    // The level follows the source: a later change of its volume changes what is heard.
    src->SetVolume(c.sourceVolume / 2);
    EXPECT_NEAR(src->Voices()[0].level, c.level / 2, 1e-6f);
    src->gameObject().SetActive(false);
  }
}

TEST_F(AudioSourceTest, OneShot_EndsAfterItsLengthAndLayersOverTheClip) {
  AudioSource* src = Source();
  src->SetClip(Clip(2.0f, "music"));
  src->SetLoop(true);
  src->Play();
  src->PlayOneShot(Clip(0.25f, "shot"));  // 15 frames at 1/60 s
  src->PlayOneShot(Clip(0.25f, "shot"));
  EXPECT_EQ(audio->PlayingVoices().size(), 3u);
  Frames(14);
  EXPECT_EQ(audio->PlayingVoices().size(), 3u);
  EXPECT_NEAR(audio->PlayingVoices()[1].time, 14.0 / 60.0, 1e-6);
  Frames(2);
  auto voices = audio->PlayingVoices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].clip->name(), "music");
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioSourceTest, Mixer_TimeAdvancesWithUnscaledFrameTime) {
  AudioSource* src = Source();
  src->SetClip(Clip(10.0f));
  src->Play();
  EXPECT_FLOAT_EQ(src->time(), 0);  // the frame it started in
  world->SetTimeScale(0);           // the game paused by time scale: sound goes on
  Frames(30);
  EXPECT_NEAR(src->time(), 0.5f, 1e-5f);
  world->SetTimeScale(1);
  src->SetPitch(2);
  Frames(30);
  EXPECT_NEAR(src->time(), 1.5f, 1e-5f);
  src->SetPitch(0);  // held
  Frames(5);
  EXPECT_NEAR(src->time(), 1.5f, 1e-5f);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioSourceTest, Mixer_ClipEndsOrLoops) {
  AudioSource* once = Source("once");
  AudioSource* looped = Source("looped");
  once->SetClip(Clip(0.5f));
  looped->SetClip(Clip(0.5f));
  looped->SetLoop(true);
  once->Play();
  looped->Play();
  Frames(29);
  EXPECT_TRUE(once->isPlaying());
  Frames(2);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_FLOAT_EQ(once->time(), 0);  // back at the start, as a stopped clip is
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_NEAR(looped->time(), 31.0f / 60.0f - 0.5f, 1e-4f);
}

TEST_F(AudioSourceTest, Listener_PauseHoldsEverySound) {
  AudioSource* src = Source();
  src->SetClip(Clip(1.0f));
  src->Play();
  src->PlayOneShot(Clip(0.1f));
  Frames(3);
  AudioListener::SetPause(true);
  Frames(60);
  EXPECT_NEAR(src->time(), 3.0f / 60.0f, 1e-5f);
  EXPECT_EQ(audio->PlayingVoices().size(), 2u);
  EXPECT_TRUE(audio->PlayingVoices()[0].paused);
  AudioListener::SetPause(false);
  Frames(3);
  EXPECT_NEAR(src->time(), 6.0f / 60.0f, 1e-5f);
}

TEST_F(AudioSourceTest, Source_StopSetClipAndDisableSilenceIt) {
  AudioSource* src = Source();
  auto a = Clip(1.0f), b = Clip(1.0f);
  src->SetClip(a);
  src->Play();
  src->PlayOneShot(b);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(src->Voices().empty());

  src->Play();
  Frames(10);
  src->SetClip(a);  // the same clip changes nothing
  EXPECT_TRUE(src->isPlaying());
  src->SetClip(b);  // another clip stops the one playing
  EXPECT_FALSE(src->isPlaying());

  src->Play();
  src->SetEnabled(false);
  EXPECT_FALSE(src->isPlaying());
  LogCapture cap;
  src->Play();
  src->PlayOneShot(a);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(cap.Contains("disabled"));
  src->SetEnabled(true);
  EXPECT_FALSE(src->isPlaying());  // does not resume by itself
}

TEST_F(AudioSourceTest, Source_RefusesNullClipsAndBadValuesWithALogLine) {
  AudioSource* src = Source();
  LogCapture cap;
  src->Play();
  src->PlayOneShot(nullptr);
  src->SetPitch(-1);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 3u);
  EXPECT_FLOAT_EQ(src->pitch(), 0);
  src->SetVolume(7);
  EXPECT_FLOAT_EQ(src->volume(), 1);
  src->SetVolume(NAN);
  EXPECT_FLOAT_EQ(src->volume(), 0);
  src->SetClip(Clip(1.0f));
  src->SetTime(5);
  EXPECT_FLOAT_EQ(src->time(), 1);
  src->SetTime(-2);
  EXPECT_FLOAT_EQ(src->time(), 0);
}

// Fall-off of minDistance / distance between the two distances, mixed with flat 2D by the spatial blend.
TEST_F(AudioSourceTest, Spatial_DistanceFactorFollowsBlendAndDistances) {
  SceneObject* ears = SceneObject::Create("camera");
  ears->AddComponent<AudioListener>();
  ears->transform().SetPosition({0, 0, 0});
  struct Case {
    float blend, distance, factor;
  } cases[] = {
      {1.0f, 10.0f, 0.1f},  {1.0f, 0.5f, 1.0f},   {1.0f, 1000.0f, 1.0f / 500.0f},
      {0.5f, 10.0f, 0.55f}, {0.0f, 100.0f, 1.0f},
  };
  auto clip = Clip(1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << " at " << c.distance);
    AudioSource* src = Source();
    src->transform().SetPosition({0, 0, c.distance});
    src->SetSpatialBlend(c.blend);
    src->SetMinDistance(1);
    src->SetMaxDistance(500);
    src->SetVolume(0.8f);
    src->SetClip(clip);
    src->Play();
    auto v = src->Voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].level, 0.8f, 1e-6f);  // distance is not part of the level
    EXPECT_NEAR(v[0].heardVolume, 0.8f * c.factor, 1e-6f);
    EXPECT_EQ(v[0].spatial, c.blend >= 0.5f);
    src->gameObject().SetActive(false);
  }
}

TEST_F(AudioSourceTest, Spatial_VelocityForDopplerFromMovement) {
  AudioSource* src = Source();
  src->SetSpatialBlend(1);
  src->SetDopplerLevel(0.5f);
  src->SetClip(Clip(1.0f));
  src->Play();
  Frames(1);
  src->transform().SetPosition({0, 0, 1});  // 1 unit in 1/60 s
  Frames(1);
  EXPECT_NEAR(src->Voices()[0].velocity.z, 30.0f, 1e-3f);  // 60 units/s x doppler 0.5
}

TEST_F(AudioSourceTest, Template_CopyKeepsSettingsNotPlayback) {
  SceneObject* original = SceneObject::Create("sfx");
  auto* src = original->AddComponent<AudioSource>();
  src->SetClip(Clip(1.0f));
  src->SetVolume(0.3f);
  src->SetPriority(0);
  src->SetIgnoreListenerVolume(true);
  src->Play();
  SceneObject* copy = Instantiate(*original);
  auto* c = copy->GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->clip(), src->clip());
  EXPECT_FLOAT_EQ(c->volume(), 0.3f);
  EXPECT_EQ(c->priority(), 0);
  EXPECT_TRUE(c->ignoreListenerVolume());
  EXPECT_FALSE(c->isPlaying());
}

// Play on awake: a template's copy starts its clip when it is enabled, and again each time it is enabled
// anew; a source without the flag, or one with no clip, stays quiet.
TEST_F(AudioSourceTest, PlayOnAwake_StartsWhenEnabled) {
  SceneObject* original = SceneObject::Create("hum");
  original->SetActive(false);
  auto* src = original->AddComponent<AudioSource>();
  src->SetClip(Clip(1.0f));
  src->SetLoop(true);
  src->SetPlayOnAwake(true);
  EXPECT_FALSE(src->isPlaying()) << "an inactive template stays silent";

  SceneObject* copy = Instantiate(*original);
  auto* c = copy->GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->playOnAwake());
  copy->SetActive(true);
  EXPECT_TRUE(c->isPlaying());
  c->SetEnabled(false);
  c->SetEnabled(true);
  EXPECT_TRUE(c->isPlaying()) << "enabled anew, it starts again";

  auto* plain = Source("plain");
  plain->SetClip(Clip(1.0f));
  plain->SetEnabled(false);
  plain->SetEnabled(true);
  EXPECT_FALSE(plain->isPlaying());
  LogCapture cap;
  auto* empty = Source("empty");
  empty->SetPlayOnAwake(true);
  empty->SetEnabled(false);
  empty->SetEnabled(true);
  EXPECT_FALSE(empty->isPlaying());
  EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u) << "no clip is not a fault";
}

}  // namespace
