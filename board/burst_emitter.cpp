/*
 * Draws a burst from its elapsed time alone: OnEnable rewinds the clock and poses at once, Update
 * advances it, and Pose sets the shards and the flash afresh. Only the clock and the burst number
 * carry over between calls.
 */
#include "board/burst_emitter.h"

#include <cmath>

#include "engine/world.h"

namespace Ferrowind::Glimra {

namespace {
// Fixed jitter: the shared generator belongs to the game's draws, not to the looks.
constexpr float kSpeedJitter[] = {1.0f, 0.72f, 0.9f,  0.64f, 0.95f, 0.8f,
                                  0.7f, 1.0f,  0.85f, 0.6f,  0.92f, 0.76f};
constexpr float kAngleJitter[] = {0.1f,   -0.2f, 0.15f, 0.0f,   -0.1f, 0.25f,
                                  -0.15f, 0.05f, 0.2f,  -0.25f, 0.1f,  -0.05f};
// Indexes both tables, so they must stay equally long; the thirteenth shard reuses the first
// entry.
constexpr int kJitterCount = static_cast<int>(sizeof kSpeedJitter / sizeof kSpeedJitter[0]);
}  // namespace

void BurstEmitter::OnEnable() {
    elapsed_ = 0.0f;
    ++burstIndex_;
    Pose();
}

void BurstEmitter::Update() {
    // Tested before the step, so the frame that passes lifetime still poses at u = 1, leaving
    // shards at zero scale and alpha.
    if (elapsed_ > lifetime) return;
    elapsed_ += world().time().deltaTime;
    Pose();
}

void BurstEmitter::Pose() {
    const float u = engine::Clamp01(elapsed_ / lifetime);
    const float out = 1.0f - (1.0f - u) * (1.0f - u);  // fast start, soft stop
    const int n = static_cast<int>(shards.size());
    const float turn = static_cast<float>(burstIndex_) * 0.61f;  // each burst a little turned
    for (int i = 0; i < n; ++i) {
        engine::SpriteRenderer* s = shards[static_cast<std::size_t>(i)];
        if (s == nullptr) continue;
        const int j = i % kJitterCount;
        // With 12 shards the slots are 30 degrees apart, and a jitter of 0.25 shifts a shard by
        // 7.5 degrees.
        const float a = turn + (static_cast<float>(i) + kAngleJitter[j]) *
                                   (2.0f * engine::kPi / static_cast<float>(n));
        const float d = reach * kSpeedJitter[j] * out;
        engine::Transform& t = s->transform();
        t.SetLocalPosition({std::cos(a) * d, std::sin(a) * d, 0.0f});
        t.SetLocalRotation(a * engine::kRadToDeg + u * 120.0f);
        const float k = 1.0f - u;
        t.SetLocalScale({k, k, 1.0f});
        s->color.a = k;
    }
    if (flash) {
        const float k = 0.6f + 1.2f * out;
        flash->transform().SetLocalScale({k, k, 1.0f});
        flash->color.a = 0.8f * (1.0f - u) * (1.0f - u);
    }
}

}  // namespace Ferrowind::Glimra
