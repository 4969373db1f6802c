// A copy of the data folder's saves in one file, made and brought back on the desktop
// (--export, --import) and in the browser, to move a player's games between devices.
#pragma once

#include <optional>
#include <string>

#include "progress/SaveBundle.h"

namespace engine {
class PreferenceStore;
}

// The boards of the designers' fields, for the copy's check.
SaveBundle::Rooms ShippedRooms();

// The copy of the saved games and the statistics (read as a start reads them, from the file or
// its backup) and of `prefs`. GameConfig's data folder must be set.
std::string CopyOfSaves(const engine::PreferenceStore& prefs);

// Checks the copy whole and, when it passes, makes its saved games and preferences those of
// the data folder (the saved-game file and its backup at once, the statistics file and its
// backup when the copy holds them, then `prefs`, which the caller flushes). Returns why it was
// refused, or nothing; a refused copy changes nothing.
std::optional<std::string> BringBackSaves(const std::string& text, engine::PreferenceStore& prefs);
