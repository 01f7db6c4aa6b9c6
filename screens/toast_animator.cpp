/*
 * Moves one progress value towards 0 or 1 and derives the toast's position and transparency from
 * it. SetBool only picks the direction, so a reversal midway carries on from the current progress.
 * Apply works from the stored base height and original alphas, so rounding errors don't build up
 * over repeated toasts.
 */
#include "screens/toast_animator.h"

#include <functional>

#include "engine/world.h"

void ToastAnimator::SetBool(std::string_view name, bool value) {
    if (name == "show") show_ = value;
}

bool ToastAnimator::GetBool(std::string_view name) const {
    return name == "show" && show_;
}

void ToastAnimator::Awake() {
    if (auto* e = gameObject().GetComponent<engine::UIElement>()) baseY_ = e->rect.y;
}

void ToastAnimator::Collect() {
    // The toast's parts never change after the scene is built, so one walk is enough.
    collected_ = true;
    // The alphas read here count as fully visible, so this must run before the first Apply
    // overwrites them.
    faded_.clear();
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        for (const auto& c : o.components()) {
            if (auto* img = dynamic_cast<engine::UIImage*>(c.get())) {
                faded_.push_back({img, nullptr, img->color.a});
            } else if (auto* txt = dynamic_cast<engine::UIText*>(c.get())) {
                faded_.push_back({nullptr, txt, txt->color.a});
            }
        }
        for (engine::GameObject* child : o.children()) walk(*child);
    };
    walk(gameObject());
}

void ToastAnimator::Update() {
    const float target = show_ ? 1.0f : 0.0f;
    // Progress starts at its hidden target of 0, so the collected_ test is what lets the first
    // frame through to apply the hidden look.
    if (progress_ == target && collected_) return;
    if (!collected_) Collect();
    const float dt = world().time().deltaTime;
    const float span = show_ ? showSeconds : hideSeconds;
    // A 0.05 s frame in a 0.25 s span advances by 0.2; a span of zero finishes in one frame
    // instead of dividing by zero.
    const float step = span > 0.0f ? dt / span : 1.0f;
    progress_ = show_ ? engine::Clamp01(progress_ + step) : engine::Clamp01(progress_ - step);
    Apply();
}

void ToastAnimator::Apply() {
    // Ease out: quick at first, settling gently.
    const float p = progress_;
    // At p = 0.5 this gives 0.75, so a rise of 48 leaves the toast 12 from its base height.
    const float eased = 1.0f - (1.0f - p) * (1.0f - p);
    if (auto* e = gameObject().GetComponent<engine::UIElement>()) {
        e->rect.y = baseY_ + rise * (1.0f - eased);
    }
    for (Faded& f : faded_) {
        if (f.image != nullptr) f.image->color.a = f.alpha * eased;
        if (f.text != nullptr) f.text->color.a = f.alpha * eased;
    }
}
