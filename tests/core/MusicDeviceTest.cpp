// [Core][Music] The music director on a real sound device (OpenAL Soft's "null" driver: a real device and
// mixer that discards what it plays), and its steady frame, which allocates nothing: the per-frame stage
// test, running fades and the hand-over of every voice to the device. A process of its own: OpenAL Soft
// picks its drivers once per process, and the allocation count replaces the global allocator.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "MusicFixture.h"
#include "tests/engine/audio/OpenAlProbe.h"

// GCC can't see that the replacement operator delete pairs with the malloc below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Only the game's own thread is counted: the device mixes on a thread of its own.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Before any device opens in this process.
const int sNullDevice = (setenv("ALSOFT_DRIVERS", "null", 1), 0);

using audio_test::PlayingGains;
using music_test::Clip;

class MusicDeviceTest : public music_test::MusicTest {
  engine::AudioSystem::Output AudioOutput() const override { return engine::AudioSystem::Output::Device; }
};

TEST_F(MusicDeviceTest, TheDeviceHearsTheMusicAtItsLevel) {
  ASSERT_TRUE(mAudio->hasDevice()) << "OpenAL Soft's null driver should open";
  music->SetGameState(GS_LaunchScreen);
  Frames(120);
  std::vector<float> gains = PlayingGains();
  ASSERT_EQ(gains.size(), 1u);
  // The device is handed the frame's levels before the fades take their end-of-frame step.
  EXPECT_NEAR(gains[0], 0.4f * music->Level(1), 0.4f * 0.04f / 60 * 1.5f) << "the music ignores the listener's volume";
  EXPECT_GT(gains[0], 0.0f);
  // A one-shot through the director: heard at the effects volume squared-in, times the listener's volume.
  auto* camSource = game->primaryCamera->AddComponent<engine::AudioSource>();
  music->SetSfxVolume(0.8f);
  music->PlayOneShotFX(Clip("shot", 1), camSource, 0.5f);
  Frames(1);
  gains = PlayingGains();
  ASSERT_EQ(gains.size(), 2u);
  const float shot = 0.6f * 0.5f * 0.5f * 0.6f;
  EXPECT_EQ(std::count_if(gains.begin(), gains.end(), [&](float g) { return std::abs(g - shot) < 1e-5f; }), 1);
}

TEST_F(MusicDeviceTest, ASteadyFrameAllocatesNothing) {
  ASSERT_TRUE(mAudio->hasDevice());
  music->PreRoundTrack = nullptr;
  cruise->speed = 300;
  music->SetGameState(GS_LaunchScreen);
  Frames(2);
  music->StartRound();
  game->mCurrentState = GS_Playing;
  music->SetGameState(GS_Playing);
  music->EndStage(-1);
  manager->currentStageGridProgress = 0;
  manager->currentStage = 1;
  // Far enough along that the stage test runs its check every frame, inside stage 1 with its track.
  Frames(120);
  ASSERT_EQ(music->source->clip()->name(), "stage 1");
  craft->transform().SetPosition({craft->transform().position().x, 40, 0});
  music->PlayerJumped();  // fades running while counted
  Frames(2);
  gAllocations = 0;
  tCounting = true;
  Frames(20);
  tCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_LT(music->Level(1), 0.99f) << "the duck was under way";
}

}  // namespace
