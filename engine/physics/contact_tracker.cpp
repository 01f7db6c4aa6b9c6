#include "engine/physics/contact_tracker.h"

#include <cstring>

namespace engine::physics {

ContactTracker::ContactTracker() {
    pairs_.reserve(1024);
    next_.reserve(1024);
    touches_.reserve(4096);
    pending_.reserve(4096);
    touchKeys_.reserve(4096);
    pendingKeys_.reserve(4096);
    sortedTouches_.reserve(4096);
}

std::uint64_t ContactTracker::Key(std::uint32_t serialA, std::uint32_t serialB, bool trigger) {
    std::uint64_t lo = std::min(serialA, serialB);
    std::uint64_t hi = std::max(serialA, serialB);
    return (lo << 33) | (hi << 1) | (trigger ? 1u : 0u);
}

std::uint64_t ContactTracker::WhenKey(float time, std::uint32_t order) {
    // IEEE floats sort as sign-magnitude integers: flip every bit of a negative, the sign bit
    // of the rest. Adding 0 turns -0 into +0, which compare equal as floats.
    const float canonical = time + 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &canonical, sizeof bits);  // the browser build's library has no bit_cast
    const std::uint32_t ordered = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return (static_cast<std::uint64_t>(ordered) << 32) | order;
}

void ContactTracker::Add(PairTouch touch) {
    touch.order = order_++;
    touches_.push_back(touch);
}

void ContactTracker::SortTouches() {
    touchKeys_.clear();
    for (std::size_t k = 0; k < touches_.size(); ++k) {
        const PairTouch& t = touches_[k];
        touchKeys_.push_back({t.key, WhenKey(t.time, t.order), static_cast<std::uint32_t>(k)});
    }
    std::sort(touchKeys_.begin(), touchKeys_.end(), [](const TouchKey& a, const TouchKey& b) {
        return a.key != b.key ? a.key < b.key : a.when < b.when;
    });
    // One record per pair: its first touch of the step.
    sortedTouches_.clear();
    for (std::size_t k = 0; k < touchKeys_.size(); ++k) {
        if (k > 0 && touchKeys_[k].key == touchKeys_[k - 1].key) continue;
        sortedTouches_.push_back(touches_[touchKeys_[k].index]);
    }
    touches_.swap(sortedTouches_);
}

void ContactTracker::Emit(const PairTouch& t, EventKind kind, float time) {
    Pending p{time, static_cast<std::uint32_t>(pending_.size()), t.event};
    p.order = t.order;
    p.event.kind = kind;
    pending_.push_back(p);
}

}  // namespace engine::physics
