// The shipped fields as plain rule data, from the same layouts and numbers the game uses.
#include "sim/SimField.h"

#include "app/Assets.h"
#include "app/Balance.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace sim {
namespace {

// Lets SelectFields compare names in any case by lowering a copy, so the caller's text stays as
// typed.
std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<SimField> ShippedFields(const Overrides& overrides) {
    std::vector<SimField> fields;
    for (const balance::FieldDesign& design : balance::kFields) {
        const std::string asset = std::string("fields/") + design.shape + ".txt";
        auto layout = AssetText(asset);
        // A missing layout ends the whole call, so the list never comes back with a field left out
        // and its positions follow kFields.
        if (!layout) throw std::runtime_error("no layout asset " + asset);
        fields.push_back({design.shape, design.name, rules::Board::FromLayout(*layout),
                          BuildRules(design.cellsToSpawn, overrides)});
    }
    return fields;
}

// The first match wins and comes back as a list of one, so Run then numbers that field 0 when it
// derives its seeds.
std::vector<SimField> SelectFields(const std::vector<SimField>& fields, const std::string& which) {
    if (Lower(which) == "all") return fields;
    std::string names;
    for (const SimField& field : fields) {
        if (Lower(which) == Lower(field.shape) || Lower(which) == Lower(field.name)) return {field};
        names += (names.empty() ? "" : ", ") + field.name;
    }
    throw std::invalid_argument("unknown field '" + which + "'; choose all or one of " + names);
}

}  // namespace sim
