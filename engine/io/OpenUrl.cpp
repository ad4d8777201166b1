#include "engine/io/OpenUrl.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/io/Log.h"

extern char** environ;

namespace engine {

namespace {

std::mutex gOpenerMutex;
std::string gOpener;  // empty: the default

// For log lines: an address from outside is shown shortened and with control characters escaped, so it
// cannot forge lines of its own.
std::string Printable(std::string_view url) {
  std::string out;
  for (char c : url.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  if (url.size() > 200) out += "...";
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  // The scheme is matched whole, without case, up to its "://": "https:" alone, "javascript:",
  // "file://" and "httpx://" are all refused.
  size_t rest;
  if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else
    return false;
  // A host must follow: not empty, and not the start of a path.
  const std::string_view authority = url.substr(rest, url.find_first_of("/?#", rest) - rest);
  const size_t at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

void SetUrlOpener(const std::string& program) {
  std::lock_guard lock(gOpenerMutex);
  gOpener = program;
}

std::string UrlOpener() {
  {
    std::lock_guard lock(gOpenerMutex);
    if (!gOpener.empty()) return gOpener;
  }
  const char* env = std::getenv("SUNWARD_URL_OPENER");
  return env && *env ? env : "xdg-open";
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning("Refused to open an address that is not an http or https address: \"" + Printable(url) + "\"");
    return false;
  }
  const std::string opener = UrlOpener();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The browser has no business reading our input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A fresh process group: a Ctrl+C meant for the game does not close the browser it started.
  // Signals blocked or ignored by our threads are not the browser's business either.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attr, 0);

  // The address is one argument vector entry; no shell ever sees it.
  char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, opener.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::Error("Couldn't start \"" + opener + "\" to open a web address: " + std::strerror(rc));
    return false;
  }
  Log::Info("Opening web address: " + Printable(url));
  // Reaped in the background so no zombie is left; the frame never waits for the browser.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace engine
