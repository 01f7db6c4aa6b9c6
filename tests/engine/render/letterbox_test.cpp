#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine::render {
namespace {

struct LetterboxCase {
    const char* name;
    int windowW, windowH;
    Rect expected;
};

TEST(Letterbox, KeepsNineBySixteenCentredOnWholePixels) {
    const LetterboxCase cases[] = {
        {"exact", 720, 1280, {0.0f, 0.0f, 720.0f, 1280.0f}},
        {"exact at 2x", 1440, 2560, {0.0f, 0.0f, 1440.0f, 2560.0f}},
        {"tall phone: bars top and bottom", 1080, 2400, {0.0f, 240.0f, 1080.0f, 1920.0f}},
        {"landscape: bars left and right",
         1920,
         1080,
         {656.0f, 0.0f, 607.5f, 1080.0f}},  // floor(656.25)
        {"square", 1000, 1000, {218.0f, 0.0f, 562.5f, 1000.0f}},
        {"odd width", 721, 1280, {0.0f, 0.0f, 720.0f, 1280.0f}},
        {"odd height", 720, 1283, {0.0f, 1.0f, 720.0f, 1280.0f}},
        {"tiny", 9, 17, {0.0f, 0.0f, 9.0f, 16.0f}},
        {"empty", 0, 600, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Renderer::LetterboxRect(c.windowW, c.windowH, 720, 1280), c.expected) << c.name;
    }
}

TEST(Letterbox, PixelToCanvasUndoesThePlacement) {
    const Rect box = Renderer::LetterboxRect(1920, 1080, 720, 1280);
    const Vec2 topLeft = Renderer::PixelToCanvas(Vec2{box.x, box.y}, box, 720);
    const Vec2 bottomRight = Renderer::PixelToCanvas(Vec2{box.xMax(), box.yMax()}, box, 720);
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 0.0f, 1e-3f);
    EXPECT_NEAR(bottomRight.x, 720.0f, 1e-2f);
    EXPECT_NEAR(bottomRight.y, 1280.0f, 1e-2f);
    // Clicks on the bars fall outside the canvas so input can ignore them.
    EXPECT_LT(Renderer::PixelToCanvas(Vec2{10.0f, 500.0f}, box, 720).x, 0.0f);
}

// Under the dummy video driver windows get a software framebuffer, which is enough to
// check the letterbox of a real window and the window -> canvas mapping.
TEST(WindowRenderer, LetterboxesALandscapeWindow) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        Renderer r;
        ASSERT_TRUE(r.Init(window, 360, 640));
        r.BeginFrame(Hex(0x141826));
        EXPECT_EQ(r.CanvasRect(), Renderer::LetterboxRect(800, 600, 360, 640));
        r.DrawShapeUI(Shape::Circle, Rect{0.0f, 0.0f, 360.0f, 640.0f}, 0.0f, Color{});
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        // Until presented, the frame reads back: the canvas only, in output pixels.
        ASSERT_TRUE(r.ReadPixelsRGB(rgb, w, h)) << SDL_GetError();
        EXPECT_EQ(w, static_cast<int>(std::lround(r.CanvasRect().width)));
        EXPECT_EQ(h, 600);
        const std::size_t centre = (static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) +
                                    static_cast<std::size_t>(w / 2)) *
                                   3;
        EXPECT_EQ(rgb[centre], 255);
        EXPECT_EQ(rgb[3 * 2], 0x14);  // the canvas's corner, outside the circle
        r.EndFrame();
        const Vec2 middle = r.WindowToCanvas(Vec2{400.0f, 300.0f});
        EXPECT_NEAR(middle.x, 180.0f, 1.0f);
        EXPECT_NEAR(middle.y, 320.0f, 1.0f);
        const Vec2 top = r.WindowToCanvas(Vec2{400.0f, 0.0f});
        EXPECT_NEAR(top.y, 0.0f, 1e-3f);
        EXPECT_FALSE(r.ReadPixelsRGB(rgb, w, h));  // a presented back buffer is gone
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// At window sizes where the canvas is a fractional number of pixels wide or tall, a
// full-canvas overlay must still cover every column and row the game draws in.
TEST(WindowRenderer, AFullCanvasOverlayLeavesNoEdgeOfTheGameShowing) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const struct { int w, h; } sizes[] = {{800, 600}, {451, 803}, {1000, 1000}, {333, 700}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        SDL_Window* window =
            SDL_CreateWindow("render test", 0, 0, size.w, size.h, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        {
            Renderer r;
            ASSERT_TRUE(r.Init(window, 720, 1280));
            r.BeginFrame(Hex(0x000000));
            // The game, in red: its board and background reach past the canvas's edges.
            r.DrawShapeUI(Shape::Rect, Rect{-20.0f, -20.0f, 760.0f, 1320.0f}, 0.0f, Hex(0xff0000));
            r.DrawShapeUI(Shape::Rect, Rect{0.0f, 0.0f, 720.0f, 1280.0f}, 0.0f, Hex(0x0000ff));
            std::vector<std::uint8_t> rgb;
            int w = 0, h = 0;
            ASSERT_TRUE(r.ReadPixelsRGB(rgb, w, h)) << SDL_GetError();
            int red = 0;
            for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) red += rgb[i] > 0x80 ? 1 : 0;
            EXPECT_EQ(red, 0);
            r.EndFrame();
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace engine::render
