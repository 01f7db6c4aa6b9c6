#pragma once
// Callback lists. Handlers run in the order they were added; a raise walks a snapshot, so a
// handler may add or remove handlers (itself included) while the list is being raised: the
// raise in progress still calls everything that was registered when it began, and only the
// next raise sees the change. Raising a list without handlers does nothing.
//
// A handler is either an object's member function (removed by naming the same object and
// function again) or a free callable with an id returned by Add.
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
    template <class T>
    void Add(T* object, void (T::*method)(Args...)) {
        Entry e;
        e.object = object;
        StoreMethod(e, method);
        e.thunk = [](const Entry& self, Args... args) {
            void (T::*m)(Args...);
            std::memcpy(&m, self.method, sizeof(m));
            (static_cast<T*>(self.object)->*m)(args...);
        };
        Mutable().push_back(std::move(e));
    }

    /// Removes one registration of that object's method (the last one added, as C# does).
    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        Entry probe;
        probe.object = object;
        StoreMethod(probe, method);
        const auto& list = *entries_;
        for (std::size_t i = list.size(); i-- > 0;) {
            if (list[i].fn == nullptr && list[i].object == probe.object &&
                std::memcmp(list[i].method, probe.method, sizeof(probe.method)) == 0) {
                auto& m = Mutable();
                m.erase(m.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    ListenerId Add(std::function<void(Args...)> fn) {
        Entry e;
        e.id = ++nextId_;
        e.fn = std::make_shared<std::function<void(Args...)>>(std::move(fn));
        const ListenerId id = e.id;
        Mutable().push_back(std::move(e));
        return id;
    }

    void Remove(ListenerId id) {
        const auto& list = *entries_;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id == id) {
                auto& m = Mutable();
                m.erase(m.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    void Raise(Args... args) const {
        if (entries_->empty()) return;
        // Holding the list keeps it alive and makes later mutations copy it (snapshot).
        std::shared_ptr<const std::vector<Entry>> snapshot = entries_;
        for (const Entry& e : *snapshot) {
            if (e.fn) {
                (*e.fn)(args...);
            } else {
                e.thunk(e, args...);
            }
        }
    }

    bool HasHandlers() const { return !entries_->empty(); }
    std::size_t Count() const { return entries_->size(); }
    void Clear() { Mutable().clear(); }

private:
    struct Entry {
        void* object = nullptr;
        alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
        void (*thunk)(const Entry&, Args...) = nullptr;
        std::shared_ptr<std::function<void(Args...)>> fn;
        ListenerId id = 0;
    };

    template <class M>
    static void StoreMethod(Entry& e, M method) {
        static_assert(sizeof(M) <= sizeof(e.method), "member pointer too large");
        std::memcpy(e.method, &method, sizeof(M));
    }

    // Copy-on-write: a raise in progress holds a second reference, so changes go to a copy.
    std::vector<Entry>& Mutable() {
        if (entries_.use_count() > 1) {
            entries_ = std::make_shared<std::vector<Entry>>(*entries_);
        }
        return const_cast<std::vector<Entry>&>(*entries_);
    }

    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
    ListenerId nextId_ = 0;
};

}  // namespace engine
