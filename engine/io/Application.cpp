#include "engine/io/Application.h"

#include <SDL.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/io/File.h"
#include "engine/io/Log.h"

#ifndef SUNWARD_DATA_DIR
#define SUNWARD_DATA_DIR "data"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

bool gHeadless = false;
std::atomic<bool> gQuit{false};
int gTargetFrameRate = -1;

// Each folder is worked out once, on first use; a Set call replaces it, and Set("") goes back to the default.
struct Folder {
  std::string override_;
  std::string resolved;
  bool isResolved = false;
};
Folder gPersistent;
Folder gDocuments;
bool gDocumentsFallsBack = false;  // documents resolved to "use the persistent folder", whatever that is now
Folder gData;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Our folders are spelled without a trailing slash, so callers join with "/" + name.
std::string Normalise(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return Normalise(home);
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
    return Normalise(result->pw_dir);
  return {};
}

std::string DefaultPersistentPath() {
  std::string env = Env("SUNWARD_DATA_HOME");
  if (!env.empty()) return Normalise(env);
  // SDL needs no subsystem for this; it follows XDG_DATA_HOME and creates the folder.
  if (char* pref = SDL_GetPrefPath("sunward", "Sunward")) {
    std::string path(pref);
    SDL_free(pref);
    return Normalise(path);
  }
  std::error_code ec;
  std::string fallback = (fs::current_path(ec) / "sunward-data").string();
  Log::Error(std::string("Couldn't find the user's data folder (") + SDL_GetError() + "), using " + fallback);
  return fallback;
}

// One value of ~/.config/user-dirs.dirs: "$HOME/relative" or "/absolute", shell-quoted.
std::optional<std::string> ParseUserDirValue(std::string_view raw, const std::string& home) {
  std::string value;
  size_t i = 0;
  bool quoted = !raw.empty() && raw.front() == '"';
  if (quoted) ++i;
  for (; i < raw.size(); ++i) {
    char c = raw[i];
    if (quoted && c == '"') break;
    if (c == '\\' && i + 1 < raw.size()) c = raw[++i];
    value.push_back(c);
  }
  if (value.rfind("$HOME", 0) == 0) {
    std::string rest = value.substr(5);
    if (!rest.empty() && rest.front() != '/') return std::nullopt;  // "$HOMEX" is not a path under home
    if (home.empty()) return std::nullopt;
    value = home + rest;
  }
  if (value.empty() || value.front() != '/') return std::nullopt;
  value = Normalise(value);
  // The user-dirs convention for "no such folder" is setting it to the home folder itself.
  if (value == home) return std::nullopt;
  return value;
}

std::optional<std::string> UserDirsDocuments(const std::string& home) {
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') {
    if (home.empty()) return std::nullopt;
    config = home + "/.config";
  }
  auto text = ReadFile(config + "/user-dirs.dirs");
  if (!text) return std::nullopt;
  std::optional<std::string> found;
  size_t pos = 0;
  while (pos <= text->size()) {
    size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    if (line.substr(0, key.size()) != key) continue;
    // The last assignment wins, as it would if the file were sourced by a shell.
    if (auto v = ParseUserDirValue(line.substr(key.size()), home)) found = v;
  }
  return found;
}

}  // namespace

RuntimePlatform Application::platform() {
  return gHeadless ? RuntimePlatform::LinuxHeadless : RuntimePlatform::LinuxPlayer;
}

bool Application::isDevelopmentBuild() {
#ifdef SUNWARD_DEV_BUILD
  return true;
#else
  return false;
#endif
}

bool Application::headless() { return gHeadless; }
void Application::SetHeadless(bool headless) { gHeadless = headless; }

void Application::Quit() { gQuit = true; }

namespace {
static_assert(std::atomic<bool>::is_always_lock_free, "the quit flag is set from signal handlers");
volatile sig_atomic_t gQuitSignals = 0;
void OnQuitSignal(int sig) {
  if (gQuitSignals != 0) {
    // Asked twice: the orderly path is stuck or too slow for whoever sends the signals.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  gQuitSignals = 1;
  gQuit = true;
}
}  // namespace

void Application::InstallQuitSignalHandlers() {
  // One path windowed and headless: SDL would otherwise put in handlers of its own (windowed only) that turn
  // the signals into its quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  gQuitSignals = 0;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

void Application::RemoveQuitSignalHandlers() {
  gQuitSignals = 0;
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

bool Application::quitRequested() { return gQuit; }
void Application::ClearQuitRequest() { gQuit = false; }

int Application::targetFrameRate() { return gTargetFrameRate; }
void Application::SetTargetFrameRate(int fps) { gTargetFrameRate = fps; }

const std::string& Application::persistentDataPath() {
  if (!gPersistent.isResolved) {
    gPersistent.resolved = gPersistent.override_.empty() ? DefaultPersistentPath() : gPersistent.override_;
    gPersistent.isResolved = true;
    CreateDirectories(gPersistent.resolved);
    // Saves live here; a run killed mid-save may have left its temporary file behind.
    RemoveStaleTemporaries(gPersistent.resolved);
  }
  return gPersistent.resolved;
}

void Application::SetPersistentDataPath(const std::string& path) {
  gPersistent.override_ = Normalise(path);
  gPersistent.isResolved = false;
}

const std::string& Application::documentsPath() {
  if (!gDocuments.isResolved) {
    gDocumentsFallsBack = false;
    gDocuments.resolved.clear();
    if (!gDocuments.override_.empty()) {
      gDocuments.resolved = gDocuments.override_;
    } else {
      const std::string home = HomeFolder();
      std::string env = Env("XDG_DOCUMENTS_DIR");
      if (!env.empty() && env.front() == '/') {
        gDocuments.resolved = Normalise(env);
      } else if (auto fromFile = UserDirsDocuments(home)) {
        gDocuments.resolved = *fromFile;
      } else if (!home.empty() && DirectoryExists(home + "/Documents")) {
        gDocuments.resolved = home + "/Documents";
      } else {
        gDocumentsFallsBack = true;
      }
    }
    gDocuments.isResolved = true;
  }
  // Not copied: the persistent folder may be moved after the documents folder was first asked for.
  return gDocumentsFallsBack ? persistentDataPath() : gDocuments.resolved;
}

void Application::SetDocumentsPath(const std::string& path) {
  gDocuments.override_ = Normalise(path);
  gDocuments.isResolved = false;
}

const std::string& Application::dataPath() {
  if (!gData.isResolved) {
    if (!gData.override_.empty()) {
      gData.resolved = gData.override_;
    } else {
      std::string env = Env("SUNWARD_DATA_DIR");
      gData.resolved = Normalise(env.empty() ? std::string(SUNWARD_DATA_DIR) : env);
    }
    gData.isResolved = true;
  }
  return gData.resolved;
}

void Application::SetDataPath(const std::string& path) {
  gData.override_ = Normalise(path);
  gData.isResolved = false;
}

}  // namespace engine
