// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace engine::testing {

class TempFolder {
public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/sunward-io-XXXXXX";
    if (::mkdtemp(tmpl.data())) mPath = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }

  // Names in a folder of ours, sorted, hidden ones included.
  std::vector<std::string> List(const std::string& sub = "") const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? mPath : mPath + "/" + sub, ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::string mPath;
};

// Root reads any file whatever its permissions, and the tests may well run as root: within this scope the
// effective user is "nobody", so permissions apply. active() is false if the switch could not be made.
class AsUnprivilegedUser {
public:
  AsUnprivilegedUser() {
    if (::geteuid() != 0) {
      mActive = true;
      return;
    }
    mSwitched = mActive = ::seteuid(65534) == 0;
  }
  ~AsUnprivilegedUser() {
    if (mSwitched && ::seteuid(0) != 0) std::abort();  // the rest of the run would test the wrong user
  }
  AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
  AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;
  bool active() const { return mActive; }

private:
  bool mActive = false;
  bool mSwitched = false;
};

// Writes a file directly (parents created), for setting the scene on disk without the code under test.
inline void PutFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string GetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace engine::testing
