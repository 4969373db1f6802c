// The player's record per field: games played, the best and the median score, the highest
// value reached, the merges, explosions and second chances, and the last scores. Kept in its
// own file beside the saved games (GameConfig::statistics()), with the same atomic write,
// backup and kept-aside rules; the saved games never depend on it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/Game.h"

namespace engine {
class FileWriter;
}

struct FieldStatistics {
    // Games that ended (a game over, or a game with moves thrown away by a restart).
    int gamesPlayed = 0;
    int bestScore = 0;
    // The largest cell value that stood on the field, 0 before the first.
    int highestValue = 0;
    // Counted as the model makes them, in every game on the field, the one in play included
    // (an undone merge stays counted: it was made).
    int merges = 0;
    int explosions = 0;
    int secondChances = 0;
    // The scores of the last games, oldest first; at most Statistics::kLastScores.
    std::vector<int> lastScores;
    // The last score is the field's game in play: it ended, and may still go on (a second
    // chance) or end again (a restart on its full board), which changes that score instead
    // of counting another game.
    bool open = false;

    friend bool operator==(const FieldStatistics&, const FieldStatistics&) = default;
};

namespace Statistics {

// Per field, keyed by the field's Shape name.
using Table = std::map<std::string, FieldStatistics>;

inline constexpr std::size_t kLastScores = 50;
// Larger files are not read: eleven fields of fifty scores are a few kilobytes.
inline constexpr std::size_t kMaxFileBytes = 256u << 10;

// Adds what one finished action of the model did: its merges and explosions, and the values
// it raised or placed.
void CountAction(FieldStatistics& field, const std::vector<rules::Event>& events);
void CountSecondChance(FieldStatistics& field);
// A game ended with `score`: a new entry, or the open one's score replaced.
void EndGame(FieldStatistics& field, int score);
// A new game begins on the field: an open entry is closed for good.
void NewGame(FieldStatistics& field);
// The median of the scores (the mean of the two middle ones, rounded down, for an even
// count); 0 for none.
int Median(const std::vector<int>& scores);

nlohmann::json Encode(const Table& table);
// The table of a statistics text, or nothing with `why` saying what no game writes: not a JSON
// object, a key that is no field's, a member missing, unknown or of the wrong kind, a negative
// count, more scores than kept or than games played, a score above the best.
std::optional<Table> Decode(const std::string& text, std::string& why);

// The table of GameConfig::statistics(), or of its backup when the file does not read whole
// (kept aside with a line); empty when neither reads.
Table ReadFile();
// Writes the table to GameConfig::statistics() and its backup, through `files` or at once.
bool WriteFile(engine::FileWriter* files, const Table& table);

}  // namespace Statistics
