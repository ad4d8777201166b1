// Stand-in music and sounds, made in code: plain synthesised tones (sine and triangle notes with soft
// envelopes), so the music director and the craft are audible before the game has recorded tracks. Every
// one is named "StandIn/...Tone" and scene files name them like any sound resource; the real tracks replace
// those names in data/scenes and this file goes.
//
//   auto loop = engine::AudioClip::Load("StandIn/MenuLoopTone");   // known once the game's library loads
#pragma once

class StandInSounds {
public:
  // Makes every stand-in clip known to the clip loader; done when the library loads, again harmlessly. Each
  // is built when first asked for.
  static void Register();

  static constexpr const char* MenuLoop = "StandIn/MenuLoopTone";
  static constexpr const char* Intro = "StandIn/IntroTone";
  static constexpr const char* LeadIn = "StandIn/LeadInTone";
  static constexpr const char* RegionStinger = "StandIn/RegionStingerTone";
  static constexpr const char* Stage[4] = {"StandIn/Stage1Tone", "StandIn/Stage2Tone", "StandIn/Stage3Tone",
                                           "StandIn/Stage4Tone"};
  static constexpr const char* Sundown = "StandIn/SundownTone";
  static constexpr const char* GameOver = "StandIn/GameOverTone";
  static constexpr const char* WorldTrack = "StandIn/WorldTrackTone";
  static constexpr const char* Jump = "StandIn/JumpTone";
};
