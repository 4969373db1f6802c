// The saved-game file format: {"Hexagon": {"score", "topScore", "undo", "hummer",
// "cells": [{"i", "j", "v"}], "next": [...]}, ...}. Numbers are read through their text form,
// so "12" reads as 12 and 12.5 does not read at all.
#include "progress/SaveProgressManager.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "progress/FieldType.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"

namespace {

// Moves saved games between GameData::gameProperties and a JSON file with a backup beside it. Save
// encodes the records and writes both files. On the way back, ReadOne parses one file through
// TableOf, ParseField and the two list parsers, which report what they cannot read through
// Rejected; rejected_ then decides whether the file was Whole or Partial. ReadSavedGames uses that
// outcome to choose between file and backup or to merge them, and returns a table without touching
// gameProperties, while Decode stores straight into it.
constexpr const char* kBackupSuffix = ".bak";

// Gives a value only if the whole text is one int. from_chars skips no blanks and takes no plus
// sign, so both are removed first: " +7 " gives 7, while "12a", an empty text and a number too
// large for int give nothing.
std::optional<int> ParseInt32(std::string_view text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The value's text form read as a 32-bit integer: a whole number, or a string holding one.
std::optional<int> ReadInt(const nlohmann::json& v) {
    if (v.is_number_integer()) {
        // Non-negative literals are held unsigned, and one above the int64 range would wrap if
        // read signed, so they are compared unsigned; 3000000000 is refused here.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return std::nullopt;
            return static_cast<int>(u);
        }
        auto n = v.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(n);
    }
    if (v.is_number_float()) {
        // A double that prints as a whole number (1e3, 7.0) reads as that number.
        double d = v.get<double>();
        // The range is tested before the cast, since casting a double that int cannot hold is
        // undefined.
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
        return std::nullopt;
    }
    if (v.is_string()) return ParseInt32(v.get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace

void SaveProgressManager::Save() { Write(Encode()); }

void SaveProgressManager::Flush() {
    // Without files_, Write does its work before returning, so nothing is pending.
    if (files_) files_->Flush();
}

nlohmann::json SaveProgressManager::Encode() {
    nlohmann::json top = nlohmann::json::object();
    // Walks the enum rather than the map, so a record under a key that names no Shape is not
    // written. It relies on the values running from 0 without gaps, as ToString throws on a hole.
    for (int s = 0; s < static_cast<int>(Shape::enumLength); ++s) {
        std::string key = ToString(static_cast<Shape>(s));
        auto it = GameData::gameProperties.find(key);
        if (it == GameData::gameProperties.end()) continue;
        const SaveProgress& record = it->second;
        nlohmann::json cells = nlohmann::json::array();
        for (const CellProperties& c : record.cells)
            cells.push_back({{"i", c.i}, {"j", c.j}, {"v", c.value}});
        nlohmann::json next = nlohmann::json::array();
        for (int v : record.nextCells) next.push_back(v);
        top[key] = {{"score", record.score},     {"topScore", record.topScore},
                    {"undo", record.undoLevel},  {"hummer", record.hummerLevel},
                    {"cells", std::move(cells)}, {"next", std::move(next)}};
    }
    return top;
}

bool SaveProgressManager::Write(const nlohmann::json& data) {
    // Written beside the old file and renamed over it: a crash leaves the old or the new save.
    // The backup follows, so one of the two is whole whatever happens to the other.
    const std::string text = data.dump();
    const std::string backup = GameConfig::path() + kBackupSuffix;
    // True here means only that both texts were handed to files_, the main file first.
    if (files_) {
        files_->Write(GameConfig::path(), text);
        files_->Write(backup, text);
        return true;
    }
    // The backup is written only after the main file succeeded, so a failed first write leaves the
    // previous backup as it was.
    return engine::WriteFileAtomic(GameConfig::path(), text) &&
           engine::WriteFileAtomic(backup, text);
}

// Merges: a record in the file replaces the one under the same key, and other keys stay. A missing
// or rejected file leaves the table empty and changes nothing.
void SaveProgressManager::Decode(const std::string& pathToDecode) {
    Table table;
    ReadOne(pathToDecode, table);
    for (auto& [key, record] : table) GameData::gameProperties[key] = std::move(record);
}

// Fills the table only once the text has parsed as an object, so Missing and Rejected leave the
// caller's table untouched.
SaveProgressManager::Outcome SaveProgressManager::ReadOne(const std::string& path, Table& table) {
    if (!engine::FileExists(path)) {
        struct stat st {};
        // Something that is no file (a folder, a broken link) under the name cannot be read.
        return ::lstat(path.c_str(), &st) == 0 ? Outcome::Rejected : Outcome::Missing;
    }
    auto text = engine::ReadFile(path, kMaxFileBytes);
    if (!text) {
        engine::LogError("saved game " + path + " is unreadable or larger than " +
                         std::to_string(kMaxFileBytes) + " bytes; not loaded");
        return Outcome::Rejected;
    }
    // Cleared per file, or damage found in the main file would also mark the backup Partial.
    rejected_ = 0;
    // With exceptions off, malformed text gives a discarded value, which the object test below
    // turns down.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        engine::LogError("saved game " + path + " is not a JSON object; not loaded");
        return Outcome::Rejected;
    }
    table = TableOf(json);
    return rejected_ ? Outcome::Partial : Outcome::Whole;
}

// Unlike ReadOne, it does not clear rejected_ first; source serves only the log line.
SaveProgressManager::Table SaveProgressManager::ReadText(const std::string& text,
                                                         const std::string& source) {
    Table table;
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        engine::LogError("saved game " + source + " is not a JSON object; not loaded");
        Rejected();
        return table;
    }
    return TableOf(json);
}

// A field that is not an object is dropped alone. Keys are taken as they stand, not checked
// against the Shape names.
SaveProgressManager::Table SaveProgressManager::TableOf(const nlohmann::json& json) {
    Table table;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it.value().is_object()) {
            engine::LogWarning("saved game: skipped field '" + it.key() + "', not an object");
            Rejected();
            continue;
        }
        SaveProgress record;
        ParseField(it.value(), record);
        table[it.key()] = std::move(record);
    }
    return table;
}

// A whole main file is used alone, even if it is an empty object, and the backup is not opened.
// Otherwise a damaged file is kept aside before a later save can replace it, and the backup fills
// in. If a Partial main file yields Hexagon and the backup yields Hexagon and Square, the result
// has the main file's Hexagon and the backup's Square.
SaveProgressManager::Table SaveProgressManager::ReadSavedGames() {
    const std::string path = GameConfig::path();
    const std::string backup = path + kBackupSuffix;
    auto keepAside = [](const std::string& file) {
        auto copy = engine::KeepAside(file, "corrupt");
        engine::LogError("saved game " + file + " was not read whole; " +
                         (copy ? "kept as " + *copy : std::string("no copy could be kept")));
    };
    Table main;
    Outcome got = ReadOne(path, main);
    if (got == Outcome::Whole) return main;
    if (got != Outcome::Missing) keepAside(path);

    Table spare;
    Outcome spareGot = ReadOne(backup, spare);
    if (spareGot == Outcome::Partial || spareGot == Outcome::Rejected) keepAside(backup);
    // The backup has nothing to give, so main goes back as it is: empty if its file was missing or
    // rejected.
    if (spareGot != Outcome::Whole && spareGot != Outcome::Partial) return main;
    if (got == Outcome::Missing || got == Outcome::Rejected) {
        engine::LogWarning("saved game: read from the backup " + backup);
        return spare;
    }
    // Whatever the file lost as a whole field, the backup may still hold.
    for (auto& [key, record] : spare)
        if (main.emplace(key, std::move(record)).second)
            engine::LogWarning("saved game: field '" + key + "' read from the backup " + backup);
    return main;
}

// Names it does not know are skipped without counting as damage, so an extra key leaves the file
// Whole. An unreadable number is reported, and its member keeps the default.
void SaveProgressManager::ParseField(const nlohmann::json& field, SaveProgress& thisGame) {
    for (auto it = field.begin(); it != field.end(); ++it) {
        const std::string& name = it.key();
        const nlohmann::json& value = it.value();
        int* target = name == "score"      ? &thisGame.score
                      : name == "topScore" ? &thisGame.topScore
                      : name == "undo"     ? &thisGame.undoLevel
                      : name == "hummer"   ? &thisGame.hummerLevel
                                           : nullptr;
        if (target) {
            if (auto n = ReadInt(value))
                *target = *n;
            else
                Rejected();
        } else if (name == "cells") {
            if (value.is_array()) {
                thisGame.cells = ParseCell(value);
            } else {
                engine::LogWarning("saved game: skipped \"cells\", not an array");
                Rejected();
            }
        } else if (name == "next") {
            if (value.is_array()) {
                thisGame.nextCells = ParseNextCells(value);
            } else {
                engine::LogWarning("saved game: skipped \"next\", not an array");
                Rejected();
            }
        }
    }
}

std::vector<CellProperties> SaveProgressManager::ParseCell(const nlohmann::json& cells) {
    std::vector<CellProperties> list;
    for (const auto& element : cells) {
        if (!element.is_object()) {
            engine::LogWarning("saved game: skipped a cell that is not an object");
            Rejected();
            continue;
        }
        int i = 0, j = 0, value = 0;
        for (auto it = element.begin(); it != element.end(); ++it) {
            auto n = ReadInt(it.value());
            if (!n) {
                Rejected();
                continue;
            }
            if (it.key() == "i") i = *n;
            if (it.key() == "j") j = *n;
            if (it.key() == "v") value = *n;
        }
        // Tested after the loop because the keys may come in any order. Only the lower bound is
        // judged; large indexes and the value pass on as they are.
        if (i < 0 || j < 0) {
            engine::LogWarning("saved game: skipped a cell at a negative index (" +
                               std::to_string(i) + ", " + std::to_string(j) + ")");
            Rejected();
            continue;
        }
        list.emplace_back(i, j, value);
    }
    return list;
}

// An unreadable element is left out and the later ones move up, so [2, "x", 4] gives 2, 4.
std::vector<int> SaveProgressManager::ParseNextCells(const nlohmann::json& next) {
    std::vector<int> list;
    for (const auto& element : next) {
        if (auto n = ReadInt(element))
            list.push_back(*n);
        else
            Rejected();
    }
    return list;
}
