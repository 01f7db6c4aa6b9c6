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

    /// The generator's whole state, so a saved match draws on exactly where it stopped.
    struct State {
        std::uint64_t state = 0;
        std::uint64_t inc = 0;
    };
    State GetState() const { return {state_, inc_}; }
    void SetState(const State& s) {
        state_ = s.state;
        inc_ = s.inc;
    }

  private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

/// The generator of the running world (see World::Current()).
Random& Rng();

}  // namespace engine
