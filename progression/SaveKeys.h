// Names of save keys that more than one part of the game uses, so that no one spells them by hand.
// "DailyScoreDataTime" is spelled as it has always been stored.
#pragma once

// The string is what identifies an entry in a save, while the C++ name is free to change. Altering
// a string makes values stored under the old one unreachable through this constant.
struct SaveKeys {
  static constexpr const char* HasPlayedBasic = "HasPlayed_Basic";
  static constexpr const char* HasPlayedApocalypse = "HasPlayed_Apocalypse";
  static constexpr const char* HasPlayedLabyrinth = "HasPlayed_Labyrinth";
  // Zen has a played flag but no highscore keys below, and so no row in the table of modes that
  // the score lookup uses.
  static constexpr const char* HasPlayedZen = "HasPlayed_Zen";
  static constexpr const char* SendStats = "send_stats";
  static constexpr const char* DeathTipIndex = "death_tip_index";
  // Easily confused with the next constant: this one maps to "gameversion" and gameVersion maps to
  // "gameversionstring".
  static constexpr const char* saveFileVersion = "gameversion";
  static constexpr const char* gameVersion = "gameversionstring";
  static constexpr const char* showedEditorHelp = "showed_editor_help";
  static constexpr const char* option_MusicVolume = "opt_music_volume";
  static constexpr const char* option_SFXVolume = "opt_sfx_volume";
  static constexpr const char* disableCloudSave = "disable_cloud_save";
  static constexpr const char* disableVSync = "disable_vsync";
  // The text "controllerProfile" belongs to this constant, not to ControllerProfile below, which
  // stores under "savedControllerProfile".
  static constexpr const char* AttachedControllerName = "controllerProfile";
  static constexpr const char* ControllerProfile = "savedControllerProfile";
  static constexpr const char* TVOSCurrentControlMode = "TVOSCurrentControlMode";
  static constexpr const char* IOSTouchMode = "IOSTouchMode";
  static constexpr const char* BasicHighscore = "BasicHighscore";
  static constexpr const char* BasicDailyHighscore = "BasicDailyHighscore";
  static constexpr const char* ApocalypseHighscore = "ApocalypseHighscore";
  static constexpr const char* ApocalypseDailyHighscore = "ApocalypseDailyHighscore";
  static constexpr const char* LabyrinthHighscore = "LabyrinthHighscore";
  static constexpr const char* LabyrinthDailyHighscore = "LabyrinthDailyHighscore";
  static constexpr const char* DailyScoreDateTime = "DailyScoreDataTime";
  // Accessed as a Long and compared with the server's date code; one code covers the daily bests
  // of all three modes, so they go stale together.
  static constexpr const char* DailyScoreDateCode = "DailyScoreDateCode";
  static constexpr const char* ShipIndex = "ShipIndex";
  static constexpr const char* TrailIndex = "TrailIndex";
};
