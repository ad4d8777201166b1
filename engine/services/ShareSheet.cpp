/*
 * Saves PNG bytes as a new file in a pictures folder and hands back the path. SharePicture checks
 * the data first, then settles the folder, cleans the name and looks for a free one, so rejected
 * bytes touch nothing on disk. PicturesFolder supplies the folder when the caller names none,
 * trying the environment, the user-dirs file and the home folder in turn. No state is kept between
 * calls.
 */
#include "engine/services/ShareSheet.h"

#include <cstdlib>

#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"

namespace engine {

namespace {

std::string Env(const char* name) {
  // getenv gives null for an unset variable, which must not reach std::string; callers therefore
  // see unset and empty alike.
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Home() { return Env("HOME"); }

// One line's value in the user-dirs file: "$HOME/Pictures" or "/absolute/path", in double quotes.
std::optional<std::string> UserDirValue(std::string_view value, const std::string& home) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  std::string path;
  if (value.substr(0, 5) == "$HOME") {
    // Without a home, "$HOME/Pictures" would turn into "/Pictures" at the root of the disk.
    if (home.empty()) return std::nullopt;
    path = home + std::string(value.substr(5));
  } else if (!value.empty() && value.front() == '/') {
    path = std::string(value);
  } else {
    return std::nullopt;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The convention for "no such folder" is the home folder itself.
  if (path == home) return std::nullopt;
  return path;
}

std::optional<std::string> UserDirsPictures(const std::string& home) {
  std::string config = Env("XDG_CONFIG_HOME");
  // A relative path here would depend on the working directory, so it is ignored in favour of the
  // home folder's ".config".
  if (config.empty() || config.front() != '/') {
    if (home.empty()) return std::nullopt;
    config = home + "/.config";
  }
  const auto text = ReadFile(config + "/user-dirs.dirs");
  if (!text) return std::nullopt;
  std::optional<std::string> found;
  size_t pos = 0;
  while (pos < text->size()) {
    size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + pos, end - pos);
    // Moves on before the continue below, which would otherwise loop forever on the same line.
    // After a last line without a newline, pos is size + 1 and the loop ends.
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    if (line.substr(0, key.size()) != key) continue;
    // A value that UserDirValue rejects leaves an earlier good one in place.
    if (auto v = UserDirValue(line.substr(key.size()), home)) found = v;  // the last one wins, as in a shell
  }
  return found;
}

// Letters, digits, blanks and ".-_()" stay; anything else (slashes included) becomes "_". No leading dot,
// so the picture is never hidden and never "..".
std::string SafeFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '.' || c == '-' || c == '_' || c == '(' || c == ')';
    // Works byte by byte, so a two-byte UTF-8 letter becomes "__".
    out += ok ? c : '_';
  }
  while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // Cuts before the ending is checked, so a ".png" lost here is added again; the result is at most
  // 124 bytes.
  if (out.size() > 120) out.resize(120);
  auto endsWithPng = [](const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
  };
  if (!endsWithPng(out)) out += ".png";
  // Leading dots are already gone, so a bare ".png" means nothing of the name was left.
  if (out == ".png") out = "Picture.png";
  return out;
}

}  // namespace

std::string PicturesFolder() {
  const std::string home = Home();
  const std::string env = Env("XDG_PICTURES_DIR");
  if (!env.empty() && env.front() == '/') return env;
  if (auto fromFile = UserDirsPictures(home)) return *fromFile;
  if (!home.empty() && DirectoryExists(home + "/Pictures")) return home + "/Pictures";
  return Application::persistentDataPath();
}

std::optional<std::string> SharePicture(std::string_view pngBytes, std::string_view fileName, std::string folder) {
  static constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
  // substr stops at the end of the data, so input shorter than eight bytes simply compares
  // unequal.
  if (pngBytes.substr(0, kPngSignature.size()) != kPngSignature) {
    Log::Error("Share: the picture is not PNG data; nothing was saved");
    return std::nullopt;
  }
  if (folder.empty()) folder = PicturesFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!CreateDirectories(folder)) {
    Log::Error("Share: couldn't create the folder \"" + folder + "\"; nothing was saved");
    return std::nullopt;
  }
  const std::string name = SafeFileName(fileName);
  // SafeFileName guarantees a four-character ending in either case: "Shot.PNG" gives the stem
  // "Shot", and a second copy becomes "Shot (2).png".
  const std::string stem = name.substr(0, name.size() - 4);
  std::string path = folder + "/" + name;
  for (int n = 2; FileExists(path); ++n) {
    if (n > 9999) {
      Log::Error("Share: too many pictures named \"" + name + "\" in \"" + folder + "\"");
      return std::nullopt;
    }
    path = folder + "/" + stem + " (" + std::to_string(n) + ").png";
  }
  if (!WriteFileAtomic(path, std::string(pngBytes))) return std::nullopt;  // WriteFileAtomic said why
  Log::Info("Share: saved the picture as \"" + path + "\"");
  return path;
}

}  // namespace engine
