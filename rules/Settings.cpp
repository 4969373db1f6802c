// The value rule and the spawnable part of the ladder.
#include "rules/Settings.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace rules {

int RaisedMaxCellValue(const std::vector<int>& values, int maxCellValue, int v) {
    if (values.empty()) return maxCellValue;
    if (maxCellValue < 0 || maxCellValue >= static_cast<int>(values.size()))
        throw std::out_of_range("MaxCellValue " + std::to_string(maxCellValue) +
                                " lies outside the value ladder of " +
                                std::to_string(values.size()) + " entries");
    // With a ladder of 1 to 9 and a count of 3, values[3] is 4: v = 5 gives 4, while v = 4 or v =
    // 10 leaves 3. At a count of 8 the two tests exclude each other, so the count stops there.
    if (values[static_cast<std::size_t>(maxCellValue)] < v && v <= values.back())
        return maxCellValue + 1;
    return maxCellValue;
}

namespace {

template <class T>
std::span<const T> Prefix(const std::vector<T>& list, int count) {
    // A negative count becomes 0 before the unsigned cast. The span only views the list, so it
    // must not outlive it.
    return std::span<const T>(list).first(
        std::min(static_cast<std::size_t>(std::max(count, 0)), list.size()));
}

}  // namespace

std::span<const int> SpawnableValues(const Settings& settings, int maxCellValue) {
    return Prefix(settings.values, maxCellValue);
}

std::span<const float> SpawnableWeights(const Settings& settings, int maxCellValue) {
    return Prefix(settings.probabilities, maxCellValue);
}

// A count of 0 or less becomes 2. An empty ladder also gets past the first test, and stays empty
// whatever is returned; DrawQueue throws on it.
int EnsureSpawnable(const Settings& settings, int maxCellValue) {
    if (!SpawnableValues(settings, maxCellValue).empty()) return maxCellValue;
    return std::max(2, maxCellValue);
}

}  // namespace rules
