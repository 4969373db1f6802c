// The one builder of rule numbers.
#include "app/RuleNumbers.h"

#include "app/Balance.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

rules::Settings BuildRules(int cellsToSpawn, const RuleNumbers& numbers) {
    // Written as !(w >= 0) and not w < 0 so that a NaN, which fails every comparison, is refused
    // too. The empty check also matters below, where weights.back() needs an element.
    if (numbers.weights && (numbers.weights->empty() ||
                            std::any_of(numbers.weights->begin(), numbers.weights->end(),
                                        [](float w) { return !(w >= 0.0f); }) ||
                            std::all_of(numbers.weights->begin(), numbers.weights->end(),
                                        [](float w) { return w == 0.0f; })))
        throw std::invalid_argument("--weights needs non-negative numbers, not all 0");
    std::vector<float> weights(balance::kSpawnWeights.begin(), balance::kSpawnWeights.end());
    if (numbers.weights) weights = *numbers.weights;
    const int top = numbers.topValue.value_or(static_cast<int>(weights.size()));
    // Checked before the resize, where a negative top would turn into a huge size.
    if (top < 2) throw std::invalid_argument("--top must be at least 2");
    // A longer ladder repeats the last weight; a shorter one drops the high ones.
    while (static_cast<int>(weights.size()) < top) weights.push_back(weights.back());
    // With weights {5, 3, 1}, a top of 5 gives {5, 3, 1, 1, 1} and a top of 2 gives {5, 3}.
    weights.resize(static_cast<std::size_t>(top));
    rules::Settings settings;
    // Values and probabilities end up equally long: the weight at index k belongs to the value k +
    // 1.
    for (int v = 1; v <= top; ++v) settings.values.push_back(v);
    settings.probabilities = std::move(weights);
    settings.maxValue = top;
    settings.identicCells = numbers.identicCells.value_or(balance::kIdenticCells);
    if (settings.identicCells < 2) throw std::invalid_argument("--identic must be at least 2");
    settings.cellsToSpawn = numbers.cellsToSpawn.value_or(cellsToSpawn);
    if (settings.cellsToSpawn < 1) throw std::invalid_argument("--spawn must be at least 1");
    return settings;
}
