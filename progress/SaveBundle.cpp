// The copy of the saves: written from the live table and preferences, read back only when
// every part of it is what the game itself writes.
#include "progress/SaveBundle.h"

#include "engine/Prefs.h"
#include "progress/GameData.h"

namespace SaveBundle {

// `games` is taken as JSON that is already encoded, while the statistics are encoded here and go
// in even when the table is empty. Members are written one space deep so the copy can be read by
// eye.
std::string Export(const nlohmann::json& games, const std::map<std::string, int>& prefs,
                   const Statistics::Table& statistics) {
    nlohmann::json copy = nlohmann::json::object();
    copy[kFormatMember] = kFormat;
    copy[kVersionMember] = kVersion;
    copy[kGamesMember] = games;
    copy[kPrefsMember] = prefs;
    copy[kStatisticsMember] = Statistics::Encode(statistics);
    return copy.dump(1);
}

// The tests run from the cheapest to the deepest and stop at the first failure. `error` is written
// only then, and the half-filled `saves` is dropped with it.
std::optional<Saves> Check(const std::string& text, const Rooms& rooms, std::string& error) {
    auto fail = [&error](std::string why) -> std::optional<Saves> {
        error = std::move(why);
        return std::nullopt;
    };
    // Tested before parsing, so an oversized text builds no tree; 2,097,152 bytes still pass and
    // one more does not.
    if (text.size() > kMaxBytes) return fail("the file is too large to be a copy of the saves");
    // With exceptions off, broken text gives a discarded value. That is no object, so it is
    // refused in the same branch as a valid array or number.
    const auto copy = nlohmann::json::parse(text, nullptr, false);
    if (!copy.is_object()) return fail("the file is not a copy of the saves (not JSON)");
    const auto format = copy.find(kFormatMember);
    if (format == copy.end() || *format != kFormat)
        return fail("the file is not a copy of the saves");
    const auto version = copy.find(kVersionMember);
    if (version == copy.end() || !version->is_number_integer())
        return fail("the copy has no version");
    if (*version != kVersion)
        return fail("the copy was made by a newer version of the game; update the game first");
    const auto games = copy.find(kGamesMember);
    const auto prefs = copy.find(kPrefsMember);
    if (games == copy.end() || !games->is_object()) return fail("the copy holds no saved games");
    if (prefs == copy.end() || !prefs->is_object()) return fail("the copy holds no preferences");

    Saves saves;
    SaveProgressManager reader;
    // Turned back into text so the copy passes the same reader as the save file. That reader
    // returns false for one noted line or gap, though a record without "hint" still passes.
    if (!reader.ReadWhole(games->dump(), "in the copy", saves.games))
        return fail("the copy's saved games are damaged");
    // An empty `rooms` skips the test against the boards.
    if (rooms) {
        for (const auto& [key, record] : saves.games) {
            const std::optional<RestoreRoom> room = rooms(key);
            if (!room) return fail("the copy holds a game of an unknown field '" + key + "'");
            // Only the notes matter here: one note refuses the copy, and `saves.games` keeps the
            // record as it was read.
            const CheckedRecord checked = CheckSavedRecord(record, *room);
            if (!checked.notes.empty())
                return fail("the copy's game on " + key + " is damaged: " + checked.notes.front());
        }
    }

    std::vector<std::pair<std::string, std::string>> skipped;
    auto values = engine::PreferenceStore::Parse(prefs->dump(), skipped);
    if (!values || !skipped.empty()) return fail("the copy's preferences are damaged");
    for (const auto& [key, value] : *values)
        if (!GameData::IsValidPreference(key, value))
            return fail("the copy's preference '" + key + "' holds " + std::to_string(value) +
                        ", which no game writes");
    saves.prefs = std::move(*values);

    // A copy without the member leaves `saves.statistics` empty and passes; one that has it but
    // does not decode is refused.
    if (const auto statistics = copy.find(kStatisticsMember); statistics != copy.end()) {
        std::string why;
        saves.statistics = Statistics::Decode(statistics->dump(), why);
        if (!saves.statistics) return fail("the copy's statistics are damaged: " + why);
    }
    return saves;
}

}  // namespace SaveBundle
