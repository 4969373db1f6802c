// The gameplay stream's generator and its two ranges.
#include "rules/Random.h"

namespace rules {

namespace {

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t z = seed;
    for (std::uint64_t& word : s_) {
        z += 0x9e3779b97f4a7c15ull;
        std::uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        word = x ^ (x >> 31);
    }
}

std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Multiply-shift with rejection of the short first stretch: every value equally likely.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    const std::uint64_t threshold = (std::uint64_t{1} << 32) % span;
    std::uint64_t product;
    do product = (Next() >> 32) * span;
    while ((product & 0xffffffffull) < threshold);
    return static_cast<int>(min + static_cast<std::int64_t>(product >> 32));
}

float Random::Range(float min, float max) {
    // 24 bits over 2^24 - 1 steps reach both ends exactly.
    const auto bits = static_cast<std::uint32_t>(Next() >> 40);
    return min + (max - min) * (static_cast<float>(bits) / static_cast<float>((1u << 24) - 1));
}

}  // namespace rules
