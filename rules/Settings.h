// The designers' rule numbers, and the two rules that follow how far up the value ladder a game
// has come: which values may spawn, and when that range grows.
#pragma once

#include <span>
#include <vector>

namespace rules {

struct Settings {
    // The value ladder, rising; a value's position in it indexes the spawn weights.
    std::vector<int> values;
    std::vector<float> probabilities;
    // Smallest group of equal connected cells that merges.
    int identicCells = 4;
    // A group of this value explodes instead of rising.
    int maxValue = 9;
    // Cells spawned per turn: the length of the next-cell queue, and the hammer's count.
    int cellsToSpawn = 3;
};

// The value rule, run on every value a cell receives: the count of spawnable values
// (maxCellValue) moves up one step when v passes values[maxCellValue] and stays within the
// ladder. At most one step per value. Throws when maxCellValue lies outside a non-empty ladder.
int RaisedMaxCellValue(const std::vector<int>& values, int maxCellValue, int v);

// The first maxCellValue entries of the ladder (all of it when shorter), and their weights.
std::span<const int> SpawnableValues(const Settings& settings, int maxCellValue);
std::span<const float> SpawnableWeights(const Settings& settings, int maxCellValue);

// A continued game may start with nothing unlocked (a count of 0 right after start-up): the
// draw then takes at least the two lowest values, as a new game does. Returns the count to use.
int EnsureSpawnable(const Settings& settings, int maxCellValue);

}  // namespace rules
