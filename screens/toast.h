#pragma once
// Short on-screen messages, shown one at a time in the order they were asked for. A request
// that repeats the text accepted last is dropped. Reached through Toast::instance.
#include <deque>
#include <string>

#include "engine/behaviour.h"
#include "engine/ui/ui_system.h"
#include "screens/toast_animator.h"

struct AToast {
    std::string msg;
    float time = 0.0f;  // seconds fully shown
};

class Toast : public engine::Behaviour {
  public:
    // --- set by the scene ---
    engine::UIElement* backgroundTransform = nullptr;
    engine::UIElement* messageTransform = nullptr;

    // --- set by code ---
    static inline Toast* instance = nullptr;
    bool isShowing = false;
    ToastAnimator* anim = nullptr;
    std::deque<AToast> queue;
    std::string message;

    void ShowMessage(const std::string& msg, float time);
    void ShowOldestToast();
    void Show(const AToast& aToast);
    void SetMessage(const std::string& msg);
    void Hide();
    void CompleteHiding();
    void RemoveAllToast();
    /// Shows or hides the toast's visible parts (its direct children); the toast's own
    /// object stays active. Hides Component::SetEnabled on purpose: the toast itself is
    /// never disabled.
    void SetEnabled(bool enabled);

    /// How long the take-out animation has before the parts are hidden.
    static constexpr float kHideSeconds = 1.0f;
    /// Background width beyond the text's preferred width, in canvas units.
    static constexpr float kPadding = 30.0f;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    // Pending Hide / CompleteHiding, so RemoveAllToast can cancel them.
    engine::RoutineHandle hideTask_;
    engine::RoutineHandle completeTask_;
};
