/*
 * Renders the icon offscreen at the requested size, reads the pixels back and copies them into a
 * new SDL surface. Every failure along the way returns null, and the local renderer is released on
 * return.
 */
#include "app/window_icon.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/render/renderer.h"

namespace plinkstone {
namespace {
using engine::Color;
using engine::Hex;
using engine::Rect;
using engine::render::Shape;

constexpr Color kField = Hex(0x131A40);
constexpr Color kBrick = Hex(0xFFD43F);  // the board's "sun" brick
constexpr Color kBall = Hex(0xF4F1E8);   // the free ball colour
}  // namespace

SDL_Surface* DrawWindowIcon(int size) {
    if (size <= 0) return nullptr;
    engine::render::Renderer r;
    if (!r.Init(nullptr, size, size)) return nullptr;
    // Scales the 64-unit layout to the requested size: at 32 pixels u is 0.5, so the 32-unit brick
    // is 16 pixels wide.
    const float u = static_cast<float>(size) / 64.0f;  // drawn on a 64-unit square
    r.BeginFrame(kField);
    r.DrawShapeUI(Shape::RoundedSquare, Rect{26 * u, 6 * u, 32 * u, 32 * u}, 0.0f, kBrick);
    for (int i = 0; i < 3; ++i) {
        // Each dot steps 5 units right and 6 up while fading: left edges 21, 26, 31 and alphas
        // 0.85, 0.65, 0.45.
        const float t = static_cast<float>(i);
        r.DrawShapeUI(Shape::Circle, Rect{(21 + 5 * t) * u, (40 - 6 * t) * u, 4 * u, 4 * u}, 0.0f,
                      kBall.WithAlpha(0.85f - 0.2f * t));
    }
    r.DrawShapeUI(Shape::Circle, Rect{8 * u, 44 * u, 14 * u, 14 * u}, 0.0f, kBall);
    r.EndFrame();
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    if (!r.ReadPixelsRGB(rgb, w, h) || w != size || h != size) return nullptr;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (icon == nullptr) return nullptr;
    for (int y = 0; y < h; ++y) {
        // Copied row by row because the surface's pitch may exceed w * 3 through padding.
        std::memcpy(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch,
                    &rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3],
                    static_cast<std::size_t>(w) * 3);
    }
    return icon;
}

}  // namespace plinkstone
