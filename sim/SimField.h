// The fields a simulation plays and the rule numbers it plays them with: the game's own
// designers' numbers, each of which a designer may override from the command line.
#pragma once

#include "app/RuleNumbers.h"
#include "rules/Board.h"
#include "rules/Settings.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct SimField {
    // The shape's name (the saved-game key) and the name on its button.
    std::string shape;
    std::string name;
    rules::Board board;
    rules::Settings settings;
};

// What a designer wants to try instead of the shipped numbers; unset means as shipped.
using Overrides = RuleNumbers;

// Every shipped field with the overrides applied, in the order of the main screen. Throws
// std::invalid_argument for overrides no game could run with.
std::vector<SimField> ShippedFields(const Overrides& overrides);

// The fields a --field argument names: "all", a shape ("CustomField_6") or a button name
// ("Spiral"), case-insensitive. Throws std::invalid_argument naming the choices otherwise.
std::vector<SimField> SelectFields(const std::vector<SimField>& fields, const std::string& which);

}  // namespace sim
