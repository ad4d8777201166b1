// The music director in a small headless scene: the controller, a craft that cruises along +x at a set
// speed through its controller, the spawn manager's region counters set by hand, a mixer, and silent clips
// of exact lengths standing in for the director's tracks.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "CraftFixture.h"
#include "core/MusicGenerator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

namespace music_test {

inline constexpr float kFrame = 1.0f / 60.0f;

// Moves its craft along +x through its controller, so the controller's velocity is the speed.
class Cruise : public engine::Component {
  ENGINE_COMPONENT(Cruise)
  float speed = 0;
  void Update() override {
    if (auto* c = gameObject().GetComponent<engine::CharacterController>())
      c->Move({speed * engine::Time::deltaTime(), 0, 0});
  }
};

inline std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds) {
  return engine::AudioClip::Create(name, static_cast<int>(seconds * 1000.0f + 0.5f), 1, 1000);
}

class MusicTest : public core_test::CraftTest {
  // The mixer behind the director: silent, unless a test process has a device for it.
  virtual engine::AudioSystem::Output AudioOutput() const { return engine::AudioSystem::Output::Silent; }

protected:
  void SetUp() override {
    CraftTest::SetUp();
    {
      engine::LogCapture quiet;
      mAudio = std::make_unique<engine::AudioSystem>(*mWorld, AudioOutput());
    }
    music->IntroTrack = Clip("intro", 4);
    music->PostStageTrack = Clip("stinger", 1.5f);
    music->PreRoundTrack = Clip("lead-in", 2);
    music->allStageMelodyInfo = {{Clip("stage 0", 3)}, {Clip("stage 1", 3)}, {Clip("stage 2", 3)}, {Clip("stage 3", 3)}};
    music->mSundownMusic = Clip("sundown", 4);
    music->mSunDownMusicSunAngle = 75;
    music->ChunkSubdivisions = 4;
    game->mAudio_GameOver = Clip("game over", 3);
    game->mOptions.mMusicVolume = 1;
    game->mOptions.mSfXVolume = 1;
    // The craft: at the start point's x, low over the field, not yet moving.
    craft = MakeCraft();
    craft->character = craft->gameObject().GetComponent<engine::CharacterController>();
    cruise = craft->gameObject().AddComponent<Cruise>();
    craft->transform().SetPosition({0, 5, 0});
    game->mPlayer = craft;
    manager->mPlayer = craft;
  }
  void TearDown() override {
    mAudio.reset();
    CraftTest::TearDown();
  }

  // Steps whole frames for about `seconds` of game time.
  void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
  float Main() const { return music->Level(1); }
  float Stinger() const { return music->Level(2); }
  const engine::AudioClip* MainClip() const { return music->source->clip().get(); }
  // A run under way as the controller starts one: the music's run start, then the playing state.
  void StartRun() {
    music->SetGameState(GS_LaunchScreen);
    Run(1);
    music->StartRound();
    game->mCurrentState = GS_Playing;
    music->SetGameState(GS_Playing);
  }
  // Lets every fade run out.
  void Settle() { Run(6); }
  void FullLevel() {
    music->MusicVolumeTarget1 = 1;
    music->UpdateSourceVolumes();
  }

  std::unique_ptr<engine::AudioSystem> mAudio;
  Player* craft = nullptr;
  Cruise* cruise = nullptr;
};

}  // namespace music_test
