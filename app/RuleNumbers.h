// The rule numbers the game and the balance simulator both play with, built in one place: plain
// data over the designers' balance, so a tool links it without the scene.
#pragma once

#include "rules/Settings.h"

#include <optional>
#include <vector>

// What a designer tries instead of the shipped numbers; unset means as shipped.
struct RuleNumbers {
    std::optional<std::vector<float>> weights;
    std::optional<int> identicCells;
    // The ladder's length; its top value explodes.
    std::optional<int> topValue;
    std::optional<int> cellsToSpawn;
};

// The one builder of rule numbers, for the game and the simulator alike: the designed ladder
// 1..top with its spawn weights (a longer ladder repeats the last weight), groups of
// identicCells merging, the top exploding, and `cellsToSpawn` per turn unless overridden.
// Throws std::invalid_argument for numbers no game could run with.
rules::Settings BuildRules(int cellsToSpawn, const RuleNumbers& numbers = {});
