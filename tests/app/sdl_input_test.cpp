// The window's mouse, touches and keys reach the game's input as a player means them: canvas
// points, the letterbox bars belonging to nobody, a touch counted once, one slot per finger.
#include "app/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input.h"

namespace {

using engine::Vec2;

// A 440 x 640 window with a 40-point bar on the left: the 720 x 1280 canvas at half size.
plinkstone::SdlInput MakeInput() {
    return plinkstone::SdlInput(
        Vec2{720.0f, 1280.0f},
        [](Vec2 p) {
            return Vec2{(p.x - 40.0f) * 2.0f, p.y * 2.0f};
        },
        [] {
            return Vec2{440.0f, 640.0f};
        });
}

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
    }
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float fx, float fy) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = fx;
    e.tfinger.y = fy;
    return e;
}

SDL_Event Key(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

TEST(SdlInput, AMouseDragArrivesInCanvasPoints) {
    plinkstone::SdlInput sdl = MakeInput();
    engine::Input input;
    sdl.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 140, 100), input);
    sdl.Translate(Mouse(SDL_MOUSEMOTION, 150, 120), input);
    input.BeginFrame();
    EXPECT_TRUE(input.pointerDownThisFrame());
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 220.0f);
    EXPECT_FLOAT_EQ(input.pointerPosition().y, 240.0f);
    sdl.Translate(Mouse(SDL_MOUSEBUTTONUP, 160, 130), input);
    input.BeginFrame();
    EXPECT_TRUE(input.pointerUpThisFrame());
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 240.0f);
}

TEST(SdlInput, PressesOnTheBarsAndTouchEmulatedClicksAreNobodys) {
    plinkstone::SdlInput sdl = MakeInput();
    engine::Input input;
    // On the bar: the press, and the drag and release that follow it, are dropped.
    sdl.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 20, 100), input);
    sdl.Translate(Mouse(SDL_MOUSEMOTION, 150, 100), input);
    sdl.Translate(Mouse(SDL_MOUSEBUTTONUP, 150, 100), input);
    // A touch also arrives as a mouse click; only the touch counts.
    sdl.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 140, 100, SDL_TOUCH_MOUSEID), input);
    input.BeginFrame();
    EXPECT_FALSE(input.pointerDownThisFrame());
    EXPECT_FALSE(input.pointerHeld());
    // A finger on the bar is dropped too.
    sdl.Translate(Finger(SDL_FINGERDOWN, 7, 0.05f, 0.5f), input);
    input.BeginFrame();
    EXPECT_FALSE(input.pointerHeld());
}

TEST(SdlInput, EachFingerHasItsOwnSlotAndALiftedOneFreesIt) {
    plinkstone::SdlInput sdl = MakeInput();
    engine::Input input;
    sdl.Translate(Finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f), input);
    input.BeginFrame();
    ASSERT_TRUE(input.pointerDownThisFrame());
    EXPECT_EQ(input.firstFingerId(), 0);
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 360.0f);  // (0.5 * 440 - 40) * 2
    EXPECT_FLOAT_EQ(input.pointerPosition().y, 640.0f);

    sdl.Translate(Finger(SDL_FINGERDOWN, 2002, 0.6f, 0.6f), input);
    sdl.Translate(Finger(SDL_FINGERMOTION, 2002, 0.9f, 0.9f), input);  // not the aiming finger
    input.BeginFrame();
    EXPECT_TRUE(input.otherFingerDownThisFrame());
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 360.0f);

    sdl.Translate(Finger(SDL_FINGERUP, 1001, 0.5f, 0.5f), input);
    sdl.Translate(Finger(SDL_FINGERUP, 2002, 0.9f, 0.9f), input);
    input.BeginFrame();
    EXPECT_TRUE(input.pointerUpThisFrame());
    // A new finger takes the first slot again.
    sdl.Translate(Finger(SDL_FINGERDOWN, 3003, 0.5f, 0.25f), input);
    input.BeginFrame();
    input.BeginFrame();
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.firstFingerId(), 0);
    EXPECT_FLOAT_EQ(input.pointerPosition().y, 320.0f);
}

TEST(SdlInput, EscapeAndTheAndroidBackKeyAreTheBackKeyOncePerPress) {
    struct Case {
        SDL_Keycode key;
        Uint8 repeat;
        bool back;
    };
    for (const Case& c : {Case{SDLK_ESCAPE, 0, true}, Case{SDLK_AC_BACK, 0, true},
                          Case{SDLK_ESCAPE, 1, false}, Case{SDLK_SPACE, 0, false}}) {
        plinkstone::SdlInput sdl = MakeInput();
        engine::Input input;
        sdl.Translate(Key(c.key, c.repeat), input);
        input.BeginFrame();
        EXPECT_EQ(input.backKeyDown(), c.back)
            << SDL_GetKeyName(c.key) << " repeat " << int(c.repeat);
    }
}

}  // namespace
