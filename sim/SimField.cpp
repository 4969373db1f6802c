// The shipped fields as plain rule data, from the same layouts and numbers the game uses.
#include "sim/SimField.h"

#include "app/Assets.h"
#include "app/Balance.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace sim {
namespace {

// Builds the playable fields from the built-in designs and picks those a name asks for.
// ShippedFields checks the weights, loads each layout and has SettingsFor merge the overrides with
// the design's numbers; SelectFields then filters such a list, using Lower to ignore case. Bad
// overrides and unknown names throw std::invalid_argument, a missing layout std::runtime_error.
std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Expects weights already checked by ShippedFields: extending the ladder reads the last weight, so
// the list must not be empty.
rules::Settings SettingsFor(const balance::FieldDesign& design, const Overrides& overrides) {
    rules::Settings settings;
    std::vector<float> weights(balance::kSpawnWeights.begin(), balance::kSpawnWeights.end());
    if (overrides.weights) weights = *overrides.weights;
    // Without an explicit top the ladder is as long as the weights, so overriding the weights
    // alone can change it.
    int top = overrides.topValue.value_or(static_cast<int>(weights.size()));
    if (top < 2) throw std::invalid_argument("--top must be at least 2");
    // A longer ladder repeats the last weight; a shorter one drops the high ones.
    while (static_cast<int>(weights.size()) < top) weights.push_back(weights.back());
    // Weights 4, 2, 1 become 4, 2, 1, 1, 1 for top 5, and 4, 2 for top 2.
    weights.resize(static_cast<std::size_t>(top));
    // Values run from 1 to top, so the weight of value v sits at index v - 1.
    for (int v = 1; v <= top; ++v) settings.values.push_back(v);
    settings.probabilities = weights;
    settings.maxValue = top;
    settings.identicCells = overrides.identicCells.value_or(balance::kIdenticCells);
    if (settings.identicCells < 2) throw std::invalid_argument("--identic must be at least 2");
    settings.cellsToSpawn = overrides.cellsToSpawn.value_or(design.cellsToSpawn);
    if (settings.cellsToSpawn < 1) throw std::invalid_argument("--spawn must be at least 1");
    return settings;
}

}  // namespace

std::vector<SimField> ShippedFields(const Overrides& overrides) {
    // Runs before any field is built. Writing the test as !(w >= 0) also rejects NaN, for which
    // every such comparison is false.
    if (overrides.weights &&
        (overrides.weights->empty() ||
         std::any_of(overrides.weights->begin(), overrides.weights->end(),
                     [](float w) { return !(w >= 0.0f); }) ||
         std::all_of(overrides.weights->begin(), overrides.weights->end(),
                     [](float w) { return w == 0.0f; })))
        throw std::invalid_argument("--weights needs non-negative numbers, not all 0");
    std::vector<SimField> fields;
    for (const balance::FieldDesign& design : balance::kFields) {
        const std::string asset = std::string("fields/") + design.shape + ".txt";
        auto layout = AssetText(asset);
        if (!layout) throw std::runtime_error("no layout asset " + asset);
        // Settings are made per field because the default spawn count comes from its design.
        fields.push_back({design.shape, design.name, rules::Board::FromLayout(*layout),
                          SettingsFor(design, overrides)});
    }
    return fields;
}

// Returns copies. "all" is tested first, and otherwise the first field whose shape or name matches
// wins.
std::vector<SimField> SelectFields(const std::vector<SimField>& fields, const std::string& which) {
    if (Lower(which) == "all") return fields;
    std::string names;
    for (const SimField& field : fields) {
        if (Lower(which) == Lower(field.shape) || Lower(which) == Lower(field.name))
            return {field};
        // Collected during the search, so the list is complete by the time the error needs it.
        names += (names.empty() ? "" : ", ") + field.name;
    }
    throw std::invalid_argument("unknown field '" + which + "'; choose all or one of " + names);
}

}  // namespace sim
