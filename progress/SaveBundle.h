// A copy of the saves in one file, to move them to another device: the saved games and the
// preferences, each in its own file's format, side by side in one JSON object. A copy is
// checked whole before anything of it is used, as the loader checks the data folder, so a bad
// copy is refused and changes nothing.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "progress/SaveProgressManager.h"
#include "progress/Statistics.h"
#include "rules/SavedRecordCheck.h"

namespace SaveBundle {

// The members of the copy; the files' names, so a player can tell what is inside. The
// statistics came later: a copy without them is still a whole copy.
inline constexpr const char* kFormatMember = "format";
inline constexpr const char* kFormat = "Vexalon saves";
inline constexpr const char* kVersionMember = "version";
inline constexpr int kVersion = 1;
inline constexpr const char* kGamesMember = "jsonData.txt";
inline constexpr const char* kPrefsMember = "prefs.json";
inline constexpr const char* kStatisticsMember = "statistics.json";
// Larger copies are refused unread: the two files are a few kilobytes.
inline constexpr std::size_t kMaxBytes = 2u << 20;

struct Saves {
    SaveProgressManager::Table games;
    std::map<std::string, int> prefs;
    // None in a copy made before the statistics were kept.
    std::optional<Statistics::Table> statistics;
};

// The copy of `games` (as SaveProgressManager::Encode writes the saved-game file), the
// preferences and the statistics.
std::string Export(const nlohmann::json& games, const std::map<std::string, int>& prefs,
                   const Statistics::Table& statistics = {});

// The board a field's record must stand on, or nothing for a key that is no field of ours.
using Rooms = std::function<std::optional<RestoreRoom>(const std::string& key)>;

// The saves of a copy, or nothing with `error` saying why: not JSON, not a copy of ours, a
// newer version, a member that the loader would skip or mend, a record that would not stand
// whole on its field (with `rooms`), a preference that no game writes, statistics that the
// statistics file would not take whole.
std::optional<Saves> Check(const std::string& text, const Rooms& rooms, std::string& error);

}  // namespace SaveBundle
