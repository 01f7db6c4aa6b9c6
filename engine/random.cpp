#include "engine/random.h"

#include "engine/world.h"

namespace engine {

// PCG32 (O'Neill): small, fast and well distributed.
void Random::Seed(std::uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += seed ^ 0x9E3779B97F4A7C15ull;
    NextU32();
}

std::uint32_t Random::NextU32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Range(float a, float b) {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    float u = static_cast<float>(NextU32() >> 8) / 16777215.0f;
    float v = a + (b - a) * u;
    return u >= 1.0f ? b : v;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Lemire's multiply-shift: unbiased enough for spans this small.
    std::uint64_t m = static_cast<std::uint64_t>(NextU32()) * span;
    return static_cast<int>(a + static_cast<std::int64_t>(m >> 32));
}

Random& Rng() {
    return World::Current().random();
}

}  // namespace engine
