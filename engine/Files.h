// Whole-file reads and writes for the app's data folder. Files that hold a player's progress
// are replaced atomically: a temporary file beside it, flushed to disk, renamed over the old.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

bool FileExists(const std::string& path);
// The whole file, or nothing when it is missing, unreadable or larger than maxBytes.
std::optional<std::string> ReadFile(const std::string& path, std::size_t maxBytes = 64u << 20);
// Replaces the file with `data` so that a crash at any moment leaves either the old or the
// new content. Returns false (and logs) when it could not be written; the old file stays.
bool WriteFileAtomic(const std::string& path, const std::string& data);
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace engine
