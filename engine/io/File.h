// Whole-file reads and writes. Writes replace the file atomically: a unique temporary file in the same
// folder, fsync, rename over the old one, fsync of the folder. A crash at any point leaves either the old
// file or the new one, never a torn one.
#pragma once

#include <optional>
#include <string>

namespace engine {

// The file's bytes, or nothing if it cannot be read (missing, a folder, no permission). Logs nothing: callers
// know whether a missing file is an error.
std::optional<std::string> ReadFile(const std::string& path);
// False (with a log line naming the path and the reason) if the file could not be replaced; the old file is
// then untouched. The temporary file is ".<name>.tmp-XXXXXX" beside the target, locked while it is written;
// a process killed mid-write leaves one behind, which nothing reads and the next write of the same file
// removes.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);
// Removes the temporaries that interrupted writes left in folder (not its subfolders), keeping those a
// write in progress holds; answers how many went, with a log line if any did. Run once at start-up on the
// data folder.
int RemoveStaleTemporaries(const std::string& folder);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its parents; true if it exists afterwards.
bool CreateDirectories(const std::string& path);
// True if a file was removed. Never removes a folder; a missing file answers false with no log line.
bool DeleteFile(const std::string& path);

}  // namespace engine
