// [Core][Music] The music director in a small headless scene (MusicFixture.h), and along the real field of
// "Basic". Levels are read from the director (0..1 of each source) and from the voices the mixer would hand
// a sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MusicFixture.h"
#include "core/MusicGenerator.h"
#include "core/Player.h"
#include "core/SunPivot.h"
#include "core/GameSounds.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/widgets/UITools.h"
#include "world/GameEventAssetLibrary.h"

using engine::AudioClip;
using engine::LogCapture;
using engine::LogLevel;

namespace {

using music_test::Clip;
using music_test::kFrame;
using music_test::MusicTest;

// ---------------------------------------------------------------------------------------------------------
// Fades

// Overlapping fades on one source: the one started last sets the level while it runs; when it ends, the
// earlier one's own course shows. One frame of tolerance: the first step of a fade is taken at once.
TEST_F(MusicTest, Fades_LaunchScreenAndRunStartRamps) {
  struct Case {
    const char* what;
    bool worldMusic;
    bool launch;
    float at;
    float level;
  };
  const Case cases[] = {
      {"launch: held silent by the half-second fade", false, true, 0.4f, 0.0f},
      {"launch: 0.02 at 0.5 s", false, true, 0.5f, 0.02f},
      {"launch: 0.1 at 2.5 s", false, true, 2.5f, 0.1f},
      {"launch: 0.2 at 5 s", false, true, 5.0f, 0.2f},
      {"launch: stays at 0.2", false, true, 8.0f, 0.2f},
      {"intro: silent for the first second", false, false, 0.9f, 0.0f},
      // The 1 s fade's last step lands a frame late: sixty frame times of 1/60 s sum to a hair under 1 s.
      {"intro: 0.04 at 1 s", false, false, 1.0f + kFrame, 0.04f + 0.04f * kFrame},
      {"intro: 0.2 at 5 s", false, false, 5.0f, 0.2f},
      {"world music: halfway at 1 s", true, false, 1.0f, 0.5f},
      {"world music: full at 2 s", true, false, 2.0f, 1.0f},
  };
  auto* library = engine::SceneObject::Create("Library")->AddComponent<GameEventAssetLibrary>();
  library->mMusicClips = {{"Tune", Clip("world tune", 5)}};
  game->mAssetLibrary = library;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    music->StopAll();
    game->worldDef->overrideMusic = c.worldMusic;
    game->worldDef->overrideMusicId = "Tune";
    if (c.launch) {
      music->SetGameState(GS_LaunchScreen);
      EXPECT_EQ(MainClip(), music->menuLoopSound.get());
    } else {
      music->StartRound();
      EXPECT_EQ(MainClip(), c.worldMusic ? library->mMusicClips[0].audioClip.get() : music->IntroTrack.get());
    }
    EXPECT_TRUE(music->source->loop());
    EXPECT_TRUE(music->source->isPlaying());
    Run(c.at);
    const float perFrame = (c.worldMusic ? 0.5f : 0.04f) * kFrame;
    EXPECT_NEAR(Main(), c.level, perFrame * 1.5f + 1e-6f);
    // What the device would be handed: the director's master factor and the player's setting on top.
    EXPECT_NEAR(music->source->volume(), 0.4f * Main(), 1e-6f);
  }
}

TEST_F(MusicTest, Fades_UnknownWorldMusicIsNoClipAndALogLine) {
  game->mAssetLibrary = engine::SceneObject::Create("Library")->AddComponent<GameEventAssetLibrary>();
  game->worldDef->overrideMusic = true;
  game->worldDef->overrideMusicId = "NoSuchTune";
  LogCapture cap;
  music->StartRound();
  EXPECT_EQ(MainClip(), nullptr);
  EXPECT_FALSE(music->source->isPlaying());
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "NoSuchTune"));
}

// A fade of the launch screen still running when a run starts no longer takes over the run's music once
// the run's own fade has ended.
TEST_F(MusicTest, Fades_WorldMusicEnteredSoonAfterTheLaunchScreenStaysFull) {
  auto* library = engine::SceneObject::Create("Library")->AddComponent<GameEventAssetLibrary>();
  library->mMusicClips = {{"Tune", Clip("world tune", 5)}};
  game->mAssetLibrary = library;
  game->worldDef->overrideMusic = true;
  game->worldDef->overrideMusicId = "Tune";
  music->SetGameState(GS_LaunchScreen);
  Run(1);
  music->StartRound();
  Run(6);
  EXPECT_FLOAT_EQ(Main(), 1);
}

// ---------------------------------------------------------------------------------------------------------
// Game states

TEST_F(MusicTest, States_WhatEachStateDoesToTheTwoSources) {
  struct Case {
    CurrentGameState state;
    float main, stinger;  // levels 1 s later
    bool menuLoop;
  };
  const Case cases[] = {
      {GS_Playing, 1, 1, false},       {GS_GameOver, 1, 1, false},         {GS_EditMode, 0, 0, false},
      {GS_Unititialized, 0, 0, false}, {GS_LaunchScreen, 0.04f, 0, true},
  };
  auto tune = Clip("running tune", 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    music->StopAll();
    music->PlayerDied();  // something playing at full level
    music->source->SetClip(tune);
    music->source->Play();
    music->MusicVolumeTarget2 = 1;
    music->UpdateSourceVolumes();
    music->SetGameState(c.state);
    Run(1);
    EXPECT_NEAR(Main(), c.main, 1e-3f);
    EXPECT_NEAR(Stinger(), c.stinger, 1e-6f);
    EXPECT_EQ(MainClip(), c.menuLoop ? music->menuLoopSound.get() : tune.get());
  }
}

TEST_F(MusicTest, States_GameOverMusicWhenTheCraftDies) {
  StartRun();
  Settle();  // the intro's ramp would go on writing its level
  music->PlayerDied();
  EXPECT_EQ(MainClip(), game->mAudio_GameOver.get());
  EXPECT_TRUE(music->source->loop());
  EXPECT_FLOAT_EQ(Main(), 1);
  game->mCurrentState = GS_GameOver;
  music->SetGameState(GS_GameOver);
  Settle();
  EXPECT_EQ(MainClip(), game->mAudio_GameOver.get()) << "the state change changes nothing";
  EXPECT_FLOAT_EQ(Main(), 1);
}

// A region's fade-out or a jump's duck running at the moment of death no longer holds the game-over music
// down (the duck's way back up waits for the playing state, so it never came).
TEST_F(MusicTest, States_GameOverMusicAtFullLevelWhateverFadeWasRunning) {
  for (bool regionEnd : {true, false}) {
    SCOPED_TRACE(regionEnd ? "region end" : "jump");
    music->StopAll();
    game->mCurrentState = GS_Playing;
    StartRun();
    Settle();
    FullLevel();
    craft->transform().SetPosition({0, 40, 0});
    if (regionEnd) music->EndStage(0);
    else music->PlayerJumped();
    Run(0.2f);
    music->PlayerDied();
    game->mCurrentState = GS_GameOver;
    music->SetGameState(GS_GameOver);
    Run(3);
    EXPECT_FLOAT_EQ(Main(), 1);
    EXPECT_EQ(MainClip(), game->mAudio_GameOver.get());
  }
}

TEST_F(MusicTest, States_StopAllStopsBothSourcesAndEveryFade) {
  StartRun();
  music->EndStage(0);
  Run(0.6f);
  ASSERT_TRUE(music->source2->isPlaying());
  const float before = Main();
  music->StopAll();
  EXPECT_FALSE(music->source->isPlaying());
  EXPECT_FALSE(music->source2->isPlaying());
  Run(2);
  EXPECT_FLOAT_EQ(Main(), before) << "no fade runs on";
  EXPECT_FALSE(music->IsRoutineRunning("NextStageLogic"));
}

// ---------------------------------------------------------------------------------------------------------
// Regions

TEST_F(MusicTest, Regions_StingerAtARegionEndButNotBeforeTheFirst) {
  StartRun();
  Settle();
  music->EndStage(-1);
  Run(1);
  EXPECT_FALSE(music->source2->isPlaying()) << "the run's first stage has no stinger";

  FullLevel();
  music->EndStage(0);
  Run(0.45f);
  EXPECT_FALSE(music->source2->isPlaying());
  Run(0.1f);
  EXPECT_TRUE(music->source2->isPlaying());
  EXPECT_EQ(music->source2->clip(), music->PostStageTrack);
  EXPECT_FALSE(music->source2->loop());
  EXPECT_FLOAT_EQ(Stinger(), 1);
  EXPECT_NEAR(Main(), 0.45f, 0.03f) << "the stage track fades out over 1 s meanwhile";
  Run(0.5f);
  EXPECT_FLOAT_EQ(Main(), 0);
}

// The lead-in starts on the first frame at which the stage start is closer in time than the lead-in is
// long, and the stage-start message is asked for with that time.
TEST_F(MusicTest, Regions_LeadInTimedToEndAsTheStageBegins) {
  StartRun();
  music->PostStageTrack = nullptr;
  manager->currentStageGridProgress = -1;  // one chunk to go: the stage starts at x = 960
  cruise->speed = 100;
  Frames(1);
  CallJournal::Begin();
  music->EndStage(0);
  float xAtLeadIn = -1;
  for (int i = 0; i < 900 && xAtLeadIn < 0; ++i) {
    Frames(1);
    if (MainClip() == music->PreRoundTrack.get()) xAtLeadIn = craft->transform().position().x;
  }
  const std::vector<std::string> calls = CallJournal::End();
  ASSERT_GT(xAtLeadIn, 0) << "the lead-in never started";
  // u = (960 - x) / 100 fell below the lead-in's 2 s between the frame before and this one.
  EXPECT_LT((960 - xAtLeadIn) / 100, 2.0f + 1.0f / 60);
  EXPECT_GT((960 - xAtLeadIn) / 100, 2.0f - 2.0f / 60);
  EXPECT_FALSE(music->source->loop());
  EXPECT_FLOAT_EQ(Main(), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Player.BeginStageMessage"), 1);
  EXPECT_FALSE(music->IsRoutineRunning("NextStageLogic"));
}

TEST_F(MusicTest, Regions_WithoutALeadInTrackNeitherLeadInNorMessage) {
  StartRun();
  music->PostStageTrack = nullptr;
  music->PreRoundTrack = nullptr;
  cruise->speed = 100;
  craft->transform().SetPosition({800, 5, 0});
  manager->currentStageGridProgress = -1;
  const AudioClip* intro = MainClip();
  CallJournal::Begin();
  music->EndStage(0);
  Run(1.5f);
  const std::vector<std::string> calls = CallJournal::End();
  EXPECT_EQ(MainClip(), intro);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Player.BeginStageMessage"), 0);
  EXPECT_FALSE(music->IsRoutineRunning("NextStageLogic"));
}

TEST_F(MusicTest, Regions_TwoRegionsEndingTogetherEachStartTheLeadIn) {
  StartRun();
  manager->currentStageGridProgress = -1;
  cruise->speed = 100;
  craft->transform().SetPosition({800, 5, 0});  // 1.6 s from the stage start: inside the lead-in at once
  CallJournal::Begin();
  music->EndStage(0);
  Frames(2);
  music->EndStage(1);
  Run(1.5f);
  const std::vector<std::string> calls = CallJournal::End();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Player.BeginStageMessage"), 2);
}

// Inside a new stage its track takes over (cyclically), and restarts at progress 0 if the music stopped.
TEST_F(MusicTest, Regions_StageTrackStartsInsideTheNewStage) {
  StartRun();
  music->PreRoundTrack = nullptr;  // the craft stands still: no lead-in to time
  music->EndStage(-1);  // takes the spawn manager
  Settle();
  craft->transform().SetPosition({1000, 5, 0});  // more than two subdivisions past the start: checked each frame
  struct Case {
    int32_t progress, stage;
    const char* track;  // the main clip afterwards
  };
  const Case cases[] = {
      {-2, 1, "intro"},    // not inside the stage yet
      {0, 1, "stage 1"},   // inside: stage 1's track
      {3, 1, "stage 1"},   // the same stage: no restart
      {0, 5, "stage 1"},   // stage 5 of 4 tracks: track 1 again, from its start
      {2, 6, "stage 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.progress) + " " + std::to_string(c.stage));
    manager->currentStageGridProgress = c.progress;
    manager->currentStage = c.stage;
    Frames(1);
    EXPECT_EQ(MainClip()->name(), c.track);
    if (c.progress >= 0) {
      EXPECT_EQ(music->CurrentStage, c.stage);
      EXPECT_FLOAT_EQ(Main(), 1);
      EXPECT_TRUE(music->source->loop());
    }
  }
  // At progress 0 a fallen-silent main source starts the stage's track again.
  manager->currentStageGridProgress = 0;
  music->source->Stop();
  Frames(1);
  EXPECT_TRUE(music->source->isPlaying());
  // An entry without a track keeps what plays.
  music->allStageMelodyInfo[3].mMusicTrack = nullptr;
  manager->currentStage = 3;
  Frames(1);
  EXPECT_EQ(MainClip()->name(), "stage 2");
  EXPECT_EQ(music->CurrentStage, 3);
}

TEST_F(MusicTest, Regions_AWorldWithItsOwnMusicKeepsIt) {
  auto* library = engine::SceneObject::Create("Library")->AddComponent<GameEventAssetLibrary>();
  library->mMusicClips = {{"Tune", Clip("world tune", 5)}};
  game->mAssetLibrary = library;
  game->worldDef->overrideMusic = true;
  game->worldDef->overrideMusicId = "Tune";
  StartRun();
  manager->currentStageGridProgress = -1;
  cruise->speed = 100;
  craft->transform().SetPosition({800, 5, 0});
  CallJournal::Begin();
  music->EndStage(0);
  Run(2);
  manager->currentStageGridProgress = 0;
  manager->currentStage = 1;
  Run(0.5f);
  const std::vector<std::string> calls = CallJournal::End();
  EXPECT_FALSE(music->source2->isPlaying()) << "no stinger";
  EXPECT_EQ(MainClip()->name(), "world tune") << "no lead-in, no stage track";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Player.BeginStageMessage"), 0);
  // It still ducks on a jump and gives way to the sundown.
  craft->transform().SetPosition({800, 40, 0});
  music->PlayerJumped();
  Run(0.5f);
  EXPECT_NEAR(Main(), 0.3f, 1e-3f);
  music->NotifySunAngle(80);
  Run(1.1f);
  EXPECT_EQ(MainClip(), music->mSundownMusic.get());
}

TEST_F(MusicTest, Regions_DebugDisplayShowsTheBeatEveryFrame) {
  music->DebugDisplay = true;
  StartRun();
  music->EndStage(-1);
  Run(1.1f);
  craft->transform().SetPosition({1000, 5, 0});
  LogCapture quiet;
  CallJournal::Begin();
  Frames(10);
  const std::vector<std::string> calls = CallJournal::End();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Player.SetPlayerMessage"), 10);
  EXPECT_EQ(music->BeatCount, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Jumps and the sundown

TEST_F(MusicTest, Jumps_DuckWhileTheCraftIsHigh) {
  StartRun();
  Settle();
  FullLevel();
  craft->transform().SetPosition({0, 40, 0});
  music->PlayerJumped();
  Run(0.5f);
  EXPECT_NEAR(Main(), 0.3f, 1e-3f);
  Run(2);
  EXPECT_NEAR(Main(), 0.3f, 1e-3f) << "held while the craft is above 10";
  craft->transform().SetPosition({0, 10, 0});
  Run(0.25f);
  EXPECT_NEAR(Main(), 0.65f, 0.03f);
  Run(0.5f);
  EXPECT_FLOAT_EQ(Main(), 1);
}

TEST_F(MusicTest, Jumps_NoEarlierThanHalfASecondAfterTheJump) {
  StartRun();
  Settle();
  FullLevel();
  music->PlayerJumped();  // already low: back up as soon as the half second is over
  Run(0.45f);
  EXPECT_LT(Main(), 0.4f);
  Run(0.1f);
  EXPECT_LT(Main(), 0.45f) << "on its way up again, from 0.3";
  Run(0.55f);
  EXPECT_FLOAT_EQ(Main(), 1);
}

// The stage routine stops the jump routine: the level stays where the jump left it.
TEST_F(MusicTest, Jumps_ARegionEndingAtTheJumpLeavesTheLevelDucked) {
  StartRun();
  Settle();
  FullLevel();
  music->PostStageTrack = nullptr;
  music->PreRoundTrack = nullptr;
  craft->transform().SetPosition({0, 40, 0});
  music->PlayerJumped();
  music->EndStage(0);
  Run(0.6f);
  craft->transform().SetPosition({0, 5, 0});
  Run(2);
  EXPECT_NEAR(Main(), 0.3f, 1e-3f);
  EXPECT_FALSE(music->IsRoutineRunning("HandleJumpMusic"));
}

TEST_F(MusicTest, Sundown_TakesOverOnceBeyondItsAngle) {
  StartRun();
  Settle();
  FullLevel();
  music->MusicVolumeTarget2 = 1;
  music->NotifySunAngle(75);  // not beyond
  EXPECT_FALSE(music->bSundownMusic);
  music->NotifySunAngle(75.5f);
  EXPECT_TRUE(music->bSundownMusic);
  Run(0.5f);
  EXPECT_NEAR(Main(), 0.5f, 0.03f);
  EXPECT_NEAR(Stinger(), 0.5f, 0.03f);
  EXPECT_EQ(MainClip(), music->IntroTrack.get());
  Run(0.55f);
  EXPECT_EQ(MainClip(), music->mSundownMusic.get());
  EXPECT_TRUE(music->source->loop()) << "the loop setting stays as it was";
  EXPECT_FLOAT_EQ(Stinger(), 0);
  Run(1);
  EXPECT_FLOAT_EQ(Main(), 1);

  // From now on: no stinger, no lead-in, no stage track, no duck.
  music->NotifySunAngle(89);
  music->PlayerJumped();
  Run(0.5f);
  EXPECT_FLOAT_EQ(Main(), 1);
  music->EndStage(2);
  manager->currentStageGridProgress = 0;
  manager->currentStage = 3;
  craft->transform().SetPosition({1000, 5, 0});
  Run(2);
  EXPECT_FALSE(music->source2->isPlaying());
  EXPECT_EQ(MainClip(), music->mSundownMusic.get());
  EXPECT_EQ(music->CurrentStage, 3);
  EXPECT_FLOAT_EQ(Main(), 1) << "the stage check still sets the level";

  // The next run starts without it.
  music->StartRound();
  EXPECT_FALSE(music->bSundownMusic);
}

TEST_F(MusicTest, Sundown_DuringTheLeadInPlaysTheSundownTrackOnce) {
  StartRun();
  music->PostStageTrack = nullptr;
  manager->currentStageGridProgress = -1;
  cruise->speed = 100;
  craft->transform().SetPosition({800, 5, 0});
  music->EndStage(0);
  Run(0.6f);
  ASSERT_EQ(MainClip(), music->PreRoundTrack.get());
  cruise->speed = 0;
  music->NotifySunAngle(80);
  Run(1.1f);
  EXPECT_EQ(MainClip(), music->mSundownMusic.get());
  EXPECT_FALSE(music->source->loop());
  Run(4.5f);
  EXPECT_FALSE(music->source->isPlaying()) << "played once and stopped";
}

// ---------------------------------------------------------------------------------------------------------
// Volumes and one-shots

// A one-shot through the director is heard at the effects volume times v squared, before the listener
// (which is itself the effects volume); the music ignores the listener.
TEST_F(MusicTest, Volumes_OneShotHeardAtEffectsVolumeTimesVSquared) {
  struct Case {
    float setting, v, level;
  };
  const Case cases[] = {
      {1, 1, 0.75f}, {1, 0.5f, 0.75f * 0.25f}, {0.4f, 1, 0.3f}, {0.4f, 0.5f, 0.3f * 0.25f}, {1, 0, 0}, {0, 1, 0},
  };
  engine::SceneObject* cam = game->primaryCamera.Get();
  engine::AudioSource* camSource = cam->AddComponent<engine::AudioSource>();
  ASSERT_EQ(MusicGenerator::MainCameraSource(), camSource);
  auto shot = Clip("shot", 1);
  music->Init();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + " " + std::to_string(c.v));
    camSource->Stop();
    music->SetSfxVolume(c.setting);
    EXPECT_FLOAT_EQ(music->SFXVolume, 0.75f * c.setting);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.75f * c.setting);
    music->PlayOneShotFX(shot, camSource, c.v);
    EXPECT_FLOAT_EQ(camSource->volume(), 0.75f * c.setting * c.v);
    std::vector<engine::AudioVoice> voices = camSource->Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0].oneShot);
    EXPECT_NEAR(voices[0].level, c.level, 1e-6f);
    EXPECT_NEAR(voices[0].heardVolume, c.level * 0.75f * c.setting, 1e-6f);
  }
  // The music is not scaled by the listener.
  music->SetSfxVolume(0.2f);
  StartRun();
  Settle();
  std::vector<engine::AudioVoice> voices = music->source->Voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_NEAR(voices[0].heardVolume, 0.4f * 0.2f, 1e-6f);
  EXPECT_EQ(music->source->priority(), 0);
  EXPECT_EQ(music->source2->priority(), 0);
}

TEST_F(MusicTest, Volumes_PlayOneShotFXWithoutASourceSaysSo) {
  LogCapture cap;
  music->PlayOneShotFX(Clip("shot", 1), nullptr, 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "no audio source"));
}

TEST_F(MusicTest, Volumes_TheOptionsReachBothSourcesAndTheUI) {
  game->mOptions.mMusicVolume = 0.5f;
  game->mOptions.mSfXVolume = 0.8f;
  music->Init();
  EXPECT_FLOAT_EQ(music->UserMusicVolume, 0.5f);
  EXPECT_FLOAT_EQ(music->SFXVolume, 0.6f);
  EXPECT_FLOAT_EQ(engine::UITools::soundVolume(), 0.6f);
  music->MusicVolumeTarget2 = 0.5f;
  music->UpdateSourceVolumes();
  EXPECT_FLOAT_EQ(music->source->volume(), 0.4f * 0.5f);
  EXPECT_FLOAT_EQ(music->source2->volume(), 0.4f * 0.5f * 0.5f);
  music->SetMusicVolume(0.25f);
  EXPECT_FLOAT_EQ(music->source->volume(), 0.4f * 0.25f);
  EXPECT_FLOAT_EQ(music->source2->volume(), 0.4f * 0.25f * 0.5f);
  // Init happens once: the options read later do not overwrite the sliders' values.
  game->mOptions.mMusicVolume = 1;
  music->Init();
  EXPECT_FLOAT_EQ(music->UserMusicVolume, 0.25f);
  engine::UITools::SetSoundVolume(1);
}

// The game's own scene: the director's template names the game's tracks, each an audible loop of a few bars
// (or a cue of a few seconds), none clipped, and all of them together within the music's memory budget.
TEST(MusicScene, TheTemplateNamesTheGameTracks) {
  GameState::ResetProcessState();
  engine::World world;
  LogCapture cap;
  ASSERT_GE(world.LoadScene("Main"), 0);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  GameState* game = world.FindObjectOfType<GameState>();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->mMusicGeneratorPrefab);
  auto* music = game->mMusicGeneratorPrefab->GetComponent<MusicGenerator>();
  ASSERT_NE(music, nullptr);
  std::vector<std::shared_ptr<AudioClip>> clips = {music->IntroTrack, music->menuLoopSound, music->PostStageTrack,
                                                   music->PreRoundTrack, music->mSundownMusic, game->mAudio_GameOver};
  for (const StageMelodyInfo& s : music->allStageMelodyInfo) clips.push_back(s.mMusicTrack);
  EXPECT_EQ(music->allStageMelodyInfo.size(), 4u);
  size_t bytes = 0;
  for (const auto& clip : clips) {
    ASSERT_TRUE(clip);
    SCOPED_TRACE(clip->name());
    EXPECT_EQ(clip->name().rfind("Music/", 0), 0u) << "one of the game's tracks";
    EXPECT_GE(clip->length(), 1.0f);
    EXPECT_LE(clip->length(), 30.0f);
    bytes += clip->pcm().size() * sizeof(int16_t);
    std::vector<float> samples(static_cast<size_t>(clip->samples()));
    ASSERT_TRUE(clip->GetData(samples.data(), samples.size(), 0));
    double energy = 0;
    float peak = 0;
    for (float s : samples) energy += static_cast<double>(s) * s, peak = std::max(peak, std::abs(s));
    EXPECT_GT(std::sqrt(energy / static_cast<double>(samples.size())), 0.05) << "audible";
    EXPECT_LE(peak, 0.81f) << "not clipped";
  }
  EXPECT_LE(bytes, GameSounds::kMusicBudgetBytes);
  EXPECT_GE(music->ChunkSubdivisions, 1);
  engine::SceneObject* cam = game->primaryCamera.Get();
  ASSERT_NE(cam, nullptr);
  EXPECT_NE(cam->GetComponent<engine::AudioSource>(), nullptr) << "the effects play on the main camera";
  // The craft's and the sun's sounds come from the scene too: every ship hums, jumps, beeps on an empty
  // meter, grabs pickups audibly, chimes on a multiplier level-up, scrapes, crashes and spends a shield
  // audibly, and the sun is heard when it is pushed either way.
  for (const auto& ship : game->mPlayerPrefab) {
    SCOPED_TRACE(ship->name());
    Player* p = ship->GetComponent<Player>();
    EXPECT_TRUE(p->Sound_Jumped);
    EXPECT_TRUE(p->mMeterSound);
    EXPECT_TRUE(p->mPowerupGrabSound1 && p->mPowerupGrabSound2 && p->mPowerupGrabSound1 != p->mPowerupGrabSound2);
    EXPECT_TRUE(p->mTriLevelupSound);
    EXPECT_TRUE(p->Sound_ScrapeBuilding && p->Sound_Crashed && p->Sound_ScrapeBuilding != p->Sound_Crashed);
    EXPECT_TRUE(p->Sound_UseShield);
    engine::AudioSource* hum = p->engineAudioSource.Get();
    ASSERT_NE(hum, nullptr);
    EXPECT_TRUE(hum->clip() && hum->loop() && hum->playOnAwake());
  }
  ASSERT_TRUE(game->SunPivotPrefab);
  auto* sun = game->SunPivotPrefab->GetComponent<SunPivot>();
  ASSERT_NE(sun, nullptr);
  EXPECT_TRUE(sun->sunDropAudio && sun->sunRiseAudio && sun->sunDropAudio != sun->sunRiseAudio);
}

}  // namespace

#include "tests/world/FieldFixture.h"

namespace {

// Moves a craft whose own flight is off along +x at its region's speed through its controller, before the
// spawn manager looks at it.
class ControllerFlight : public engine::Component {
  ENGINE_COMPONENT(ControllerFlight)
  int UpdateOrder() const override { return -10; }
  void Update() override {
    Player* p = gameObject().GetComponent<Player>();
    if (p && p->character) p->character->Move({p->CurrentStageSpeed() * engine::Time::deltaTime(), 0, 0});
  }
};

// The real field: "Basic" flown straight, the director copied from the game's scene as the load sequence
// copies it.
class FieldMusicTest : public field_test::FieldTest {
protected:
  void SetUp() override {
    FieldTest::SetUp();
    mAudio = std::make_unique<engine::AudioSystem>(*mWorld, engine::AudioSystem::Output::Silent);
    engine::SceneObject* copy = engine::Instantiate(*game->mMusicGeneratorPrefab);
    copy->SetActive(true);
    music = copy->GetComponent<MusicGenerator>();
    game->mMusicGenerator = music;
    game->mOptions.mMusicVolume = 1;  // as the options load them on a first start
    game->mOptions.mSfXVolume = 1;
    music->Init();
    music->SetGameState(GS_LaunchScreen);
  }
  void TearDown() override {
    mAudio.reset();
    FieldTest::TearDown();
  }
  // Flies the craft on through its controller (high above the roofs), so the controller's velocity is the
  // craft's speed, as in a flown run.
  void StartFlying() {
    StartBasic(1234);
    craft()->gameObject().GetComponent<StraightFlight>()->SetEnabled(false);
    craft()->transform().SetPosition({craft()->transform().position().x, 300, 0});
    craft()->gameObject().AddComponent<ControllerFlight>();
  }
  float Main() const { return music->Level(1); }
  std::unique_ptr<engine::AudioSystem> mAudio;
  MusicGenerator* music = nullptr;
};

// "Basic" flown for 50 s: each region's lead-in starts its own length before the region begins, the region's
// track takes over as it begins and plays at full level (the first region too, though the run start's ramp
// is still running then), and the region's end plays the stinger.
TEST_F(FieldMusicTest, Basic_LeadInsLandOnTheRegionsAndEachRegionHasItsTrack) {
  StartFlying();
  const float leadIn = music->PreRoundTrack->length();
  struct Frame {
    float t;
    int32_t stage, progress;
    std::string clip;
    float level;
    bool stinger;
  };
  std::vector<Frame> frames;
  for (int f = 1; f <= 60 * 50; ++f) {
    FlyFrames(1);
    const auto& c = music->source->clip();
    frames.push_back({f * kFrame, manager()->CurrentStage(), manager()->GetStageGridProgress(), c ? c->name() : "",
                      Main(), music->source2->isPlaying() && music->source2->clip() == music->PostStageTrack});
  }
  int stingers = 0;
  for (size_t i = 1; i < frames.size(); ++i) stingers += frames[i].stinger && !frames[i - 1].stinger;
  EXPECT_EQ(stingers, 1) << "one region ended";
  for (int32_t stage : {0, 1}) {
    SCOPED_TRACE(stage);
    size_t begin = 0;
    while (begin < frames.size() && !(frames[begin].stage == stage && frames[begin].progress >= 0)) ++begin;
    ASSERT_LT(begin, frames.size()) << "the region never began";
    size_t lead = begin;
    while (lead > 0 && frames[lead - 1].clip == GameSounds::LeadIn) --lead;
    ASSERT_EQ(frames[lead].clip, GameSounds::LeadIn);
    EXPECT_NEAR(frames[begin].t - frames[lead].t + kFrame, leadIn, 2 * kFrame) << "the lead-in lands on the start";
    const Frame& inside = frames[begin + 30];
    EXPECT_EQ(inside.clip, GameSounds::Stage[stage]);
    EXPECT_FLOAT_EQ(inside.level, 1);
    EXPECT_TRUE(frames[begin + 30].stage == stage);
  }
  // The silent mixer tracks the track as a device would hear it: the music ignores the effects volume.
  bool heard = false;
  for (const engine::AudioVoice& v : mAudio->PlayingVoices())
    if (v.clip == music->source->clip()) heard = std::abs(v.heardVolume - 0.4f * Main()) < 1e-5f;
  EXPECT_TRUE(heard);
}

}  // namespace
