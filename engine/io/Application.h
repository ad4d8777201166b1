// Application services: the running platform, the development-build flag, quitting, the frame-rate target,
// whether we run headless, and the folders we read and write.
#pragma once

#include <string>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, LinuxHeadless };

class Application {
public:
  static RuntimePlatform platform();
  static bool isDevelopmentBuild();
  // No window, no sound device, fixed 1/60 s frames.
  static bool headless();
  static void SetHeadless(bool headless);

  // Asks the main loop to end after the current frame; OnApplicationQuit runs before the process exits.
  // Safe to call from a signal handler.
  static void Quit();
  // SIGTERM and SIGINT ask to quit (Quit) instead of ending the process on the spot, so the game's quit
  // handlers still write what is unsaved; SDL is told to leave them alone. A second signal while the first
  // is being handled ends the process at once, for a program stuck on the way out.
  static void InstallQuitSignalHandlers();
  // Puts the default handlers back (tests).
  static void RemoveQuitSignalHandlers();
  static bool quitRequested();
  static void ClearQuitRequest();

  // Frames per second the windowed loop aims for; -1 for no limit (vsync decides).
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Folders are spelled without a trailing slash and worked out on first use. A Set call wins over everything
  // else; Set("") goes back to the default, read afresh from the environment.

  // The persistent data folder: SDL's pref path for our organisation and game, unless SetPersistentDataPath or
  // the SUNWARD_DATA_HOME environment variable says otherwise (tests use both). Created on first use, and
  // cleared then of the temporary files that writes interrupted by a kill left behind.
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(const std::string& path);
  // The user's documents folder: XDG_DOCUMENTS_DIR from the environment, else from user-dirs.dirs in the XDG
  // config folder, else ~/Documents if it exists, else the persistent data folder. An XDG folder is answered
  // even if it does not exist yet; callers that need it check and fall back themselves.
  static const std::string& documentsPath();
  static void SetDocumentsPath(const std::string& path);
  // The read-only game data folder: SetDataPath, else SUNWARD_DATA_DIR in the environment, else data/ of the
  // source tree (fixed at build time).
  static const std::string& dataPath();
  static void SetDataPath(const std::string& path);
};

}  // namespace engine
