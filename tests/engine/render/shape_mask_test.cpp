#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/shape_masks.h"

namespace engine::render {
namespace {

constexpr int kSize = 64;

int At(const std::vector<std::uint8_t>& m, int x, int y) {
    return m[static_cast<std::size_t>(y * kSize + x)];
}

// The 9-slice drawing stretches the strips between the corners, so they must not vary
// along the stretched direction or long bars would show smeared corner shading.
TEST(ShapeMasks, NineSliceStripsAreUniformAlongTheirLength) {
    const int corner = static_cast<int>(kSize * kNineSliceCorner);
    for (Shape s : {Shape::RoundedRect, Shape::Beam}) {
        std::vector<std::uint8_t> m;
        RasterizeShapeMask(s, kSize, m);
        for (int across = 0; across < kSize; ++across) {
            for (int along = corner; along < kSize - corner; ++along) {
                ASSERT_EQ(At(m, along, across), At(m, corner, across)) << static_cast<int>(s);
                ASSERT_EQ(At(m, across, along), At(m, across, corner)) << static_cast<int>(s);
            }
        }
    }
}

TEST(ShapeMasks, TriangleFillsExactlyTheLowerLeftHalf) {
    std::vector<std::uint8_t> m;
    RasterizeShapeMask(Shape::Triangle, kSize, m);
    // The legs lie on the square's left and bottom edges, like the collision shape.
    EXPECT_EQ(At(m, 0, kSize / 2 + 8), 255);
    EXPECT_EQ(At(m, kSize / 2 - 8, kSize - 1), 255);
    EXPECT_EQ(At(m, 10, 50), 255);
    EXPECT_EQ(At(m, 50, 10), 0);
    // Symmetric about the diagonal from the top-left to the bottom-right corner.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_NEAR(At(m, x, y), At(m, kSize - 1 - y, kSize - 1 - x), 1);
}

TEST(ShapeMasks, RoundShapesStayInsideAndAreCentred) {
    for (Shape s :
         {Shape::Circle, Shape::Ring, Shape::SoftCircle, Shape::Star, Shape::RoundedSquare}) {
        std::vector<std::uint8_t> m;
        RasterizeShapeMask(s, kSize, m);
        long long sumX = 0, sumW = 0;
        int top = kSize, bottom = -1;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const int a = At(m, x, y);
                sumX += static_cast<long long>(a) * x;
                sumW += a;
                if (a > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GT(sumW, 0) << static_cast<int>(s);
        EXPECT_NEAR(static_cast<double>(sumX) / static_cast<double>(sumW), (kSize - 1) / 2.0, 0.01)
            << static_cast<int>(s);
        EXPECT_NEAR((top + bottom) / 2.0, (kSize - 1) / 2.0, 1.0) << static_cast<int>(s);
    }
    std::vector<std::uint8_t> ring;
    RasterizeShapeMask(Shape::Ring, kSize, ring);
    EXPECT_EQ(At(ring, kSize / 2, kSize / 2), 0);
    EXPECT_EQ(At(ring, 3, kSize / 2), 255);
}

}  // namespace
}  // namespace engine::render
