// The global random generator of the platform, seedable so that runs can be replayed.
// Its own distributions keep a seed's sequence the same on every standard library.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 5489u) { Seed(seed); }
    void Seed(std::uint64_t seed) {
        engine_.seed(seed);
        seed_ = seed;
    }
    std::uint64_t SeedValue() const { return seed_; }

    // Integer range: min included, max excluded; an empty range returns min.
    int Range(int min, int max);
    // Float range: both ends included.
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    float Value();

private:
    std::mt19937_64 engine_;
    std::uint64_t seed_ = 0;
};

}  // namespace engine
