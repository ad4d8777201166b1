// The music director: one per program run, copied by the load sequence from the controller's template
// (GameState::mMusicGeneratorPrefab) and held in GameState::mMusicGenerator. It plays the music on two
// sources of its own (the main source carries one track at a time, the second the stinger at a region's
// end), follows the game states, the regions, the craft's jumps and death and the sun's angle, and fades
// between tracks. It also sets the effects volume, which every other sound of the game is scaled by, and
// plays the game's one-shot effects.
//
//   music->SetGameState(GS_LaunchScreen);                 // every state change of the controller
//   music->EndStage(stage - 1);                           // the craft entered a region
//   music->PlayOneShotFX(clip, MusicGenerator::MainCameraSource(), 1);
//
// Levels: the main source plays at DefaultMusicVolume x UserMusicVolume x MusicVolumeTarget1, the stinger
// source at DefaultMusicVolume x UserMusicVolume x MusicVolumeTarget2; both ignore the listener's volume,
// which is the effects volume. Fades step once a frame; several fades on one source may overlap, and the
// one started last sets the level each frame until it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CurrentGameState.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "world/WorldSpawnManager.h"


// The looping track of one stage.
class StageMelodyInfo {
public:
  static constexpr const char* kReflectName = "StageMelodyInfo";
  std::shared_ptr<engine::AudioClip> mMusicTrack;
  void Reflect(engine::FieldVisitor& v);
};

class MusicGenerator : public engine::Component {
  ENGINE_COMPONENT(MusicGenerator)
  MusicGenerator() = default;
  MusicGenerator(const MusicGenerator&) = default;

  // --- Scene ----------------------------------------------------------------------------------------------
  std::shared_ptr<engine::AudioClip> IntroTrack;
  std::shared_ptr<engine::AudioClip> menuLoopSound;
  std::shared_ptr<engine::AudioClip> PostStageTrack;
  std::shared_ptr<engine::AudioClip> PreRoundTrack;
  // Subdivisions of a chunk for the stage-music test; at least 1.
  int32_t ChunkSubdivisions = 4;
  bool DebugDisplay = false;
  float DefaultMusicVolume = 0.4f;
  std::vector<StageMelodyInfo> allStageMelodyInfo;
  std::shared_ptr<engine::AudioClip> mSundownMusic;
  // Sun angle (degrees) past which the sundown track takes over. The game's scene uses 75: the last sixth of
  // a day that runs from 0 to 90 degrees, so the change is heard as the light turns red, well before the end.
  float mSunDownMusicSunAngle = 75;

  // --- State ----------------------------------------------------------------------------------------------
  float UserMusicVolume = 1;
  // The effects volume in force: 0.75 x the player's setting.
  float SFXVolume = 1;
  int32_t CurrentStage = 0;
  int32_t BeatCount = 0;
  bool initialized = false;
  engine::Ref<engine::AudioSource> source;
  float MusicVolumeTarget1 = 1;
  engine::Ref<engine::AudioSource> source2;
  float MusicVolumeTarget2 = 1;
  // Taken from the controller by the first stage routine that runs while playing; empty once the world is
  // left, which stops the per-frame test until a stage routine takes the next one.
  engine::Ref<WorldSpawnManager> mSpawnManager;
  // The run's start position: the stage-music test measures from it for the whole run.
  engine::Vector3 mLastPlayerPos;
  bool bSundownMusic = false;

  // --- Operations -----------------------------------------------------------------------------------------
  // Once only: the two sources and the volumes of the options. The other operations run it when needed.
  void Init();
  void SetGameState(CurrentGameState state);
  void StartRound();
  // The stage `stage` has ended (-1 when the run's first stage is set up): the stinger and the lead-in of
  // the next one.
  void EndStage(int32_t stage);
  // The sun pivot's angle about its z axis, in degrees.
  void NotifySunAngle(float angle);
  void PlayerJumped();
  void PlayerDied();
  void PlayerStartedSpeedPowerup() {}
  void PlayerEndingSpeedPowerup() {}
  void SetMusicVolume(float v);
  void SetSfxVolume(float v);
  void StopAll();
  void Destroy();
  // Plays the clip once on `on` at the effects volume: the source's volume becomes SFXVolume x v and the
  // clip plays with volume scale v, so it is heard at SFXVolume x v x v.
  void PlayOneShotFX(const std::shared_ptr<engine::AudioClip>& clip, engine::AudioSource* on, float v);
  // The stage-music check, run by the per-frame test (the subdivision is not used).
  void PlayerPassedGridSubdivision(int32_t subdivision);

  // The main camera's audio source, through which most effects play; null without one.
  static engine::AudioSource* MainCameraSource();

  // Levels 0..1 of the main (1) and stinger (2) source.
  float Level(int sourceNumber) const { return sourceNumber == 2 ? MusicVolumeTarget2 : MusicVolumeTarget1; }
  void UpdateSourceVolumes();

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

private:
  void SetLevel(int sourceNumber, float level);
  void SetLevelNow(int sourceNumber, float level);
  // The fade of one source to `target` over `seconds`; several may run at once.
  void StartFade(int sourceNumber, float target, float seconds);
  void StopFades(int sourceNumber);
  static const char* FadeName(int sourceNumber) { return sourceNumber == 2 ? "FadeSource2" : "FadeSource1"; }
  engine::Routine Fade(int sourceNumber, float target, float seconds);
  engine::Routine NextStageLogic(int32_t nextStage);
  engine::Routine HandleJumpMusic();
  engine::Routine SundownTransition();
  // The main source plays `clip` from its start (nothing plays when the clip is missing).
  void PlayMain(const std::shared_ptr<engine::AudioClip>& clip, bool loop);
  void PlayMain(const std::shared_ptr<engine::AudioClip>& clip);
  bool WorldHasOwnMusic() const;
};
