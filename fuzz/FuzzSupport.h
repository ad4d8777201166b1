// Shared by the fuzz targets: a failure that stops the fuzzer with what it saw, the log kept off stderr
// (loaders log every damaged entry; at fuzzing speed that is most of the run's time), and a scratch folder
// for loaders that read files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/Log.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* target, const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "%s_fuzz: %s\n%s\n", target, what, detail.c_str());
  std::abort();
}

// Lines logged while it is alive are dropped.
class Quiet {
public:
  Quiet() = default;
  ~Quiet() = default;

private:
  engine::LogCapture mCapture;
};

// A folder of this process's own, emptied for each input (in memory where the system has /dev/shm).
inline std::string ScratchFolder(const char* target) {
  static const std::string folder = [target] {
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    return base + "/sunward-" + target + "-fuzz-" + std::to_string(::getpid());
  }();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace fuzz
