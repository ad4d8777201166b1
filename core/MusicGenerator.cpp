/*
 * Turns game events into changes on two audio sources: the main one carries the current track, the
 * second the stinger between stages. Callers report states, stages, jumps, death and sun angle;
 * the handlers swap the clip at once or start routines that fade and swap over several frames.
 * Levels are kept apart from the user's volume and multiplied together whenever either changes. A
 * stage routine must first find the spawn manager before the per-frame test in Update does
 * anything, and that test then starts the stage tracks.
 */
#include "core/MusicGenerator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameState.h"
#include "core/Player.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/widgets/UITools.h"
#include "world/GameEventAssetLibrary.h"
#include "world/SpawnPatternUtils.h"

using engine::Log;

ENGINE_REGISTER_COMPONENT(MusicGenerator)

namespace {

// Without a controller this answers a state other than playing, so routines waiting for play keep
// waiting and playing-only steps are skipped.
CurrentGameState StateNow() {
  GameState* game = GameState::Instance();
  return game ? game->CurrentState() : GS_Unititialized;
}

Player* Craft() {
  GameState* game = GameState::Instance();
  return game ? game->mPlayer.Get() : nullptr;
}

}  // namespace

void StageMelodyInfo::Reflect(engine::FieldVisitor& v) { engine::Visit(v, "mMusicTrack", mMusicTrack); }

// Scene settings alone are visited; levels, sources and stage counters are run-time state and are
// built up by Init and the event handlers.
void MusicGenerator::Reflect(engine::FieldVisitor& v) {
  Component::Reflect(v);
  engine::Visit(v, "IntroTrack", IntroTrack);
  engine::Visit(v, "menuLoopSound", menuLoopSound);
  engine::Visit(v, "PostStageTrack", PostStageTrack);
  engine::Visit(v, "PreRoundTrack", PreRoundTrack);
  engine::Visit(v, "ChunkSubdivisions", ChunkSubdivisions);
  engine::Visit(v, "DebugDisplay", DebugDisplay);
  engine::Visit(v, "DefaultMusicVolume", DefaultMusicVolume);
  engine::Visit(v, "allStageMelodyInfo", allStageMelodyInfo);
  engine::Visit(v, "mSundownMusic", mSundownMusic);
  engine::Visit(v, "mSunDownMusicSunAngle", mSunDownMusicSunAngle);
  if (v.IsReading() && ChunkSubdivisions < 1) {
    // The stage-music test divides a chunk by it.
    Log::Warning("MusicGenerator: ChunkSubdivisions " + std::to_string(ChunkSubdivisions) + " is below 1; using 1");
    ChunkSubdivisions = 1;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Sources and levels

void MusicGenerator::Init() {
  // Several operations call Init first, so a second pass must do nothing: it would add two more
  // sources and lose hold of the playing ones.
  if (initialized) return;
  initialized = true;
  for (engine::Ref<engine::AudioSource>* s : {&source, &source2}) {
    engine::AudioSource* added = gameObject().AddComponent<engine::AudioSource>();
    added->SetPriority(0);
    // The listener's volume is the effects volume; the music has its own.
    added->SetIgnoreListenerVolume(true);
    *s = added;
  }
  GameState* game = GameState::Instance();
  if (game) UserMusicVolume = game->mOptions.mMusicVolume;
  UpdateSourceVolumes();
  SetSfxVolume(game ? game->mOptions.mSfXVolume : 1.0f);
}

// With the default 0.4, a user volume of 1 and a level of 0.2, the main source plays at 0.08. A
// source not yet made is skipped; its level is kept and applied when Init runs this again.
void MusicGenerator::UpdateSourceVolumes() {
  if (engine::AudioSource* s = source.Get()) s->SetVolume(DefaultMusicVolume * UserMusicVolume * MusicVolumeTarget1);
  if (engine::AudioSource* s = source2.Get()) s->SetVolume(DefaultMusicVolume * UserMusicVolume * MusicVolumeTarget2);
}

// Fades write through here, not through SetLevelNow, which would stop the very fade that is
// writing.
void MusicGenerator::SetLevel(int sourceNumber, float level) {
  (sourceNumber == 2 ? MusicVolumeTarget2 : MusicVolumeTarget1) = level;
  UpdateSourceVolumes();
}

// A level set outright ends the fades running on that source: otherwise a fade started earlier (the run
// start's ramp, a region's fade-out, a jump's duck) would go on writing and hold the new track down, or
// silence it, after the set.
void MusicGenerator::SetLevelNow(int sourceNumber, float level) {
  StopFades(sourceNumber);
  SetLevel(sourceNumber, level);
}

// A running fade is not disturbed: it writes the level alone, and the user's share is multiplied
// in at each update.
void MusicGenerator::SetMusicVolume(float v) {
  UserMusicVolume = engine::Mathf::Clamp01(v);
  UpdateSourceVolumes();
}

// Full setting gives 0.75 and half gives 0.375; input outside 0 to 1 is clamped first. Widget
// sounds are told separately from the listener.
void MusicGenerator::SetSfxVolume(float v) {
  SFXVolume = 0.75f * engine::Mathf::Clamp01(v);
  engine::AudioListener::SetVolume(SFXVolume);
  engine::UITools::SetSoundVolume(SFXVolume);
}

void MusicGenerator::PlayMain(const std::shared_ptr<engine::AudioClip>& clip, bool loop) {
  if (engine::AudioSource* s = source.Get()) s->SetLoop(loop);
  PlayMain(clip);
}

void MusicGenerator::PlayMain(const std::shared_ptr<engine::AudioClip>& clip) {
  engine::AudioSource* s = source.Get();
  if (!s) return;
  // A missing clip switches that music off rather than leaving the last track playing.
  s->SetClip(clip);
  if (clip) s->Play();
}

engine::AudioSource* MusicGenerator::MainCameraSource() {
  GameState* game = GameState::Instance();
  engine::SceneObject* cam = game ? game->primaryCamera.Get() : nullptr;
  return cam ? cam->GetComponent<engine::AudioSource>() : nullptr;
}

void MusicGenerator::PlayOneShotFX(const std::shared_ptr<engine::AudioClip>& clip, engine::AudioSource* on, float v) {
  if (!clip) return;
  if (!on) {
    Log::Warning("MusicGenerator.PlayOneShotFX: no audio source to play \"" + clip->name() +
                 "\" on (does the main camera have an AudioSource?)");
    return;
  }
  // This volume stays on the source after the effect ends, until something sets it again.
  on->SetVolume(SFXVolume * v);
  on->PlayOneShot(clip, v);
}

// ---------------------------------------------------------------------------------------------------------
// Fades

void MusicGenerator::StartFade(int sourceNumber, float target, float seconds) {
  // The fades of one source share a name, which is how StopFades reaches them.
  StartRoutine(FadeName(sourceNumber), Fade(sourceNumber, target, seconds));
}

void MusicGenerator::StopFades(int sourceNumber) { StopRoutine(FadeName(sourceNumber)); }

engine::Routine MusicGenerator::Fade(int sourceNumber, float target, float seconds) {
  const float from = Level(sourceNumber);
  // The loop below would not run for a zero or negative time, so the target is set here directly.
  if (!(seconds > 0)) {
    SetLevel(sourceNumber, target);
    co_return;
  }
  float left = seconds;
  while (left > 0) {
    left = std::max(0.0f, left - engine::Time::deltaTime());
    SetLevel(sourceNumber, from + (target - from) * (seconds - left) / seconds);
    co_await engine::WaitForEndOfFrame{};
  }
}

// ---------------------------------------------------------------------------------------------------------
// Game states and the run

void MusicGenerator::SetGameState(CurrentGameState state) {
  Init();
  // The music of these two states comes from StartRound and PlayerDied.
  if (state == GS_Playing || state == GS_GameOver) return;
  if (state == GS_LaunchScreen) {
    // Silenced before the clip starts, so the ramp begins at 0. When the half-second fade below
    // ends, the ramp has reached 0.2 x 0.5 / 5 = 0.02 and rises from there.
    MusicVolumeTarget1 = 0;
    UpdateSourceVolumes();
    PlayMain(menuLoopSound, true);
    StartFade(1, 0.2f, 5);
  }
  // Started last, these hold both sources at 0 for their half second; the launch loop's ramp then shows.
  StartFade(2, 0, 0.5f);
  // In the other states this takes the current track down; the source goes on playing, unheard.
  StartFade(1, 0, 0.5f);
}

bool MusicGenerator::WorldHasOwnMusic() const {
  GameState* game = GameState::Instance();
  return game && game->worldDef && game->worldDef->overrideMusic;
}

void MusicGenerator::StartRound() {
  Init();
  // Left set from an earlier run, this would keep stage tracks, stingers and jump ducking out of
  // the new one.
  bSundownMusic = false;
  // A fade of the menus still running would take over the run's music once the run's own fades end (a world
  // track entered within seconds of the launch screen would sink to the menu's level).
  StopFades(1);
  StopFades(2);
  GameState* game = GameState::Instance();
  engine::Transform* start = game ? game->mPlayerStartPoint.Get() : nullptr;
  mLastPlayerPos = start ? start->position() : engine::Vector3{};
  MusicVolumeTarget1 = 0;
  UpdateSourceVolumes();
  if (WorldHasOwnMusic()) {
    const std::string id = game->worldDef->overrideMusicId.value_or("");
    GameEventAssetLibrary* library = game->mAssetLibrary.Get();
    std::shared_ptr<engine::AudioClip> clip = library ? library->FindMusicClip(id) : nullptr;
    if (!clip) Log::Warning("The world's music \"" + id + "\" is not in the asset library; the run has no music");
    PlayMain(clip, true);
    // The stage-music check returns early for such a world, so this fade is what brings its track
    // to full level.
    StartFade(1, 1, 2);
  } else {
    PlayMain(IntroTrack, true);
    StartFade(1, 0.2f, 5);
    // Started after the ramp, this keeps the intro silent for its first second; the ramp then
    // takes over at 0.2 x 1 / 5 = 0.04.
    StartFade(1, 0, 1);
  }
}

void MusicGenerator::PlayerDied() {
  Init();
  // A jump's way back up would wait for the playing state, which does not come again.
  StopRoutine("HandleJumpMusic");
  GameState* game = GameState::Instance();
  PlayMain(game ? game->mAudio_GameOver : nullptr, true);
  SetLevelNow(1, 1);
}

void MusicGenerator::StopAll() {
  for (engine::AudioSource* s : {source.Get(), source2.Get()})
    if (s && s->isPlaying()) s->Stop();
  // A fade or stage routine left running could start a clip again after the sources were stopped.
  StopAllRoutines();
}

// Init added both sources to this object, so they go with it.
void MusicGenerator::Destroy() {
  StopAll();
  engine::Destroy(&gameObject());
}

// ---------------------------------------------------------------------------------------------------------
// Regions

void MusicGenerator::EndStage(int32_t stage) {
  // The first stage of a run reports -1, which makes the next stage 0: a stage without a stinger
  // before it.
  if (stage == -1) Init();
  BeatCount = 0;
  StartRoutine("NextStageLogic", NextStageLogic(stage + 1));
}

// Waits for play, fades the old track under the stinger, then watches the distance to the next
// stage and starts the lead-in when the time left is shorter than that track. Objects are looked
// up again after waits, since they may be destroyed meanwhile.
engine::Routine MusicGenerator::NextStageLogic(int32_t nextStage) {
  GameState* game = GameState::Instance();
  if (!game) co_return;
  engine::Ref<GameState> gameRef(game);
  const std::shared_ptr<WorldDefinition> world = game->worldDef;
  while (StateNow() != GS_Playing) co_await engine::WaitForEndOfFrame{};
  game = gameRef.Get();
  if (!game) co_return;
  // From here on Update has a manager and runs the stage-music test.
  if (!mSpawnManager) mSpawnManager = game->spawnManager();
  // A pending return from a jump would raise the main source again during the fade-out below.
  StopRoutine("HandleJumpMusic");
  // A world with its own music keeps it: no stinger, lead-in or region message.
  if (world && world->overrideMusic) co_return;

  if (PostStageTrack && nextStage >= 1 && !bSundownMusic) {
    StartFade(1, 0, 1);
    // The stinger enters halfway through the one-second fade; the half second after it lets that
    // fade finish.
    co_await engine::WaitForSeconds{0.5f};
    SetLevelNow(2, 1);
    if (engine::AudioSource* s = source2.Get()) {
      s->SetLoop(false);
      s->SetClip(PostStageTrack);
      s->Play();
    }
  }
  co_await engine::WaitForSeconds{0.5f};

  game = gameRef.Get();
  engine::Ref<Player> craft = game ? game->mPlayer.Get() : nullptr;
  if (!craft) co_return;
  engine::Ref<engine::CharacterController> controller = craft->character;
  const float C = WorldSpawnManager::GridSize();
  // The lead-in's length decides when to act, so without the track there is neither lead-in nor
  // stage message from here.
  if (!PreRoundTrack) co_return;
  const float D = PreRoundTrack->length();

  while (StateNow() == GS_Playing && controller && craft && mSpawnManager) {
    const float v = controller->velocity().x;
    const float x = craft->transform().position().x;
    // The offset inside the current grid cell. With a grid of 100, x = 230, progress -2 and speed
    // 20: i = 30, r = 200 - 30 = 170 and u = 8.5 seconds. A craft standing still short of the
    // stage gives an infinite u, so the loop keeps waiting.
    const float i = x - C * std::trunc(x / C);
    const auto p = static_cast<float>(mSpawnManager->GetStageGridProgress());
    const float r = -p * C - i;
    const float u = r / v;
    if (u < D) {
      if (!bSundownMusic) {
        SetLevelNow(1, 1);
        // Not looped: once it has run out, the idle main source is one of the signs by which the
        // stage track is started.
        PlayMain(PreRoundTrack, false);
      }
      craft->BeginStageMessage(u);
      co_return;
    }
    if (!(r >= 0)) co_return;  // the stage has begun already
    co_await engine::WaitForNextFrame{};
  }
}

void MusicGenerator::Update() {
  WorldSpawnManager* manager = mSpawnManager.Get();
  Player* craft = manager ? Craft() : nullptr;
  if (!craft) return;
  const float C = SpawnPatternUtils::mGridSize;
  const engine::Vector3 E = craft->transform().position();
  const engine::Vector3 S = mLastPlayerPos;
  const float d = E.x - C * std::trunc(E.x / C);
  // The field is public and can be changed after reading, hence the second guard against dividing
  // by zero.
  const float w = C / static_cast<float>(std::max(1, ChunkSubdivisions));
  const auto a = static_cast<int32_t>(std::trunc((-E.x - d) / w));
  const auto b = static_cast<int32_t>(std::trunc((-S.x - d) / w));
  // With a grid of 100 in 4 parts and a start at 0, x = 230 gives d = 30, a = -10 and b = -1, so
  // the check runs. The start stays fixed, so it runs on every frame where the two differ, not
  // once per crossing. Truncation maps both sides of zero to 0, which the sign test covers.
  if (a != b || (-S.x - d < 0 && -E.x - d > 0)) PlayerPassedGridSubdivision(a);
}

void MusicGenerator::PlayerPassedGridSubdivision(int32_t) {
  if (WorldHasOwnMusic()) return;
  WorldSpawnManager* manager = mSpawnManager.Get();
  Player* craft = Craft();
  if (!manager || !craft) return;
  const int32_t p = manager->GetStageGridProgress();
  if (StateNow() != GS_Playing) return;
  const int32_t s = craft->Stage();
  engine::AudioSource* main = source.Get();
  // Repeated calls are harmless while a stage's track plays: action needs a new stage number, or
  // an idle source in the stage's first cell.
  if (p >= 0 && main && ((p == 0 && !main->isPlaying()) || s != CurrentStage)) {
    SetLevelNow(1, 1);
    CurrentStage = s;
    if (!allStageMelodyInfo.empty() && !bSundownMusic) {
      const auto count = static_cast<int32_t>(allStageMelodyInfo.size());
      // The list repeats when stages outnumber it. The remainder of a negative number is negative
      // in C++, so count is added: with 3 entries, stage 7 takes entry 1 and stage -1 takes entry
      // 2.
      const StageMelodyInfo& entry = allStageMelodyInfo[static_cast<size_t>(((s % count) + count) % count)];
      // An entry without a track leaves the previous clip playing.
      if (entry.mMusicTrack) PlayMain(entry.mMusicTrack, true);
    }
  }
  if (DebugDisplay) Player::SetPlayerMessage(craft, "beat: " + std::to_string(BeatCount), -1, 0, false);
}

// ---------------------------------------------------------------------------------------------------------
// Jumps and the sundown

void MusicGenerator::PlayerJumped() {
  if (bSundownMusic) return;
  StartFade(1, 0.3f, 0.5f);
  // This waits out the half second of the duck before it looks at the craft's height.
  StartRoutine("HandleJumpMusic", HandleJumpMusic());
}

engine::Routine MusicGenerator::HandleJumpMusic() {
  co_await engine::WaitForSeconds{0.5f};
  // Back up only once the craft is down near the rooftops again.
  for (;;) {
    Player* craft = Craft();
    if (!craft || craft->transform().position().y <= 10) break;
    co_await engine::WaitForNextFrame{};
  }
  // After a death the level belongs to PlayerDied and must not be touched here.
  if (StateNow() == GS_Playing) StartFade(1, 1, 0.5f);
}

void MusicGenerator::NotifySunAngle(float angle) {
  engine::AudioSource* main = source.Get();
  if (bSundownMusic || !(angle > mSunDownMusicSunAngle)) return;
  if (main && main->clip() == mSundownMusic) return;
  // Set before the transition starts, so the next angle report does not start another; it holds
  // until StartRound.
  bSundownMusic = true;
  StartRoutine(SundownTransition());
}

engine::Routine MusicGenerator::SundownTransition() {
  StartFade(1, 0, 1);
  StartFade(2, 0, 1);
  // The clip changes when both fades have reached silence, so the cut is not heard.
  co_await engine::WaitForSeconds{1.0f};
  PlayMain(mSundownMusic);
  StartFade(1, 1, 1);
}
