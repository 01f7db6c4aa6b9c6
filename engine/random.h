#pragma once
// The one shared random generator. Our own generator and draws (not <random>'s
// distributions) so a seed gives the same sequence on every platform, the browser included.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint32_t NextU32();
    /// Uniform float in [a, b], both ends possible.
    float Range(float a, float b);
    /// Uniform integer in [a, b): a .. b-1. An empty or inverted range yields a.
    int Range(int a, int b);

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

/// The generator of the running world (see World::Current()).
Random& Rng();

}  // namespace engine
