// The statistics' rules (what a game adds) and their file: {"Hexagon": {"played", "best",
// "highest", "merges", "explosions", "secondChances", "scores": [...], "open"}, ...}. A file is
// taken whole or not at all, so a damaged one never half-loads.
#include "progress/Statistics.h"

#include <algorithm>
#include <climits>

#include "progress/BackedFile.h"
#include "progress/FieldType.h"
#include "progress/GameConfig.h"

namespace {

// Counters read from a file may stand at the top already: they stay there.
void Add(int& counter, int count) {
    // The room left is compared before adding, since a sum past INT_MAX would be signed overflow.
    // With the counter at INT_MAX - 1 and a count of 2 the room is 1, so the counter lands on
    // INT_MAX. The counter must not be negative, which ReadCount ensures for values from a file.
    counter = count > INT_MAX - counter ? INT_MAX : counter + count;
}

// A count as the game writes it: a whole number from 0 up that fits an int.
std::optional<int> ReadCount(const nlohmann::json& value) {
    // A number written with a fraction, such as 3.0, is stored as floating point and refused here.
    if (!value.is_number_integer()) return std::nullopt;
    // The parser stores an integer without a minus sign as unsigned. Checking it at 64 bits before
    // the cast keeps 4294967297 from turning into 1.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
        return static_cast<int>(n);
    }
    const auto n = value.get<std::int64_t>();
    if (n < 0 || n > INT_MAX) return std::nullopt;
    return static_cast<int>(n);
}

// Fills the record as it goes, so after a false return it may be half filled and must be thrown
// away, as Decode does. The reason is worded to follow "field 'X' " in Decode's message.
bool ReadField(const nlohmann::json& json, FieldStatistics& field, std::string& why) {
    if (!json.is_object()) {
        why = "is not an object";
        return false;
    }
    // The two arrays run in parallel, so entry k of one must belong to entry k of the other. A new
    // counter needs a place in both and in Encode, or files written by the game would be refused
    // on reading.
    int* const counts[] = {&field.gamesPlayed, &field.bestScore,  &field.highestValue,
                           &field.merges,      &field.explosions, &field.secondChances};
    const char* const names[] = {"played", "best",       "highest",
                                 "merges", "explosions", "secondChances"};
    for (std::size_t k = 0; k < std::size(names); ++k) {
        const auto it = json.find(names[k]);
        if (it == json.end()) {
            why = std::string("lacks \"") + names[k] + "\"";
            return false;
        }
        const std::optional<int> n = ReadCount(*it);
        if (!n) {
            why = std::string("\"") + names[k] + "\" is not a count: " + it->dump();
            return false;
        }
        *counts[k] = *n;
    }
    const auto scores = json.find("scores");
    if (scores == json.end() || !scores->is_array()) {
        why = "\"scores\" is not an array";
        return false;
    }
    if (scores->size() > Statistics::kLastScores) {
        why = "holds " + std::to_string(scores->size()) + " scores, more than the last " +
              std::to_string(Statistics::kLastScores);
        return false;
    }
    for (const nlohmann::json& score : *scores) {
        const std::optional<int> n = ReadCount(score);
        if (!n) {
            why = "a score is not a count: " + score.dump();
            return false;
        }
        // Relies on the counter loop above having read "best" already. EndGame raises the best
        // with each score it stores, so a higher score cannot come from a game.
        if (*n > field.bestScore) {
            why = "a score of " + std::to_string(*n) + " is above the best";
            return false;
        }
        field.lastScores.push_back(*n);
    }
    // EndGame adds a game for each new entry and drops old entries past the limit, so 50 scores
    // with 60 games pass while 3 scores with 2 games do not. The cast cannot wrap, as ReadCount
    // let no negative count through.
    if (field.lastScores.size() > static_cast<std::size_t>(field.gamesPlayed)) {
        why = "holds more scores than games played";
        return false;
    }
    const auto open = json.find("open");
    if (open == json.end() || !open->is_boolean()) {
        why = "\"open\" is not true or false";
        return false;
    }
    field.open = open->get<bool>();
    // EndGame replaces the last score while the entry is open, so an open record needs one to
    // replace.
    if (field.open && field.lastScores.empty()) {
        why = "has an open game without a score";
        return false;
    }
    // The six counters, "scores" and "open" have all been found by now, so a size other than 8
    // means an extra member.
    if (json.size() != std::size(names) + 2) {
        why = "holds a member no game writes";
        return false;
    }
    return true;
}

}  // namespace

namespace Statistics {

// The highest value only goes up, so undoing a merge or losing the cell does not lower it. Rise
// and Spawn events can raise it without touching the counters; kinds not listed change nothing.
void CountAction(FieldStatistics& field, const std::vector<rules::Event>& events) {
    for (const rules::Event& event : events) {
        switch (event.kind) {
            case rules::Event::Kind::Merge:
                Add(field.merges, 1);
                field.highestValue = std::max(field.highestValue, event.value);
                break;
            case rules::Event::Kind::Explode:
                Add(field.explosions, 1);
                break;
            case rules::Event::Kind::Rise:
            case rules::Event::Kind::Spawn:
                field.highestValue = std::max(field.highestValue, event.value);
                break;
            default:
                break;
        }
    }
}

void CountSecondChance(FieldStatistics& field) { Add(field.secondChances, 1); }

void EndGame(FieldStatistics& field, int score) {
    // A negative score would be written out and then refused by ReadCount, which rejects the whole
    // file.
    score = std::max(score, 0);
    if (field.open && !field.lastScores.empty()) {
        // The same game ended again: its entry changes, and gamesPlayed stays as it is.
        field.lastScores.back() = score;
    } else {
        Add(field.gamesPlayed, 1);
        field.lastScores.push_back(score);
        // The new score goes in first and then the oldest leaves, so a 51st entry brings the list
        // back to 50.
        if (field.lastScores.size() > kLastScores) field.lastScores.erase(field.lastScores.begin());
        field.open = true;
    }
    // A replaced score does not take the best back: an entry that goes from 900 to 800 leaves the
    // best at 900.
    field.bestScore = std::max(field.bestScore, score);
}

// The last score stays in the list; with the flag down, the next EndGame appends an entry instead
// of replacing this one.
void NewGame(FieldStatistics& field) { field.open = false; }

int Median(const std::vector<int>& scores) {
    if (scores.empty()) return 0;
    // Sorts a copy, because the caller's list is ordered by age and EndGame drops its front as the
    // oldest.
    std::vector<int> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1) return sorted[middle];
    // The sum is taken in long long, as two large scores can exceed an int. For 10, 20, 25, 40 the
    // middle is 2, and (20 + 25) / 2 gives 22.
    return static_cast<int>((static_cast<long long>(sorted[middle - 1]) + sorted[middle]) / 2);
}

nlohmann::json Encode(const Table& table) {
    nlohmann::json top = nlohmann::json::object();
    for (const auto& [key, field] : table) {
        // Decode refuses a whole text over one unknown key, so such a key is left out here rather
        // than making the file unreadable.
        if (!IsShapeName(key)) continue;
        top[key] = {{"played", field.gamesPlayed},    {"best", field.bestScore},
                    {"highest", field.highestValue},  {"merges", field.merges},
                    {"explosions", field.explosions}, {"secondChances", field.secondChances},
                    {"scores", field.lastScores},     {"open", field.open}};
    }
    return top;
}

std::optional<Table> Decode(const std::string& text, std::string& why) {
    if (text.size() > kMaxFileBytes) {
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    // With exceptions turned off, broken text gives a discarded value, which is not an object
    // either, so the check below catches both cases.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    Table table;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!IsShapeName(it.key())) {
            why = "'" + it.key() + "' is no field's name";
            return std::nullopt;
        }
        // A fresh record for each key, since ReadField appends to the score list.
        FieldStatistics field;
        std::string wrong;
        if (!ReadField(it.value(), field, wrong)) {
            why = "field '" + it.key() + "' " + wrong;
            return std::nullopt;
        }
        table[it.key()] = std::move(field);
    }
    return table;
}

Table ReadFile() {
    Table table;
    BackedFile::Read("statistics", GameConfig::statistics(), kMaxFileBytes,
                     [&table](const std::string& text, std::string& why) {
                         // The outer table is replaced only by a text that decoded in full, so a
                         // refused one leaves no trace in the result.
                         std::optional<Table> read = Decode(text, why);
                         if (read) table = std::move(*read);
                         return read.has_value();
                     });
    return table;
}

bool WriteFile(engine::FileWriter* files, const Table& table) {
    return BackedFile::Write(files, GameConfig::statistics(), Encode(table).dump());
}

}  // namespace Statistics
