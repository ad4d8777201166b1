// Where a world's file lies: its name without extension and its folder.
#pragma once

#include <optional>
#include <string>

class LocalFile {
public:
  std::optional<std::string> name;
  std::optional<std::string> folder;
};
