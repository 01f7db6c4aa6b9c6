#include "board/cell.h"

#include <charconv>

#include "engine/world.h"

namespace Ferrowind::Glimra {

namespace {
engine::Vec3 Mix(engine::Vec3 a, engine::Vec3 b, float t) {
    return a + (b - a) * t;
}
}  // namespace

void Cell::Awake() {
    if (engine::Transform* t = SpriteTransform()) startScale = t->localScale();
}

engine::Transform* Cell::SpriteTransform() const {
    return spriteRenderer ? &spriteRenderer->transform() : nullptr;
}

void Cell::SetCount(int count) {
    if (number == nullptr) return;
    // Every hit of a volley lands here: to_chars, not printf.
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, count).ptr;
    const int digits = static_cast<int>(end - buf);
    number->text.assign(buf, end);  // short: stays in the string's own buffer
    // Late bricks reach three digits: those shrink to the width of two, so they stay
    // inside the brick (a triangle has little room).
    if (numberHeight_ <= 0.0f) numberHeight_ = number->height;
    number->height = digits > 2 ? numberHeight_ * 2.0f / static_cast<float>(digits) : numberHeight_;
}

void Cell::Count(int value) {
    _count = value;
    SetCount(value);
}

engine::Color Cell::Color() const {
    return spriteRenderer ? spriteRenderer->color : engine::Color{};
}

void Cell::Color(engine::Color c) {
    if (spriteRenderer) spriteRenderer->color = c;
}

void Cell::SetColors(const std::vector<engine::Color>& palette, int step) {
    colors = palette;
    colorStep = step;
    Color(GetColorFromCount(_count));
}

engine::Color Cell::GetColorFromCount(int count) const {
    if (colors.empty()) return Color();
    const int n = static_cast<int>(colors.size());
    const float s = static_cast<float>(colorStep);
    for (int i = 1; i < n; ++i) {
        if (colorStep * i > count) {
            float t = (static_cast<float>(count) - s * static_cast<float>(i - 1)) / s;
            return engine::Lerp(colors[i - 1], colors[i], engine::Clamp01(t));
        }
    }
    return colors[n - 1];
}

void Cell::BallHit() {
    // Removal completes at the end of the frame; a brick already on its way out (two balls
    // in one step, or a ball and a sweep) must not count or report a second time.
    if (destructionReported_ || gameObject().isDestroying()) return;
    _count -= 1;
    SetCount(_count);
    Color(GetColorFromCount(_count));
    Punch();
    if (_count <= 0) {
        destructionReported_ = true;
        OnDestroyedByBall.Raise(this);
        world().Destroy(gameObject());
    }
}

void Cell::Punch() {
    // A hit during a punch starts it over: one routine per brick however many balls hit it,
    // so a late-game volley neither piles up routines nor allocates for them.
    punchElapsed_ = 0.0f;
    if (!punching_) StartRoutine(DOPunchScaleRoutine(kPunchAmplitude, kPunchSeconds));
}

engine::Routine Cell::DOPunchScaleRoutine(float amplitude, float time) {
    engine::Transform* t = SpriteTransform();
    if (t == nullptr) co_return;
    punching_ = true;
    const engine::Vec3 midScale = startScale * (1.0f - amplitude);
    const float half = time * 0.5f;
    // In and back out, on the frame clock: it only shows, it never moves a collider.
    while (punchElapsed_ < time) {
        punchElapsed_ += world().time().deltaTime;
        t->SetLocalScale(
            punchElapsed_ < half
                ? Mix(startScale, midScale, engine::Clamp01(punchElapsed_ / half))
                : Mix(midScale, startScale, engine::Clamp01((punchElapsed_ - half) / half)));
        co_await engine::NextFrame{};
    }
    t->SetLocalScale(startScale);
    punching_ = false;
}

void Cell::OnDisable() {
    // Switching off ends the punch routine where it stands.
    if (!punching_) return;
    punching_ = false;
    if (engine::Transform* t = SpriteTransform()) t->SetLocalScale(startScale);
}

engine::ListenerId Cell::AddOnDestroyedByBall(OnDestroyedEventHandler handler) {
    return OnDestroyedByBall.Add(std::move(handler));
}

void Cell::RemoveOnDestroyedByBall(engine::ListenerId id) {
    OnDestroyedByBall.Remove(id);
}

}  // namespace Ferrowind::Glimra
