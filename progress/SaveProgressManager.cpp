// The saved-game file format: {"Hexagon": {"score", "topScore", "undo", "hummer", "hint",
// "cells": [{"i", "j", "v"}], "next": [...]}, ...}; "hint" came later, so a file without it
// is whole. Numbers are read through their text form, so "12" reads as 12 and 12.5 does not
// read at all.
#include "progress/SaveProgressManager.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "progress/BackedFile.h"
#include "progress/FieldType.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"

namespace {

// Trims blanks and a leading plus, then demands that the rest is one number to its last character.
// " +12 " gives 12; "12.5" stops at the point and gives nothing.
std::optional<int> ParseInt32(std::string_view text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus, so the plus has to go first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The value's text form read as a 32-bit integer: a whole number, or a string holding one.
std::optional<int> ReadInt(const nlohmann::json& v) {
    if (v.is_number_integer()) {
        // The parser stores non-negative whole numbers as unsigned, and these count as integers
        // too. They are compared unsigned because a value above the int64 range would wrap if read
        // as signed: 3000000000 is over 2147483647 and gives nothing.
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
        // The range is tested before the cast, since casting a double outside the int range is
        // undefined. 1e3 passes as 1000; 12.5 differs from its floor, 12, and gives nothing.
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
        return std::nullopt;
    }
    if (v.is_string()) return ParseInt32(v.get_ref<const std::string&>());
    // Booleans, null, arrays and objects hold no integer, so the caller reports them like any
    // other unreadable number.
    return std::nullopt;
}

}  // namespace

void SaveProgressManager::Save() { Write(Encode()); }

// Does nothing while `files_` is unset.
void SaveProgressManager::Flush() {
    if (files_) files_->Flush();
}

// Walks the shapes rather than the table, so a record loaded under a name that is no shape's is
// not written back. A shape without a record is left out of the file.
nlohmann::json SaveProgressManager::Encode() {
    nlohmann::json top = nlohmann::json::object();
    for (int s = 0; s < static_cast<int>(Shape::enumLength); ++s) {
        std::string key = ToString(static_cast<Shape>(s));
        auto it = GameData::gameProperties.find(key);
        if (it == GameData::gameProperties.end()) continue;
        const SaveProgress& record = it->second;
        // Made an array explicitly: a default value would be written as null for an empty board,
        // and ParseField would then report that it is not an array. The same holds for `next`
        // below.
        nlohmann::json cells = nlohmann::json::array();
        for (const CellProperties& c : record.cells)
            cells.push_back({{"i", c.i}, {"j", c.j}, {"v", c.value}});
        nlohmann::json next = nlohmann::json::array();
        for (int v : record.nextCells) next.push_back(v);
        top[key] = {{"score", record.score},    {"topScore", record.topScore},
                    {"undo", record.undoLevel}, {"hummer", record.hummerLevel},
                    {"hint", record.hintLevel}, {"cells", std::move(cells)},
                    {"next", std::move(next)}};
    }
    return top;
}

bool SaveProgressManager::Write(const nlohmann::json& data) {
    // Written beside the old file and renamed over it: a crash leaves the old or the new save.
    return BackedFile::Write(files_, GameConfig::path(), data.dump());
}

// Reads one file on its own, without its backup: members with gaps keep their defaults and are
// logged. Records read replace those in the live table, and fields the file lacks stay as they
// are, so a missing or refused file changes nothing.
void SaveProgressManager::Decode(const std::string& pathToDecode) {
    FileRead read = ReadOne(pathToDecode, false);
    ReportGaps(read, pathToDecode, nullptr, "");
    for (auto& [key, record] : read.table) GameData::gameProperties[key] = std::move(record);
}

// The parser silently keeps the last of two equal keys, so the callback follows the nesting itself
// and notes the repeat. Notes use `source_` and `quiet_`, which the caller must set first.
// Malformed text returns a discarded value instead of throwing.
nlohmann::json SaveProgressManager::ParseText(const std::string& text) {
    // Each open object and array on the way down, to name a member given twice.
    struct Frame {
        bool object = false;
        std::set<std::string> keys;
        std::string key;
        // Starts at -1 so that the first element, counted on arrival, becomes 0.
        int index = -1;
    };
    std::vector<Frame> stack;
    // Joins the open frames into a readable place. A repeated "v" in the first cell of Hexagon is
    // named "Hexagon" "cells" [0] "v". Keys are dumped as ASCII JSON, so odd characters reach the
    // log escaped.
    auto path = [&] {
        std::string where;
        for (const Frame& f : stack)
            where +=
                (where.empty() ? "" : " ") + (f.object ? nlohmann::json(f.key).dump(-1, ' ', true)
                                                       : "[" + std::to_string(f.index) + "]");
        return where;
    };
    // Moves the index on only when the innermost open frame is an array; members of an object are
    // told apart by their key.
    auto element = [&] {
        if (!stack.empty() && !stack.back().object) ++stack.back().index;
    };
    using Event = nlohmann::json::parse_event_t;
    auto json = nlohmann::json::parse(
        text,
        [&](int, Event event, nlohmann::json& parsed) {
            switch (event) {
                case Event::object_start:
                case Event::array_start:
                    // Must come before the push: the new object or array is itself an element of
                    // the frame around it, and afterwards `back()` would be the new frame.
                    element();
                    stack.push_back(Frame{event == Event::object_start, {}, {}, -1});
                    break;
                case Event::object_end:
                case Event::array_end:
                    if (!stack.empty()) stack.pop_back();
                    break;
                case Event::key:
                    if (!stack.empty() && parsed.is_string()) {
                        Frame& top = stack.back();
                        // Set before the repeat is tested, because `path()` takes the last part of
                        // the name from it.
                        top.key = parsed.get<std::string>();
                        if (!top.keys.insert(top.key).second)
                            Note(path() + " is given twice; the last one is read");
                    }
                    break;
                case Event::value:
                    element();
                    break;
            }
            // True keeps the value; false would make the parser drop it from the result.
            return true;
        },
        false);
    return json;
}

// Reads one file and reports through the outcome how far it got. Gaps are returned rather than
// logged, because only the caller knows whether a backup can fill them. A missing file returns the
// FileRead untouched.
SaveProgressManager::FileRead SaveProgressManager::ReadOne(const std::string& path, bool quiet) {
    FileRead read;
    quiet_ = quiet;
    source_ = path;
    // Cleared for each read: a count left from an earlier file would turn a whole one into Partial
    // below.
    rejected_ = 0;
    if (engine::IsOtherThanFile(path)) {
        // A FIFO would hold the start for ever and a folder cannot be read: never opened.
        if (!quiet_) engine::LogError("saved game " + path + " is not a regular file; not read");
        read.outcome = Outcome::NotAFile;
        return read;
    }
    if (!engine::FileExists(path)) return read;
    auto text = engine::ReadFile(path, kMaxFileBytes);
    if (!text) {
        if (!quiet_)
            engine::LogError("saved game " + path + " is unreadable or larger than " +
                             std::to_string(kMaxFileBytes) + " bytes; not loaded");
        read.outcome = Outcome::Rejected;
        return read;
    }
    auto json = ParseText(*text);
    if (!json.is_object()) {
        if (!quiet_) engine::LogError("saved game " + path + " is not a JSON object; not loaded");
        read.outcome = Outcome::Rejected;
        return read;
    }
    read.table = TableOf(json, read.gaps);
    // One noted line or one gap is enough for Partial. A field without "undo" makes the file
    // Partial; one without "hint" leaves it Whole.
    read.outcome = rejected_ || !read.gaps.empty() ? Outcome::Partial : Outcome::Whole;
    return read;
}

// Drops the verdict of ReadWhole and returns whatever could be read, which is an empty table when
// the text is no JSON object.
SaveProgressManager::Table SaveProgressManager::ReadText(const std::string& text,
                                                         const std::string& source) {
    Table table;
    ReadWhole(text, source, table);
    return table;
}

// Fills `table` with all that could be read even when it returns false, so a caller that needs a
// whole save must test the result. Text that is no JSON object leaves `table` empty.
bool SaveProgressManager::ReadWhole(const std::string& text, const std::string& source,
                                    Table& table) {
    quiet_ = false;
    source_ = source;
    rejected_ = 0;
    table.clear();
    auto json = ParseText(text);
    if (!json.is_object()) {
        engine::LogError("saved game " + source + " is not a JSON object; not loaded");
        Rejected();
        return false;
    }
    FileRead read;
    read.table = TableOf(json, read.gaps);
    // Has to run before the table is moved out, since it looks the records up in `read.table`. It
    // leaves `read.gaps` in place for the verdict below.
    ReportGaps(read, source, nullptr, "");
    table = std::move(read.table);
    return rejected_ == 0 && read.gaps.empty();
}

// Counts the line even when quiet, so silencing the log does not make a damaged file look whole.
void SaveProgressManager::Note(const std::string& line) {
    Rejected();
    if (!quiet_) engine::LogWarning("saved game " + source_ + ": " + line);
}

// `json` must be an object. A field that is not one is noted and left out, which lets
// ReadSavedGames take that field from the backup.
SaveProgressManager::Table SaveProgressManager::TableOf(const nlohmann::json& json, Gaps& gaps) {
    Table table;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        if (!IsShapeName(key)) Note("'" + key + "' is no field's name; loaded, never used");
        if (!it.value().is_object()) {
            Note("skipped field '" + key + "', not an object");
            continue;
        }
        SaveProgress record;
        // `field_` and `gaps_` hand ParseField its context: the name for its messages and the
        // place for its gaps. The pointer is cleared afterwards so that it does not outlive the
        // caller's map.
        field_ = key;
        gaps_ = &gaps[key];
        ParseField(it.value(), record);
        gaps_ = nullptr;
        // Taking the reference above created an entry even for a sound field. Callers judge
        // wholeness by `gaps.empty()`, so an empty entry left here would make each file Partial.
        if (gaps[key].empty()) gaps.erase(key);
        table[key] = std::move(record);
    }
    return table;
}

// Settles each gap member by member: filled from `spare` when that is given and holds the member,
// otherwise logged with the default it keeps. A field with "undo" missing takes 3 from a backup
// that has 3, while its score stays its own.
void SaveProgressManager::ReportGaps(FileRead& read, const std::string& source,
                                     const FileRead* spare, const std::string& backup) {
    for (auto& [key, members] : read.gaps) {
        auto record = read.table.find(key);
        if (record == read.table.end()) continue;
        for (const auto& [member, why] : members) {
            std::string line =
                "saved game " + source + ": field '" + key + "', \"" + member + "\" " + why;
            const SaveProgress* whole = nullptr;
            if (spare) {
                // The backup helps only if it has the field and no gap at the same member;
                // otherwise its default would pass for a saved value.
                auto there = spare->table.find(key);
                auto spareGaps = spare->gaps.find(key);
                if (there != spare->table.end() &&
                    (spareGaps == spare->gaps.end() || !spareGaps->second.count(member)))
                    whole = &there->second;
            }
            if (whole) {
                CopyMember(member, *whole, record->second);
                read.tookFromBackup = true;
                engine::LogWarning(line + "; taken from the backup " + backup);
            } else {
                engine::LogWarning(line + "; read as " +
                                   (member == "cells" || member == "next" ? "empty" : "0"));
            }
        }
    }
}

// Takes the member names of the file. A member added to the format needs a line here as well as in
// Encode and ParseField, or a gap in it is logged as restored while nothing is copied. "hint" is
// here because a malformed one is a gap, although a missing one is not.
void SaveProgressManager::CopyMember(const std::string& member, const SaveProgress& from,
                                     SaveProgress& to) {
    if (member == "score") to.score = from.score;
    if (member == "topScore") to.topScore = from.topScore;
    if (member == "undo") to.undoLevel = from.undoLevel;
    if (member == "hummer") to.hummerLevel = from.hummerLevel;
    if (member == "hint") to.hintLevel = from.hintLevel;
    if (member == "cells") to.cells = from.cells;
    if (member == "next") to.nextCells = from.nextCells;
}

// The leading :: picks the free function; without it the method would call itself without end.
bool SaveProgressManager::IsShapeName(const std::string& key) { return ::IsShapeName(key); }

// The main file wins wherever it reads, and the backup fills members and fields it lacks. The
// backup stands in entirely when the main file is missing or refused. With neither readable the
// result is an empty table.
SaveProgressManager::Table SaveProgressManager::ReadSavedGames() {
    const std::string path = GameConfig::path();
    const std::string backup = path + BackedFile::kBackupSuffix;
    auto keepAside = [](const std::string& file, const char* why = " was not read whole; ") {
        BackedFile::KeepAside("saved game", file, why);
    };
    FileRead main = ReadOne(path, false);
    const bool mainRead = main.outcome == Outcome::Whole || main.outcome == Outcome::Partial;
    // A missing path and one that is no regular file are left out, as nothing was read there that
    // could be kept.
    if (main.outcome == Outcome::Partial || main.outcome == Outcome::Rejected) keepAside(path);

    // Read even beside a whole file: the two are written with the same text, so a field the
    // backup holds and the file lacks was lost from the file. A backup that does not read has
    // nothing to add to a file that does, and is left quietly until the next save replaces it.
    const bool quiet = main.outcome == Outcome::Whole;
    FileRead spare = ReadOne(backup, quiet);
    const bool spareRead = spare.outcome == Outcome::Whole || spare.outcome == Outcome::Partial;
    if (!quiet && (spare.outcome == Outcome::Partial || spare.outcome == Outcome::Rejected))
        keepAside(backup);

    if (!mainRead) {
        // With no readable main file this table is empty. The explicit move is needed because a
        // member of a local is otherwise copied on return.
        if (!spareRead) return std::move(main.table);
        engine::LogWarning("saved game: read from the backup " + backup);
        // Nothing stands behind the backup, so its own gaps keep their defaults.
        ReportGaps(spare, backup, nullptr, "");
        return std::move(spare.table);
    }
    ReportGaps(main, path, spareRead ? &spare : nullptr, backup);
    if (spareRead) {
        for (auto& [key, record] : spare.table) {
            // Fields under unknown names are not brought over, and a field the main file holds is
            // left alone even if the backup's differs.
            if (!IsShapeName(key) || main.table.count(key)) continue;
            main.table.emplace(key, std::move(record));
            main.tookFromBackup = true;
            engine::LogWarning("saved game: field '" + key + "' read from the backup " + backup);
        }
    }
    // Whole as far as it read, and still short of what the backup held: kept as it was found.
    if (main.outcome == Outcome::Whole && main.tookFromBackup)
        keepAside(path, " lacked fields its backup held; ");
    return std::move(main.table);
}

// Assumes each required member missing and strikes it off once it reads. With {"score": "12",
// "undo": 1.5} the score becomes 12, "undo" stays at its default with a gap saying why, and the
// other four stay listed as missing. "hint" is not listed, so its absence is no gap.
void SaveProgressManager::ParseField(const nlohmann::json& field, SaveProgress& thisGame) {
    // Every member the game writes; one that is not read as written is noted for the backup.
    std::map<std::string, std::string> gaps = {{"score", "is missing"}, {"topScore", "is missing"},
                                               {"undo", "is missing"},  {"hummer", "is missing"},
                                               {"cells", "is missing"}, {"next", "is missing"}};
    for (auto it = field.begin(); it != field.end(); ++it) {
        const std::string& name = it.key();
        const nlohmann::json& value = it.value();
        int* target = name == "score"      ? &thisGame.score
                      : name == "topScore" ? &thisGame.topScore
                      : name == "undo"     ? &thisGame.undoLevel
                      : name == "hummer"   ? &thisGame.hummerLevel
                      : name == "hint"     ? &thisGame.hintLevel
                                           : nullptr;
        if (target) {
            if (auto n = ReadInt(value)) {
                *target = *n;
                gaps.erase(name);
            } else {
                gaps[name] = "is not a 32-bit integer: " + value.dump(-1, ' ', true);
            }
        } else if (name == "cells") {
            if (value.is_array()) {
                // Bad elements are noted inside, not made a gap: the array still counts as read,
                // so the backup's cells do not replace it. The same holds for `next`.
                thisGame.cells = ParseCell(value);
                gaps.erase(name);
            } else {
                gaps[name] = "is not an array";
            }
        } else if (name == "next") {
            if (value.is_array()) {
                thisGame.nextCells = ParseNextCells(value);
                gaps.erase(name);
            } else {
                gaps[name] = "is not an array";
            }
        } else {
            // Noted rather than made a gap, since there is no member of the record to restore.
            Note("field '" + field_ + "' holds " + nlohmann::json(name).dump(-1, ' ', true) +
                 ", a member no game writes; ignored");
        }
    }
    // With a place to put them, gaps wait for ReportGaps, which knows whether the backup has the
    // member. Without one they are noted at once.
    if (gaps_) {
        *gaps_ = std::move(gaps);
    } else {
        for (const auto& [member, why] : gaps)
            Note("field '" + field_ + "', \"" + member + "\" " + why);
    }
}

// Drops only elements that are no objects and cells with a negative index; upper bounds are not
// tested, as the board's size is not known here. {"i": 2, "v": 8} is kept as value 8 at (2, 0),
// with a note that "j" is lacking.
std::vector<CellProperties> SaveProgressManager::ParseCell(const nlohmann::json& cells) {
    std::vector<CellProperties> list;
    int index = -1;
    for (const auto& element : cells) {
        // Counted before anything is skipped, so the number in a message is the element's position
        // in the file.
        ++index;
        const std::string where = "field '" + field_ + "', cell " + std::to_string(index);
        if (!element.is_object()) {
            Note(where + " is not an object; skipped");
            continue;
        }
        int i = 0, j = 0, value = 0;
        bool seen[3] = {false, false, false};
        // One line for the cell, however many of its members are off.
        std::string problems;
        auto problem = [&](const std::string& p) {
            problems += (problems.empty() ? "" : "; ") + p;
        };
        for (auto it = element.begin(); it != element.end(); ++it) {
            const std::string& name = it.key();
            // The numbers 0, 1 and 2 index `seen` and must keep the order of the "ijv" string
            // below.
            const int k = name == "i" ? 0 : name == "j" ? 1 : name == "v" ? 2 : -1;
            const std::string member = nlohmann::json(name).dump(-1, ' ', true);
            if (k < 0) {
                problem("holds " + member + ", a member no game writes, ignored");
                continue;
            }
            // Marked before the value is read, so a malformed member is reported once and not also
            // as lacking.
            seen[k] = true;
            if (auto n = ReadInt(it.value()))
                (k == 0 ? i : k == 1 ? j : value) = *n;
            else
                problem(member + " is not a 32-bit integer: " + it.value().dump(-1, ' ', true) +
                        ", read as 0");
        }
        for (int k = 0; k < 3; ++k)
            if (!seen[k]) problem("lacks \"" + std::string(1, "ijv"[k]) + "\", read as 0");
        // A missing index was read as 0 and passes; only a negative number that was really written
        // drops the cell.
        if (i < 0 || j < 0) {
            problem("skipped a cell at a negative index (" + std::to_string(i) + ", " +
                    std::to_string(j) + ")");
            Note(where + ": " + problems);
            continue;
        }
        if (!problems.empty()) Note(where + ": " + problems);
        list.emplace_back(i, j, value);
    }
    return list;
}

// Leaves out what is no integer and closes the hole: [2, "x", 4] gives 2, 4 and a note about next
// value 1.
std::vector<int> SaveProgressManager::ParseNextCells(const nlohmann::json& next) {
    std::vector<int> list;
    int index = -1;
    for (const auto& element : next) {
        ++index;
        if (auto n = ReadInt(element))
            list.push_back(*n);
        else
            Note("field '" + field_ + "', next value " + std::to_string(index) +
                 " is not a 32-bit integer: " + element.dump(-1, ' ', true) + "; left out");
    }
    return list;
}
