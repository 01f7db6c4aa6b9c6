#pragma once
// Callback lists. Handlers run in the order they were added. A handler may add or remove
// handlers (itself included) while the list is being raised: the raise in progress still
// calls everything that was registered when it began, and only the next raise sees the
// change. Raising a list without handlers does nothing.
//
// A handler is either an object's member function (removed by naming the same object and
// function again, or with every other registration of that object by RemoveAllOf) or a free
// callable with an id returned by Add.
//
// The rule for behaviours: add in OnEnable, remove in OnDisable. A World's teardown disables
// every behaviour, so nothing is left on a list that outlives the scene.
//
// Removing during a raise allocates nothing: the entry is marked, kept for the raises in
// progress, and the list is compacted once the outermost raise returns.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
  public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class T>
    void Add(T* object, void (T::*method)(Args...)) {
        Entry e;
        e.object = object;
        StoreMethod(e, method);
        e.thunk = [](void* self, const unsigned char* stored, Args... args) {
            void (T::*m)(Args...);
            std::memcpy(&m, stored, sizeof(m));
            (static_cast<T*>(self)->*m)(args...);
        };
        entries_.push_back(std::move(e));
    }

    /// Removes one registration of that object's method (the last one added, as C# does).
    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        Entry probe;
        probe.object = object;
        StoreMethod(probe, method);
        for (std::size_t i = entries_.size(); i-- > 0;) {
            const Entry& e = entries_[i];
            if (e.removedAt == 0 && e.fn == nullptr && e.object == probe.object &&
                std::memcmp(e.method, probe.method, sizeof(probe.method)) == 0) {
                Drop(i);
                return;
            }
        }
    }

    /// Removes every registration of that object, whatever its methods.
    void RemoveAllOf(const void* object) {
        if (object == nullptr) return;
        for (std::size_t i = entries_.size(); i-- > 0;) {
            const Entry& e = entries_[i];
            if (e.removedAt == 0 && e.fn == nullptr && e.object == object) Drop(i);
        }
    }

    ListenerId Add(std::function<void(Args...)> fn) {
        Entry e;
        e.id = ++nextId_;
        e.fn = std::make_unique<std::function<void(Args...)>>(std::move(fn));
        const ListenerId id = e.id;
        entries_.push_back(std::move(e));
        return id;
    }

    void Remove(ListenerId id) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].id == id && entries_[i].removedAt == 0) {
                Drop(i);
                return;
            }
        }
    }

    void Raise(Args... args) const {
        if (entries_.empty()) return;
        const std::uint64_t raise = ++raises_;
        ++depth_;
        // By index: handlers may add entries (the vector may move), and added ones wait.
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Entry& e = entries_[i];
            // Removed before this raise began: gone for it. Removed since: still called.
            if (e.removedAt != 0 && e.removedAt < raise) continue;
            if (e.fn) {
                std::function<void(Args...)>* fn = e.fn.get();  // outlives the call (marked only)
                (*fn)(args...);
            } else {
                void* object = e.object;
                unsigned char method[sizeof(e.method)];
                std::memcpy(method, e.method, sizeof(method));
                e.thunk(object, method, args...);
            }
        }
        if (--depth_ == 0 && marked_) Compact();
    }

    bool HasHandlers() const { return Count() > 0; }
    /// Registrations not removed.
    std::size_t Count() const { return entries_.size() - marked_; }
    void Clear() {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].removedAt == 0) Drop(i);
        }
    }

  private:
    struct Entry {
        void* object = nullptr;
        alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
        void (*thunk)(void*, const unsigned char*, Args...) = nullptr;
        std::unique_ptr<std::function<void(Args...)>> fn;
        ListenerId id = 0;
        std::uint64_t removedAt = 0;  // the latest raise begun when it was removed; 0: kept
    };

    template <class M>
    static void StoreMethod(Entry& e, M method) {
        static_assert(sizeof(M) <= sizeof(e.method), "member pointer too large");
        std::memcpy(e.method, &method, sizeof(M));
    }

    void Drop(std::size_t i) {
        if (depth_ == 0) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        // A raise holds indices into the list: mark now, compact after the outermost one.
        // raises_ is at least 1 here, so a mark is never 0.
        entries_[i].removedAt = raises_;
        ++marked_;
    }

    void Compact() const {
        std::erase_if(entries_, [](const Entry& e) { return e.removedAt != 0; });
        marked_ = 0;
    }

    // Mutable: raising is const for the callers, but it is where marked entries go.
    mutable std::vector<Entry> entries_;
    mutable std::uint64_t raises_ = 0;
    mutable int depth_ = 0;
    mutable std::size_t marked_ = 0;
    ListenerId nextId_ = 0;
};

}  // namespace engine
