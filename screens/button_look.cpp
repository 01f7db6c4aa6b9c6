/*
 * Remembers a button's resting look at Start, then redraws it only when its state changes.
 */
#include "screens/button_look.h"

void ButtonLook::Start() {
    if (face != nullptr) {
        faceColor_ = face->color;
        faceY_ = face->rect.y;
    }
    if (content != nullptr) contentY_ = content->rect.y;
}

void ButtonLook::Update() {
    if (button == nullptr) return;
    State s = !button->interactable ? State::Off : button->pressed() ? State::Pressed : State::Idle;
    if (s != state_) Apply(s);
}

// Offsets start from the resting values, not the current ones, so repeated presses never add up.
// Off keeps 40% of the resting alpha.
void ButtonLook::Apply(State s) {
    state_ = s;
    const float sink = s == State::Pressed ? depth : 0.0f;
    if (face != nullptr) {
        face->rect.y = faceY_ + sink;
        engine::Color c = faceColor_;
        if (s == State::Off) c = faceColor_.WithAlpha(faceColor_.a * 0.4f);
        face->color = c;
    }
    if (content != nullptr) content->rect.y = contentY_ + sink;
}
