#include "engine/io/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/io/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes all of bytes, riding out short writes and interrupts.
bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable: until the folder's entry is on disk, a power cut can bring the old name back.
bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempTail = 6;  // mkstemp's XXXXXX

// ".<name>.tmp-XXXXXX": true for a temporary of `name`, or of any file when name is empty.
bool IsTemporaryName(std::string_view entry, std::string_view name) {
  const size_t tailed = kTempMark.size() + kTempTail;
  if (entry.size() < 1 + tailed + (name.empty() ? 1 : name.size()) || entry.front() != '.') return false;
  if (entry.substr(entry.size() - tailed, kTempMark.size()) != kTempMark) return false;
  return name.empty() || entry.substr(1, entry.size() - 1 - tailed) == name;
}

// A live write holds a lock on its temporary until the rename; a temporary nobody holds was left by a write
// that never finished (the process was killed). Takes the lock before unlinking, so a writer that created its
// file a moment ago but has not locked it yet finds it gone and starts again.
bool RemoveIfStale(int dirFd, const char* entry) {
  int fd = ::openat(dirFd, entry, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    removed = ::unlinkat(dirFd, entry, 0) == 0;
  ::close(fd);
  return removed;
}

int RemoveTemporaries(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(dir))
    if (IsTemporaryName(e->d_name, name) && RemoveIfStale(::dirfd(dir), e->d_name)) ++removed;
  ::closedir(dir);
  if (removed > 0)
    Log::Info("Removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
              " left by interrupted writes in " + folder);
  return removed;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder) { return RemoveTemporaries(folder, {}); }

std::optional<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // A folder opens fine on Linux but is not a file we can read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  const fs::path target(path);
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    Log::Error("Couldn't write file: " + path + " (not a file name)");
    return false;
  }
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");

  // Whatever an earlier, interrupted write of this file left behind.
  RemoveTemporaries(folder, name);

  // Hidden and with a random tail, so folder listings by extension never pick up a leftover from a crash.
  const std::string pattern = (fs::path(folder) / ("." + name + ".tmp-XXXXXX")).string();
  std::string temp;
  int fd = -1;
  // Locked until the rename, so a sweep for leftovers (ours or another process's) leaves it alone. A sweep
  // that took its lock first has removed it; then make another.
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    temp = pattern;
    fd = ::mkstemp(temp.data());
    if (fd < 0) {
      Log::Error("Couldn't write file: " + path + " (can't create a temporary file in " + folder + ": " +
                 ErrnoText(errno) + ")");
      return false;
    }
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    // A file system without locks gets the write unguarded: sweeps there never find a temporary unlocked.
    struct stat st {};
    if (locked == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    Log::Error("Couldn't write file: " + path + " (can't keep a temporary file in " + folder + ")");
    return false;
  }
  // The lock belongs to the open file, not the descriptor: this copy keeps it through the close below.
  int lockFd = ::dup(fd);

  auto fail = [&](const std::string& what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    if (lockFd >= 0) ::close(lockFd);
    Log::Error("Couldn't write file: " + path + " (" + what + ": " + ErrnoText(err) + ")");
    return false;
  };
  if (lockFd < 0) return fail("dup", errno);

  // mkstemp makes the file owner-only; a replacement keeps the permissions of the file it replaces.
  struct stat old {};
  mode_t mode = 0644;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  if (::fchmod(fd, mode) != 0) return fail("fchmod", errno);

  if (!WriteAll(fd, bytes)) return fail("write", errno);
  if (::fsync(fd) != 0) return fail("fsync", errno);
  int closeResult = ::close(fd);
  fd = -1;
  if (closeResult != 0) return fail("close", errno);

  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno);
  ::close(lockFd);

  // The new contents are in place; only their durability across a power cut is in doubt now.
  if (!SyncFolder(folder)) {
    Log::Warning("Wrote file: " + path + " but couldn't sync its folder (" + ErrnoText(errno) + ")");
  }
  return true;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  if (fs::is_directory(path, ec)) return true;
  Log::Error("Couldn't create folder: " + path + (ec ? " (" + ec.message() + ")" : std::string()));
  return false;
}

bool DeleteFile(const std::string& path) {
  // unlink, not remove: this must never take a folder with it.
  if (::unlink(path.c_str()) == 0) return true;
  if (errno != ENOENT) Log::Error("Couldn't delete file: " + path + " (" + ErrnoText(errno) + ")");
  return false;
}

}  // namespace engine
