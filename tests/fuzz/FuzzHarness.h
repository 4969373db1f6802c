// What the fuzz targets share: a data folder of the process, emptied before each input, a
// quiet log, and whole runs of the game (the program's scene without a window) to restore and
// play what an input holds. Errors that the game raises in a handler are caught here as the
// engine's scheduler catches them; anything else (a crash, a sanitizer report) is a finding.
#pragma once

#include "BoardRig.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

using rig::GameRun;

// The folder, made at the first call and removed when the process exits.
const std::string& DataFolder();
// Removes every file of the data folder, so no input sees what an earlier one left.
void ClearDataFolder();
void WriteDataFile(const std::string& name, std::string_view data);
// Sends the game's log nowhere (a bad input logs a lot); call once.
void QuietLog();

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the input as the data file `name`; a NUL byte, which no JSON text holds, divides the
// file from a backup written beside it as `name.bak`.
void WriteWithBackup(const std::string& name, std::string_view input);

// Runs one call as the engine runs a button handler or a task step: an exception ends it.
template <class F>
void AsHandler(F&& call) {
    try {
        call();
    } catch (const std::exception&) {
    }
}

// Chooses the field, lets the game restore or start it, plays up to `moves` moves (each let
// settle), buys an undo and a hammer, then goes home as the pause panel's home button does,
// which saves the file.
void PlayField(GameRun& run, const FieldType& field, int moves);

}  // namespace fuzz
