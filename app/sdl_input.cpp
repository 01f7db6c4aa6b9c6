/*
 * Turns SDL mouse, touch and back-key events into presses, moves and releases queued on an
 * engine::Input, in canvas points. Translate converts each position through the two callbacks
 * given at construction. The mouse reports as pointer 0, and a finger reports as the slot it holds
 * from its press until its release. A press must start on the canvas, but the moves and release
 * that follow it are passed on wherever they happen.
 */
#include "app/sdl_input.h"

#include <SDL.h>

#include <utility>

#include "engine/input.h"

namespace plinkstone {

SdlInput::SdlInput(engine::Vec2 canvasSize, ToCanvas toCanvas, WindowSize windowSize)
    : canvasSize_(canvasSize), toCanvas_(std::move(toCanvas)), windowSize_(std::move(windowSize)) {}

bool SdlInput::OnCanvas(engine::Vec2 p) const {
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= canvasSize_.x && p.y <= canvasSize_.y;
}

engine::Vec2 SdlInput::FingerPoint(float fx, float fy) const {
    // Asked anew for each touch, so a resized window is followed. In a 450 x 800 window a touch at
    // (0.5, 0.25) is window point (225, 200), which toCanvas_ then maps.
    const engine::Vec2 size = windowSize_();
    return toCanvas_(engine::Vec2{fx * size.x, fy * size.y});
}

int SdlInput::FingerSlot(std::int64_t fingerId, bool claim) {
    for (std::size_t i = 0; i < fingerIds_.size(); ++i) {
        // A freed slot keeps its old id, and unused ones hold 0, so an id counts only while
        // fingerUsed_ is set.
        if (fingerUsed_[i] && fingerIds_[i] == fingerId) return static_cast<int>(i);
    }
    if (!claim) return -1;
    for (std::size_t i = 0; i < fingerIds_.size(); ++i) {
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingerIds_[i] = fingerId;
            return static_cast<int>(i);
        }
    }
    // With ten fingers down an eleventh gets no slot; its press is dropped, and so are its later
    // moves and release.
    return -1;
}

// Queues no releases. Moves and releases of forgotten pointers are then ignored until a new press.
void SdlInput::Reset() {
    mouseHeld_ = false;
    fingerUsed_.fill(false);
}

void SdlInput::Translate(const SDL_Event& e, engine::Input& input) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.repeat == 0 &&
                (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
                input.QueueBackKey();
            }
            break;
        // Touches also arrive as emulated mouse events (SDL_TOUCH_MOUSEID); those are skipped so
        // a tap is one press, not two.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                const engine::Vec2 p = toCanvas_(
                    engine::Vec2{static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                if (OnCanvas(p)) {  // a press on the letterbox bars is nobody's
                    mouseHeld_ = true;
                    input.QueuePress(p, 0);
                }
            }
            break;
        case SDL_MOUSEMOTION:
            // Hovering, and drags that began off the canvas, queue nothing.
            if (mouseHeld_ && e.motion.which != SDL_TOUCH_MOUSEID) {
                input.QueueMove(toCanvas_(engine::Vec2{static_cast<float>(e.motion.x),
                                                       static_cast<float>(e.motion.y)}),
                                0);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (mouseHeld_ && e.button.button == SDL_BUTTON_LEFT &&
                e.button.which != SDL_TOUCH_MOUSEID) {
                mouseHeld_ = false;
                input.QueueRelease(toCanvas_(engine::Vec2{static_cast<float>(e.button.x),
                                                          static_cast<float>(e.button.y)}),
                                   0);
            }
            break;
        case SDL_FINGERDOWN: {
            const engine::Vec2 p = FingerPoint(e.tfinger.x, e.tfinger.y);
            // Checked before claiming, so a touch on the bars uses up no slot.
            if (!OnCanvas(p)) break;
            const int slot = FingerSlot(e.tfinger.fingerId, true);
            if (slot >= 0) input.QueuePress(p, slot);
            break;
        }
        case SDL_FINGERMOTION: {
            const int slot = FingerSlot(e.tfinger.fingerId, false);
            if (slot >= 0) input.QueueMove(FingerPoint(e.tfinger.x, e.tfinger.y), slot);
            break;
        }
        case SDL_FINGERUP: {
            const int slot = FingerSlot(e.tfinger.fingerId, false);
            if (slot >= 0) {
                input.QueueRelease(FingerPoint(e.tfinger.x, e.tfinger.y), slot);
                // Freed only after the release is queued under this slot; the next finger may then
                // reuse the number.
                fingerUsed_[static_cast<std::size_t>(slot)] = false;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace plinkstone
