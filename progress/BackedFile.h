// The rules every file of the player's progress follows: replaced atomically, the same text
// written to a backup beside it (`<file>.bak`), and a file that does not read whole kept aside
// (`<file>.corrupt`, `.corrupt.2` …) with a line before anything is written over it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {
class FileWriter;
}

namespace BackedFile {

inline constexpr const char* kBackupSuffix = ".bak";

// Writes `text` to `path` and then to its backup: through `files` (off the frame when it has a
// thread) or, without one, at once; false (logged) when a file could not be written at once.
bool Write(engine::FileWriter* files, const std::string& path, const std::string& text);

// Keeps the file aside and logs "<what> <path><why>kept as <copy>".
void KeepAside(const std::string& what, const std::string& path, const std::string& why);

// Where a read found its text.
enum class Source { None, File, Backup };

// Hands `take` the text of `path`, or of its backup when the file is missing or does not read
// (`take` returns false with the reason); a file or backup that does not read is kept aside
// with a line naming the reason. What is not a regular file is neither read nor kept, and a
// file over `maxBytes` does not read.
Source Read(const std::string& what, const std::string& path, std::size_t maxBytes,
            const std::function<bool(const std::string& text, std::string& why)>& take);

}  // namespace BackedFile
