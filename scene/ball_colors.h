#pragma once
// The ball colours the shop sells and the launcher paints, by colour index. Index 0 is the
// free colour every player starts with. Bright, slightly warm tones that read well on the
// dark field.
#include <array>
#include <cstddef>

#include "engine/math.h"

namespace scene {

inline constexpr std::array<engine::Color, 8> kBallColors = {
    engine::Hex(0xF4F1E8),  // pearl
    engine::Hex(0x5CC8FF),  // sky
    engine::Hex(0x5EE6A8),  // mint
    engine::Hex(0xFFD84D),  // lemon
    engine::Hex(0xFF7A6B),  // coral
    engine::Hex(0xB48CFF),  // violet
    engine::Hex(0xFF8FD0),  // rose
    engine::Hex(0xFFA94D),  // amber
};

inline constexpr std::size_t kBallColorCount = kBallColors.size();

}  // namespace scene
