#pragma once
// The orthographic main camera. Screen points are logical canvas pixels, y down, origin at
// the canvas's top-left (the app shell converts window pixels, letterbox included).
#include "engine/math.h"

namespace engine {

struct Camera {
    Vec3 position{0.0f, 0.0f, -10.0f};
    float orthographicSize = 5.0f;  // half the visible height, in world units
    int pixelWidth = 720;
    int pixelHeight = 1280;

    float aspect() const {
        return static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
    }
    /// World point under a screen point (z = 0).
    Vec3 ScreenToWorldPoint(Vec2 screen) const {
        float h = orthographicSize * 2.0f;
        float w = h * aspect();
        float u = screen.x / static_cast<float>(pixelWidth);
        float v = screen.y / static_cast<float>(pixelHeight);
        return {position.x - w * 0.5f + u * w, position.y + h * 0.5f - v * h, 0.0f};
    }
    Vec2 WorldToScreenPoint(Vec3 world) const {
        float h = orthographicSize * 2.0f;
        float w = h * aspect();
        float u = (world.x - (position.x - w * 0.5f)) / w;
        float v = ((position.y + h * 0.5f) - world.y) / h;
        return {u * static_cast<float>(pixelWidth), v * static_cast<float>(pixelHeight)};
    }
    /// The visible world rectangle.
    Rect WorldRect() const {
        float h = orthographicSize * 2.0f;
        float w = h * aspect();
        return {position.x - w * 0.5f, position.y - h * 0.5f, w, h};
    }
};

}  // namespace engine
