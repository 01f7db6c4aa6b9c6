#pragma once
// Turns "these pairs touched during this step" into begin / stay / end events, once per pair
// and step, sorted by when they happened.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics/collision_world.h"

namespace engine::physics {

struct PairTouch {
    std::uint64_t key = 0;  // both shapes' creation serials plus the trigger bit
    float time = 0.0f;      // within the step, 0..1; earlier touches of one pair win
    std::uint32_t order = 0;
    bool trigger = false;
    PhysicsEvent event;  // kind is filled in when events are built
};

class ContactTracker {
  public:
    ContactTracker();

    static std::uint64_t Key(std::uint32_t serialA, std::uint32_t serialB, bool trigger);
    void Add(PairTouch touch);
    /// The touches added so far this step, in the order they came.
    std::size_t TouchCount() const { return touches_.size(); }
    const PairTouch& TouchAt(std::size_t i) const { return touches_[i]; }

    /// Builds this step's events. A known pair that was not touched this step ends unless
    /// `carry(a, b)` says neither side moved or changed, in which case it simply goes on.
    template <class Carry>
    void Finish(Carry&& carry, std::vector<PhysicsEvent>& events);

    void ForgetAll() { pairs_.clear(); }

  private:
    struct Pending {
        float time;
        std::uint32_t order;
        PhysicsEvent event;
    };
    // The sorts move these small records instead of whole events, and compare whole integers
    // instead of a time and then an order: the same comparisons on the same keys give the
    // same order, ties included, with fewer branches and less copying.
    struct TouchKey {
        std::uint64_t key;
        std::uint64_t when;  // WhenKey of the time and the order
        std::uint32_t index;
    };
    struct PendingKey {
        std::uint64_t when;
        std::uint32_t index;
    };
    /// Orders as (time, order) does: the time's bits made to sort as integers, then the order.
    static std::uint64_t WhenKey(float time, std::uint32_t order);
    void Emit(const PairTouch& t, EventKind kind, float time);
    void SortTouches();

    std::vector<PairTouch> pairs_;  // sorted by key: the pairs touching after the last step
    std::vector<PairTouch> next_;
    std::vector<PairTouch> touches_;
    std::vector<Pending> pending_;
    std::vector<TouchKey> touchKeys_;
    std::vector<PendingKey> pendingKeys_;
    std::vector<PairTouch> sortedTouches_;
    std::uint32_t order_ = 0;
};

template <class Carry>
void ContactTracker::Finish(Carry&& carry, std::vector<PhysicsEvent>& events) {
    SortTouches();
    next_.clear();
    pending_.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < touches_.size()) {
        if (j == touches_.size() || (i < pairs_.size() && pairs_[i].key < touches_[j].key)) {
            const PairTouch& old = pairs_[i++];
            if (carry(old.event.a, old.event.b)) {
                next_.push_back(old);
                if (!old.trigger) Emit(old, EventKind::ContactStay, 0.0f);
            } else {
                Emit(old, old.trigger ? EventKind::TriggerEnd : EventKind::ContactEnd, -1.0f);
            }
        } else if (i == pairs_.size() || touches_[j].key < pairs_[i].key) {
            const PairTouch& t = touches_[j++];
            next_.push_back(t);
            Emit(t, t.trigger ? EventKind::TriggerBegin : EventKind::ContactBegin, t.time);
        } else {
            const PairTouch& t = touches_[j++];
            ++i;
            next_.push_back(t);
            if (!t.trigger) Emit(t, EventKind::ContactStay, t.time);
        }
    }
    pendingKeys_.clear();
    for (std::size_t k = 0; k < pending_.size(); ++k)
        pendingKeys_.push_back(
            {WhenKey(pending_[k].time, pending_[k].order), static_cast<std::uint32_t>(k)});
    std::sort(pendingKeys_.begin(), pendingKeys_.end(),
              [](const PendingKey& a, const PendingKey& b) { return a.when < b.when; });
    events.clear();
    for (const PendingKey& k : pendingKeys_) events.push_back(pending_[k.index].event);
    pairs_.swap(next_);
    touches_.clear();
    order_ = 0;
}

}  // namespace engine::physics
