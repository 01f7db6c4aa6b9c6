#pragma once
// How a line destroyer looks, shared by the board's pieces and the help page's picture of
// one: a glow and a rim in its beam's colour round a dark disc, and a white bar along the
// line it clears. Sizes are in cells.
#include "engine/math.h"

namespace scene::destroyer_look {

inline constexpr engine::Color kRowColor = engine::Hex(0xFFB23D);
inline constexpr engine::Color kColumnColor = engine::Hex(0x4DE1FF);
inline constexpr engine::Color kCrossColor = engine::Hex(0xFF5CE1);
inline constexpr engine::Color kDiscColor = engine::Hex(0x1B2357);
inline constexpr engine::Color kBarColor = engine::Hex(0xFFFFFF);
inline constexpr float kGlowAlpha = 0.3f;

inline constexpr float kGlowSize = 0.95f;
inline constexpr float kDiscSize = 0.58f;
inline constexpr float kRimSize = 0.62f;
inline constexpr engine::Vec2 kBarSize{0.42f, 0.1f};

// The beam's flash: a coloured glow round a white core, across the board.
inline constexpr float kBeamGlowAlpha = 0.55f;
inline constexpr float kBeamGlowWidth = 0.9f;
inline constexpr float kBeamCoreWidth = 0.22f;
inline constexpr float kBeamCoreAlpha = 0.95f;

}  // namespace scene::destroyer_look
