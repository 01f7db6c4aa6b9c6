/*
 * Pins down how an engine::Event list behaves when handlers are added, removed or raised again,
 * also from inside a running call. Handlers are registered either as an object with a method, or
 * as a lambda known by the id that Add returns. Most tests write name and value into one shared
 * log, so that call order can be compared as a whole. The rule behind them is that a raise calls
 * the handlers it began with, and changes made meanwhile count from the next raise on.
 */
#include "engine/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/allocation_counter.h"

using engine::Event;

namespace {

// Log, event and other listener are borrowed and must outlive the calls. A test sets only those
// that its chosen handler uses.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    Event<int>* ev = nullptr;
    void On(int v) { log->push_back(name + std::to_string(v)); }
    void RemoveSelf(int v) {
        log->push_back(name + std::to_string(v));
        // Removal matches the object together with the method, so the same pair must be given as
        // in Add.
        ev->Remove(this, &Listener::RemoveSelf);
    }
    void AddOther(int v) {
        log->push_back(name + std::to_string(v));
        ev->Add(other, &Listener::On);
    }
    Listener* other = nullptr;
};

TEST(Event, RaisesInOrderOfAddition) {
    std::vector<std::string> log;
    Event<int> ev;
    Listener a{&log, "a"}, b{&log, "b"};
    ev.Add(&b, &Listener::On);
    ev.Add(&a, &Listener::On);
    ev.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b1", "a1"}));
}

TEST(Event, RemoveTakesOneRegistration) {
    std::vector<std::string> log;
    Event<int> ev;
    Listener a{&log, "a"};
    ev.Add(&a, &Listener::On);
    ev.Add(&a, &Listener::On);
    // The same pair is registered twice and counts twice; one Remove leaves the other in place.
    ev.Remove(&a, &Listener::On);
    ev.Raise(1);
    EXPECT_EQ(log.size(), 1u);
    ev.Remove(&a, &Listener::On);
    EXPECT_FALSE(ev.HasHandlers());
    ev.Remove(&a, &Listener::On);  // removing what is not there is harmless
}

TEST(Event, HandlerRemovedDuringRaiseIsCalledInThatRaiseOnly) {
    std::vector<std::string> log;
    Event<int> ev;
    Listener a{&log, "a", &ev}, b{&log, "b", &ev};
    ev.Add(&a, &Listener::RemoveSelf);
    ev.Add(&b, &Listener::On);
    ev.Raise(1);
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST(Event, HandlerAddedDuringRaiseWaitsForTheNextRaise) {
    std::vector<std::string> log;
    Event<int> ev;
    Listener late{&log, "late"};
    Listener a{&log, "a", &ev};
    a.other = &late;
    ev.Add(&a, &Listener::AddOther);
    ev.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
    log.clear();
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "late2"}));
}

TEST(Event, LaterHandlerRemovedByEarlierOneStillRunsThisRaise) {
    std::vector<std::string> log;
    Event<> ev;
    // The lambda captures this by reference, so it can be registered before the id exists and
    // reads the value assigned further down.
    engine::ListenerId second = 0;
    ev.Add([&] {
        log.push_back("first");
        ev.Remove(second);
    });
    second = ev.Add([&] { log.push_back("second"); });
    ev.Raise();
    ev.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first"}));
}

// A listener that lets go of the list from inside its own call, the way the launcher drops
// its swipe handlers on release: once per volley, so it must not allocate.
struct SelfDisconnecting {
    Event<int>* ev = nullptr;
    int calls = 0;
    int others = 0;
    void Once(int) {
        ++calls;
        ev->Remove(this, &SelfDisconnecting::Once);
    }
    void Other(int) { ++others; }
};

TEST(Event, SelfDisconnectDuringARaiseAllocatesNothing) {
    Event<int> ev;
    SelfDisconnecting a{&ev}, b{&ev};
    for (int round = 1; round <= 3; ++round) {
        ev.Add(&a, &SelfDisconnecting::Once);
        ev.Add(&b, &SelfDisconnecting::Other);
        // b is registered with two methods. When Once removes itself, Other must stay.
        ev.Add(&b, &SelfDisconnecting::Once);
        // Read after the Adds, which may allocate, so that the difference covers the raise alone.
        const long long before = alloccount::Count();
        ev.Raise(round);
        EXPECT_EQ(alloccount::Count() - before, 0) << "round " << round;
        // Both self-removals are compacted away once the raise is over; Other stays.
        EXPECT_EQ(ev.Count(), 1u);
        // Drops the Other registration, so the next round starts from an empty list.
        ev.RemoveAllOf(&b);
        EXPECT_FALSE(ev.HasHandlers());
    }
    EXPECT_EQ(a.calls, 3);
    EXPECT_EQ(b.calls, 3);
    EXPECT_EQ(b.others, 3);
}

TEST(Event, RemoveAllOfTakesEveryRegistrationOfThatObjectOnly) {
    std::vector<std::string> log;
    Event<int> ev;
    Listener a{&log, "a", &ev}, b{&log, "b", &ev};
    ev.Add(&a, &Listener::On);
    ev.Add(&b, &Listener::On);
    ev.Add(&a, &Listener::On);
    ev.Add(&a, &Listener::RemoveSelf);
    Listener f{&log, "f"};
    // A lambda belongs to no object, so RemoveAllOf(&a) leaves it alone and only its id can remove
    // it.
    const engine::ListenerId fn = ev.Add([&](int v) { f.On(v); });
    ev.RemoveAllOf(&a);
    ev.RemoveAllOf(nullptr);  // harmless
    ev.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b1", "f1"}));
    EXPECT_EQ(ev.Count(), 2u);
    ev.Remove(fn);
    ev.RemoveAllOf(&b);
    EXPECT_FALSE(ev.HasHandlers());
}

// A handler that raises the list again: each raise keeps the handlers it began with.
TEST(Event, NestedRaisesEachKeepWhatTheyBeganWith) {
    std::vector<std::string> log;
    Event<int> ev;
    Listener a{&log, "a", &ev}, c{&log, "c", &ev}, n{&log, "n"}, bLog{&log, "b"};
    engine::ListenerId b = 0;
    ev.Add([&](int v) {
        n.On(v);
        // Only the outer raise goes in here; without the test on v the handler would raise itself
        // without end.
        if (v == 1) {
            ev.RemoveAllOf(&a);  // before the inner raise: gone for it, kept for this one
            ev.Raise(2);
        }
    });
    b = ev.Add([&](int v) {
        bLog.On(v);
        if (v == 2) ev.Remove(b);  // inside the inner raise: the outer one still calls it
    });
    ev.Add(&a, &Listener::On);
    ev.Add(&c, &Listener::On);
    ev.Raise(1);
    // The outer raise begins with n, b, a, c. After n1, a is dropped and the inner raise runs n2,
    // b2, c2, with b removing itself on the way. The outer one then finishes its own list: b1, a1,
    // c1.
    EXPECT_EQ(log, (std::vector<std::string>{"n1", "n2", "b2", "c2", "b1", "a1", "c1"}));
    EXPECT_EQ(ev.Count(), 2u);
    log.clear();
    ev.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string>{"n3", "c3"}));
}

TEST(Event, ClearDuringARaiseEmptiesTheListForTheNextOne) {
    int calls = 0;
    Event<> ev;
    ev.Add([&] {
        ++calls;
        ev.Clear();
    });
    ev.Add([&] { ++calls; });
    ev.Raise();
    // The second handler still runs after the first has cleared the list, which makes 2. The next
    // raise finds nobody and leaves the count there.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(ev.HasHandlers());
    ev.Raise();
    EXPECT_EQ(calls, 2);
}

TEST(Event, EmptyListRaisesNothing) {
    Event<int> ev;
    ev.Raise(3);
    EXPECT_FALSE(ev.HasHandlers());
}

}  // namespace
