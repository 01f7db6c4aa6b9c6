/*
 * Writes a drawn offscreen frame to a PNG in the test temp directory, decodes it again and
 * compares its size and pixels with what was drawn. A second case expects false when the target
 * directory doesn't exist.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "tests/engine/render/render_fixture.h"

namespace engine::render::test {
namespace {

TEST_F(OffscreenRenderer, SavedPngReadsBackWithTheSamePixels) {
    renderer.BeginFrame(kClear);
    renderer.DrawShapeUI(Shape::Rect, Rect{0.0f, 0.0f, 180.0f, 640.0f}, 0.0f, Hex(0xFF8000));
    Finish();
    const std::string path = ::testing::TempDir() + "render_frame.png";
    ASSERT_TRUE(renderer.SavePNG(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, kW);
    EXPECT_EQ(loaded->h, kH);
    // The decoded surface can have another pixel layout, so it is converted to three bytes per
    // pixel in R, G, B order for the lookup below.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    ASSERT_NE(rgb, nullptr);
    auto pixel = [&](int x, int y) {
        // Rows may be padded, so y advances by pitch rather than by w * 3.
        const auto* p = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    // PNG is lossless, hence tolerance 0.
    EXPECT_TRUE(Near(pixel(10, 10), Rgb{0xFF, 0x80, 0x00}, 0));
    EXPECT_TRUE(Near(pixel(300, 600), kClearRgb, 0));
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
    std::remove(path.c_str());
}

TEST_F(OffscreenRenderer, SavePngReportsAnUnwritablePath) {
    renderer.BeginFrame(kClear);
    Finish();
    EXPECT_FALSE(renderer.SavePNG("/nonexistent-dir/frame.png"));
}

}  // namespace
}  // namespace engine::render::test
