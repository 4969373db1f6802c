// The gameplay stream: which free slot a spawn takes, which values the queue draws, which cells
// the hammer and the second chance clear. Cosmetic effects draw from the engine's generator, so
// a particle never shifts a game and a seed replays one exactly. xoshiro256** seeded through
// splitmix64: small, fast, and the same sequence with every standard library.
#pragma once

#include <array>
#include <cstdint>

namespace rules {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint64_t SeedValue() const { return seed_; }

    // Integer range: min included, max excluded; an empty range returns min.
    int Range(int min, int max);
    // Float range: both ends included.
    float Range(float min, float max);
    std::uint64_t Next();

private:
    std::array<std::uint64_t, 4> s_{};
    std::uint64_t seed_ = 0;
};

}  // namespace rules
