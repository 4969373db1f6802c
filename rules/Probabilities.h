// Weighted random choice of spawn values. The weights need not add up to 1: each value's
// chance is its weight over the total, and a draw on a boundary goes to the lower position.
// Any generator with a float Range(min, max), both ends included, serves: the gameplay stream
// (rules::Random) or the engine's.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class Probabilities {
public:
    // One value of `values`, drawn with the weights `probabilities` (same length, not empty).
    template <class Rng, class T>
    static T GetRandomValue(Rng& rng, std::span<const T> values,
                            std::span<const float> probabilities) {
        Check(values.size(), probabilities.size());
        float total = 0;
        for (float p : probabilities) total += p;
        const float r = rng.Range(0.0f, total);
        float sum = 0;
        // The last value takes whatever the others leave; its own weight counts only in the total.
        for (std::size_t k = 0; k + 1 < probabilities.size(); ++k) {
            sum += probabilities[k];
            if (r <= sum) return values[k];
        }
        return values.back();
    }

    // count independent draws, in draw order.
    template <class Rng, class T>
    static std::vector<T> GetRandomValues(Rng& rng, std::span<const T> values,
                                          std::span<const float> probabilities, int count) {
        if (count < 0)
            throw std::invalid_argument("Probabilities: negative count " + std::to_string(count));
        Check(values.size(), probabilities.size());
        std::vector<T> draws;
        draws.reserve(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) draws.push_back(GetRandomValue(rng, values, probabilities));
        return draws;
    }

    // The same for the board's lists.
    template <class Rng, class T>
    static T GetRandomValue(Rng& rng, const std::vector<T>& values,
                            const std::vector<float>& probabilities) {
        return GetRandomValue(rng, std::span<const T>(values),
                              std::span<const float>(probabilities));
    }
    template <class Rng, class T>
    static std::vector<T> GetRandomValues(Rng& rng, const std::vector<T>& values,
                                          const std::vector<float>& probabilities, int count) {
        return GetRandomValues(rng, std::span<const T>(values),
                               std::span<const float>(probabilities), count);
    }

private:
    static void Check(std::size_t valueCount, std::size_t weightCount) {
        if (valueCount == 0 || weightCount == 0)
            throw std::invalid_argument("Probabilities: no values to draw from");
        if (valueCount != weightCount)
            throw std::invalid_argument("Probabilities: " + std::to_string(valueCount) +
                                        " values but " + std::to_string(weightCount) + " weights");
    }
};
