/*
 * Turns resource names into real files below the data folder and reads them. A name first passes
 * NameIsConfined, which looks at the text alone; FullPath then tries the extensions on disk and
 * checks with IsInside where the match really lies. Exists and LoadText both go through FullPath,
 * so the same rules hold for each way in.
 */
#include "engine/io/Resources.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The order a name without an extension is tried in; "" is the name as written.
constexpr std::array<std::string_view, 5> kExtensions = {"", ".xml", ".json", ".txt", ".bytes"};

// A refused name may hold control bytes; keep the log line readable.
std::string Printable(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

void Refuse(const std::string& path, const char* why) {
  Log::Warning("Refused resource path \"" + Printable(path) + "\": " + why);
}

// The checks that need no file system: what the name says on its face.
bool NameIsConfined(const std::string& path) {
  if (path.empty()) {
    Refuse(path, "empty name");
    return false;
  }
  // C file functions stop at a NUL, so the file opened would not be the one the whole name spells.
  if (path.find('\0') != std::string::npos) {
    Refuse(path, "contains a NUL byte");
    return false;
  }
  if (path.find('\\') != std::string::npos) {
    Refuse(path, "contains a backslash (use '/')");
    return false;
  }
  // Joining an absolute path to root with fs::path's "/" would discard root altogether.
  if (path.front() == '/') {
    Refuse(path, "absolute paths are not resources; name it from the data folder");
    return false;
  }
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Whole components are compared, so "a/../b" is refused while "a..b" is an ordinary name.
    if (std::string_view(path).substr(start, end - start) == "..") {
      Refuse(path, "'..' is not allowed in resource names");
      return false;
    }
    start = end + 1;
  }
  return true;
}

// Compares element by element, not as text: "/data-old/x" begins with the characters of "/data"
// but is not inside it. Both paths must already be resolved.
bool IsInside(const fs::path& root, const fs::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    // weakly_canonical keeps a trailing separator as an empty last element.
    if (r->empty()) continue;
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> Resources::FullPath(const std::string& path) {
  if (!NameIsConfined(path)) return std::nullopt;
  std::error_code ec;
  // The root is resolved too; if it were itself reached through a link, no resolved file would
  // appear to lie inside it.
  const fs::path root = fs::weakly_canonical(Application::dataPath(), ec);
  if (ec) return std::nullopt;
  for (std::string_view ext : kExtensions) {
    fs::path candidate = root / (path + std::string(ext));
    // Folders are passed over, so "Worlds" can still find "Worlds.xml" beside a folder of that
    // name.
    if (!fs::is_regular_file(candidate, ec)) continue;
    fs::path resolved = fs::weakly_canonical(candidate, ec);
    if (ec) continue;
    if (!IsInside(root, resolved)) {
      Refuse(path, "a symbolic link leads outside the data folder");
      // Ends the search: a match that leads outside is not replaced by a later extension.
      return std::nullopt;
    }
    return resolved.string();
  }
  return std::nullopt;
}

bool Resources::Exists(const std::string& path) { return FullPath(path).has_value(); }

std::optional<std::string> Resources::LoadText(const std::string& path) {
  auto full = FullPath(path);
  if (!full) return std::nullopt;
  auto text = ReadFile(*full);
  // A missing resource returned quietly above; one that was found and then can't be read is an
  // error.
  if (!text) Log::Error("Couldn't read resource \"" + path + "\" from " + *full);
  return text;
}

}  // namespace engine
