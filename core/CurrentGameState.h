// The game's states. The game controller holds the current one and announces every change to the shell,
// the music and the screen manager.
#pragma once

enum CurrentGameState : int {
  GS_LaunchScreen = 0,
  GS_Playing = 1,
  GS_GameOver = 2,
  GS_EditMode = 3,
  // Misspelt as the save and log texts have it.
  GS_Unititialized = 4,
};
