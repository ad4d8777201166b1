// Read-only game resources: files under Application::dataPath(), named by their path from there without an
// extension ("Worlds/Basic", "Localized/English/Strings").
//
// A name is looked up as written first, then with each of these extensions, and the first regular file found
// wins: ".xml", ".json", ".txt", ".bytes". So "Worlds/Basic" finds "Worlds/Basic.xml" even if a
// "Worlds/Basic.txt" also exists, and "Worlds/Basic.xml" names that file exactly.
//
// Names come from world files and other outside input, so they are confined to the data folder: absolute
// names, ".." components, backslashes and NUL bytes are refused, and a name that reaches outside through a
// symbolic link is refused too. Each refusal logs a warning naming the path and answers as "not found".
#pragma once

#include <optional>
#include <string>

namespace engine {

class Resources {
public:
  // The file's text, or nothing if there is no such resource (not logged: callers know whether that matters).
  static std::optional<std::string> LoadText(const std::string& path);
  static bool Exists(const std::string& path);
  // The resolved file the name stands for (symbolic links followed), or nothing.
  static std::optional<std::string> FullPath(const std::string& path);
};

}  // namespace engine
