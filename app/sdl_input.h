#pragma once
// SDL's mouse, touch and key events as the game's input: canvas points, one pointer slot per
// finger, the back key. Quitting, window events and full screen stay with the shell.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/math.h"

union SDL_Event;

namespace engine {
class Input;
}

namespace plinkstone {

class SdlInput {
  public:
    /// A point of the window (in window points) on the canvas.
    using ToCanvas = std::function<engine::Vec2(engine::Vec2)>;
    /// The window's size in window points (touches arrive as fractions of it).
    using WindowSize = std::function<engine::Vec2()>;

    SdlInput(engine::Vec2 canvasSize, ToCanvas toCanvas, WindowSize windowSize);

    /// Queues what a mouse, touch or back-key event means to the game; ignores the rest.
    void Translate(const SDL_Event& e, engine::Input& input);
    /// Forgets the held button and every finger (the window is going).
    void Reset();

  private:
    bool OnCanvas(engine::Vec2 p) const;
    engine::Vec2 FingerPoint(float fx, float fy) const;
    // The slot of an SDL finger id (the first free one when `claim`), or -1.
    int FingerSlot(std::int64_t fingerId, bool claim);

    engine::Vec2 canvasSize_;
    ToCanvas toCanvas_;
    WindowSize windowSize_;
    bool mouseHeld_ = false;
    std::array<std::int64_t, 10> fingerIds_{};
    std::array<bool, 10> fingerUsed_{};
};

}  // namespace plinkstone
