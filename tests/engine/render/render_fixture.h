#pragma once
// An offscreen renderer plus pixel read-back helpers shared by the render tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/renderer.h"

namespace engine::render::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline constexpr Color kClear = Hex(0x141826);
inline constexpr Rgb kClearRgb{0x14, 0x18, 0x26};

inline bool Near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
inline bool IsClear(Rgb p) {
    return Near(p, kClearRgb, 2);
}
inline bool IsRed(Rgb p) {
    return p.r >= 245 && p.g <= 10 && p.b <= 10;
}

/// Bounding box of pixels differing from the clear colour.
struct InkBounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    float CenterX() const { return (static_cast<float>(left) + static_cast<float>(right)) * 0.5f; }
    float CenterY() const { return (static_cast<float>(top) + static_cast<float>(bottom)) * 0.5f; }
};

/// A pixel of an RGB read-back `width` pixels wide.
inline Rgb PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
}

/// Ink bounds of a read-back within the window [x0, x1) x [y0, y1).
inline InkBounds InkIn(const std::vector<std::uint8_t>& pixels, int width, int x0, int y0, int x1,
                       int y1) {
    InkBounds b;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (IsClear(PixelAt(pixels, width, x, y))) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

class OffscreenRenderer : public ::testing::Test {
  protected:
    static constexpr int kW = 360;
    static constexpr int kH = 640;

    void SetUp() override { ASSERT_TRUE(renderer.Init(nullptr, kW, kH)); }

    /// Ends the frame and reads it back.
    void Finish() {
        renderer.EndFrame();
        ASSERT_TRUE(renderer.ReadPixelsRGB(pixels, width, height));
        ASSERT_EQ(width, kW);
        ASSERT_EQ(height, kH);
    }

    Rgb At(int x, int y) const { return PixelAt(pixels, width, x, y); }

    InkBounds Ink(int x0, int y0, int x1, int y1) const {
        return InkIn(pixels, width, x0, y0, x1, y1);
    }
    InkBounds InkAll() const { return Ink(0, 0, width, height); }

    Renderer renderer;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

}  // namespace engine::render::test
