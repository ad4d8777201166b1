// The game's sounds and music, made by its own synthesiser when a scene first names them. Scene files name
// them like any sound resource ("Sounds/Crash", "Music/Stage1"); each is built when first asked for and
// shared while anything holds it.
//
//   auto crash = engine::AudioClip::Load(GameSounds::Crash);
//
// Music is decoded whole: mono, 16-bit, 22050 Hz, about 43 KB a second; every track together stays under
// GameSounds::kMusicBudgetBytes.
#pragma once

#include <cstddef>
#include <span>

class GameSounds {
public:
  // Makes every clip known to the clip loader; done when the library loads, again harmlessly.
  static void Register();

  // What a clip is for: its tests hold each kind to the length and loudness it needs.
  enum class Kind { Music, MusicCue, Effect, Loop };
  struct Entry {
    const char* name;
    Kind kind;
  };
  static std::span<const Entry> All();

  // The run's tracks and cues (about 7 MB) and the portal worlds' and credits' own (about 3 MB).
  static constexpr size_t kMusicBudgetBytes = 10u << 20;

  // Music director
  static constexpr const char* MenuLoop = "Music/MenuLoop";
  static constexpr const char* Intro = "Music/Intro";
  static constexpr const char* LeadIn = "Music/LeadIn";
  static constexpr const char* RegionEnd = "Music/RegionEnd";
  static constexpr const char* Stage[4] = {"Music/Stage1", "Music/Stage2", "Music/Stage3", "Music/Stage4"};
  static constexpr const char* Sundown = "Music/Sundown";
  static constexpr const char* GameOver = "Music/GameOver";
  static constexpr const char* WorldTheme = "Music/WorldTheme";
  // The built-in portal worlds' and the credits' own tracks
  static constexpr const char* VoidTheme = "Music/VoidTheme";
  static constexpr const char* SkyCityTheme = "Music/SkyCityTheme";
  static constexpr const char* FishTheme = "Music/FishTheme";
  static constexpr const char* TreesTheme = "Music/TreesTheme";
  static constexpr const char* SunriseTheme = "Music/SunriseTheme";
  static constexpr const char* CreditsTheme = "Music/CreditsTheme";

  // The craft
  static constexpr const char* Engine = "Sounds/EngineLoop";
  static constexpr const char* Wind = "Sounds/WindLoop";
  static constexpr const char* Jump = "Sounds/Jump";
  static constexpr const char* Glance = "Sounds/Glance";
  static constexpr const char* Crash = "Sounds/Crash";
  static constexpr const char* ShieldUse = "Sounds/ShieldUse";
  static constexpr const char* Warp = "Sounds/Warp";
  static constexpr const char* Pain = "Sounds/Pain";
  static constexpr const char* PowerLow = "Sounds/PowerLow";
  static constexpr const char* Whizby = "Sounds/Whizby";

  // Pickups and combos
  static constexpr const char* Tri = "Sounds/Tri";
  static constexpr const char* MultiplierUp = "Sounds/MultiplierUp";
  static constexpr const char* Grab1 = "Sounds/Grab1";
  static constexpr const char* Grab2 = "Sounds/Grab2";
  static constexpr const char* SpeedBoost = "Sounds/SpeedBoost";
  static constexpr const char* JumpPickup = "Sounds/JumpPickup";
  static constexpr const char* ShieldPickup = "Sounds/ShieldPickup";
  static constexpr const char* WarpPickup = "Sounds/WarpPickup";
  static constexpr const char* Portal = "Sounds/Portal";

  // The sun
  static constexpr const char* SunDrop = "Sounds/SunDrop";
  static constexpr const char* SunRise = "Sounds/SunRise";

  // Menus
  static constexpr const char* MenuMove = "Sounds/MenuMove";
  static constexpr const char* MenuClick = "Sounds/MenuClick";
  static constexpr const char* MenuBack = "Sounds/MenuBack";
};
