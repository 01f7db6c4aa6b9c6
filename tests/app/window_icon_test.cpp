// The window's icon is drawn with the game's own shapes and colours.
#include "app/window_icon.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace plinkstone {
namespace {

struct Rgb {
    int r, g, b;
};

// Steps rows by pitch, since SDL may pad them, and columns by three bytes, so it holds only for
// 24-bit surfaces stored red, green, blue. Nothing checks the bounds.
Rgb At(const SDL_Surface& s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch + x * 3;
    return Rgb{p[0], p[1], p[2]};
}

// Each channel may differ by up to 8, so 247 matches 0xFF but 246 does not.
bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

TEST(WindowIcon, IsABrickAndABallWithItsAimOnTheBoardsField) {
    for (int size : {32, 64, 128}) {
        SCOPED_TRACE(size);
        SDL_Surface* icon = DrawWindowIcon(size);
        ASSERT_NE(icon, nullptr) << SDL_GetError();
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        // Points are given on a 64-unit grid and rounded down: (15, 51) reads pixel (7, 25) at
        // size 32 and (30, 102) at 128.
        const auto at = [&](int x64, int y64) {
            return At(*icon, x64 * size / 64, y64 * size / 64);
        };
        EXPECT_TRUE(Near(at(42, 22), Rgb{0xFF, 0xD4, 0x3F}));  // the brick
        EXPECT_TRUE(Near(at(15, 51), Rgb{0xF4, 0xF1, 0xE8}));  // the ball
        EXPECT_TRUE(Near(at(2, 2), Rgb{0x13, 0x1A, 0x40}));    // the field round them
        EXPECT_TRUE(Near(at(60, 60), Rgb{0x13, 0x1A, 0x40}));
        SDL_FreeSurface(icon);
    }
    EXPECT_EQ(DrawWindowIcon(0), nullptr);
}

}  // namespace
}  // namespace plinkstone
