// The write, backup and kept-aside rules shared by the files of the player's progress.
#include "progress/BackedFile.h"

#include "engine/Files.h"
#include "engine/Log.h"

namespace BackedFile {

bool Write(engine::FileWriter* files, const std::string& path, const std::string& text) {
    // The backup follows the file, so one of the two is whole whatever happens to the other.
    const std::string backup = path + kBackupSuffix;
    if (files) {
        files->Write(path, text);
        files->Write(backup, text);
        return true;
    }
    return engine::WriteFileAtomic(path, text) && engine::WriteFileAtomic(backup, text);
}

void KeepAside(const std::string& what, const std::string& path, const std::string& why) {
    auto copy = engine::KeepAside(path, "corrupt");
    engine::LogError(what + " " + path + why +
                     (copy ? "kept as " + *copy : std::string("no copy could be kept")));
}

Source Read(const std::string& what, const std::string& path, std::size_t maxBytes,
            const std::function<bool(const std::string& text, std::string& why)>& take) {
    auto readOne = [&](const std::string& file) {
        if (engine::IsOtherThanFile(file)) {
            // A FIFO would hold the start for ever and a folder cannot be read: never opened.
            engine::LogError(what + " " + file + " is not a regular file; not read");
            return false;
        }
        if (!engine::FileExists(file)) return false;
        std::string why;
        auto text = engine::ReadFile(file, maxBytes);
        if (!text)
            why = "is unreadable or larger than " + std::to_string(maxBytes) + " bytes";
        else if (take(*text, why))
            return true;
        KeepAside(what, file, " did not read whole (" + why + "); ");
        return false;
    };
    if (readOne(path)) return Source::File;
    const std::string backup = path + kBackupSuffix;
    if (readOne(backup)) {
        engine::LogWarning(what + ": read from the backup " + backup);
        return Source::Backup;
    }
    return Source::None;
}

}  // namespace BackedFile
