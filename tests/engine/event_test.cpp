#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event.h"

using engine::Event;

namespace {

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    Event<int>* ev = nullptr;
    void On(int v) { log->push_back(name + std::to_string(v)); }
    void RemoveSelf(int v) {
        log->push_back(name + std::to_string(v));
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

TEST(Event, EmptyListRaisesNothing) {
    Event<int> ev;
    ev.Raise(3);
    EXPECT_FALSE(ev.HasHandlers());
}

}  // namespace
