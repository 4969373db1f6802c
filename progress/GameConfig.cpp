// The data folder behind GameConfig's two file paths.
#include "progress/GameConfig.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Builds the file paths on one folder string held in a function-local static, constructed on first
// use, so even a call from another file's static initialiser finds it ready.
std::optional<std::string>& Folder() {
    static std::optional<std::string> folder;
    return folder;
}

}  // namespace

void GameConfig::SetDataFolder(std::string folder) { Folder() = std::move(folder); }

const std::string& GameConfig::DataFolder() {
    if (!Folder()) throw std::logic_error("GameConfig: the data folder is not set (SetDataFolder)");
    return *Folder();
}

// A folder of "/data" gives "/data/jsonData.txt".
std::string GameConfig::path() { return DataFolder() + "/jsonData.txt"; }

std::string GameConfig::tutorial() { return DataFolder() + "/tutorial.txt"; }

std::string GameConfig::statistics() { return DataFolder() + "/statistics.json"; }
