// The share-sheet stand-in: where a phone would offer a picture to other apps, we save it in the user's
// pictures folder and tell the caller where, so the game can say so in a dialog.
//
//   if (auto path = engine::SharePicture(png, "Sunward 2025-06-01 18-04-11.png"))
//     ShowDialog("Saved to " + *path);
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// XDG_PICTURES_DIR from the environment, else from the user-dirs file (~/.config/user-dirs.dirs), else
// ~/Pictures if it exists, else the persistent data folder.
std::string PicturesFolder();

// Writes the PNG bytes into folder (the pictures folder when empty) under fileName, made safe for a file
// name and given a ".png" ending; an existing file is never replaced ("name (2).png" instead). Answers the
// path written, or nothing (with a log line) for bytes that are not a PNG or a write that failed.
std::optional<std::string> SharePicture(std::string_view pngBytes, std::string_view fileName,
                                        std::string folder = "");

}  // namespace engine
