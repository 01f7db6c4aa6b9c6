#pragma once
// A button's feel: while a finger holds it the face sinks a little onto its shadow (the
// renderer already shrinks and shades a held button); a button that no longer reacts
// (interactable off) is drawn faded.
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ui/ui_system.h"

class ButtonLook : public engine::Behaviour {
  public:
    engine::UIButton* button = nullptr;
    engine::UIImage* face = nullptr;
    engine::UIElement* content = nullptr;  // sinks with the face
    float depth = 6.0f;

  protected:
    // The scene fills the fields after adding the look, so the resting look is read here.
    void Start() override;
    void Update() override;

  private:
    enum class State { Idle, Pressed, Off };
    void Apply(State s);
    State state_ = State::Idle;
    engine::Color faceColor_;
    float faceY_ = 0.0f;
    float contentY_ = 0.0f;
};
