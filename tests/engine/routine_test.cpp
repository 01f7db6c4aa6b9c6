/*
 * Checks when coroutines owned by a behaviour resume and what ends them early. A test starts a
 * routine, moves the world on with RunFrame or RunFor, and reads the counter or log that the
 * routine writes between its waits. StartRoutine runs the code up to the first wait at once, and
 * the world's frames run the rest. Stopping a routine, or deactivating or destroying its owner,
 * must end it for good, which routineCount shows from the world's side.
 */
#include <gtest/gtest.h>

#include "tests/engine/test_helpers.h"

using namespace engine;
using enginetest::kFrame;

namespace {

struct Owner : Behaviour {
    std::vector<std::string> log;
    Routine Steps() {
        log.push_back("first");
        co_await NextFrame{};
        log.push_back("next frame");
        co_await WaitSeconds{0.5f};
        log.push_back("half second");
        co_await EndOfFrame{};
        log.push_back("end of frame");
    }
    // The coroutine keeps the pointer across its wait, so the int must stay alive for as long as
    // frames may still resume the routine.
    Routine Wait(float s, int* done) {
        co_await WaitSeconds{s};
        ++*done;
    }
    // Ticks once inside StartRoutine and once in each later frame, so a start and one frame give
    // 2.
    Routine Forever(int* ticks) {
        for (;;) {
            ++*ticks;
            co_await NextFrame{};
        }
    }
};

struct RoutineTest : ::testing::Test {
    World w;
    // Must stay declared after the world, because members are initialised in order and this one is
    // created from it.
    Owner& owner = w.CreateObject("o").AddComponent<Owner>();
};

TEST_F(RoutineTest, FirstPartRunsInsideStartThenWaitsInOrder) {
    owner.StartRoutine(owner.Steps());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"first"}));
    // The half-second wait begins in this frame, so 0.45 s more is too short and the further 0.1
    // s, 0.55 s in all, completes it.
    w.RunFrame(kFrame);
    EXPECT_EQ(owner.log.size(), 2u);
    w.RunFor(0.45f);
    EXPECT_EQ(owner.log.size(), 2u);
    w.RunFor(0.1f);
    // The half-second wait and the end of that same frame.
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"first", "next frame", "half second", "end of frame"}));
    EXPECT_EQ(w.routineCount(), 0u);
}

// Even a wait of nothing suspends the routine; it must not run through inside StartRoutine.
TEST_F(RoutineTest, ZeroSecondWaitLastsUntilNextFrame) {
    int done = 0;
    owner.StartRoutine(owner.Wait(0.0f, &done));
    EXPECT_EQ(done, 0);
    w.RunFrame(kFrame);
    EXPECT_EQ(done, 1);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesWaitAndResumingContinuesIt) {
    int done = 0;
    owner.StartRoutine(owner.Wait(1.0f, &done));
    w.RunFor(0.5f);
    // Game time adds up to 0.5 s before the freeze, nothing during it, then 0.9 s and finally 1.05
    // s, which passes the one-second wait.
    w.time().timeScale = 0.0f;
    w.RunFor(5.0f);
    EXPECT_EQ(done, 0);
    w.time().timeScale = 1.0f;
    w.RunFor(0.4f);
    EXPECT_EQ(done, 0);
    w.RunFor(0.15f);
    EXPECT_EQ(done, 1);
}

TEST_F(RoutineTest, DeactivatedOwnerNeverResumes) {
    int ticks = 0;
    owner.StartRoutine(owner.Forever(&ticks));
    w.RunFrame(kFrame);
    EXPECT_EQ(ticks, 2);
    // No frame runs between the two switches, so the routine has to be ended by the deactivation
    // itself. Looking at the active flag at the next resume would miss it.
    owner.gameObject().SetActive(false);
    owner.gameObject().SetActive(true);  // coming back does not revive it
    w.RunFor(0.5f);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST_F(RoutineTest, DestroyedOwnerNeverResumes) {
    int done = 0;
    owner.StartRoutine(owner.Wait(0.1f, &done));
    w.Destroy(owner.gameObject());
    w.RunFor(1.0f);
    EXPECT_EQ(done, 0);
}

TEST_F(RoutineTest, InactiveOwnerCannotStart) {
    int done = 0;
    owner.gameObject().SetActive(false);
    // The refused start returns a null handle, and the frame after it shows that nothing was left
    // queued.
    EXPECT_TRUE(owner.StartRoutine(owner.Wait(0.0f, &done)).IsNull());
    w.RunFrame(kFrame);
    EXPECT_EQ(done, 0);
}

TEST_F(RoutineTest, StopOneRoutineLeavesTheOthers) {
    int a = 0, b = 0;
    RoutineHandle ha = owner.StartRoutine(owner.Forever(&a));
    owner.StartRoutine(owner.Forever(&b));
    owner.StopRoutine(ha);
    w.RunFor(0.1f);
    // The one tick comes from the part that ran inside StartRoutine, before the stop.
    EXPECT_EQ(a, 1);
    EXPECT_GT(b, 1);
}

// Switching off must still find the routines left after others of the same owner ended,
// were stopped or stopped themselves.
TEST_F(RoutineTest, SwitchingOffStopsWhatIsLeftAfterOthersEnded) {
    struct Mixed : Behaviour {
        int ticks = 0;
        Routine Forever() {
            for (;;) {
                ++ticks;
                co_await NextFrame{};
            }
        }
        Routine Brief() { co_await NextFrame{}; }
        Routine StopsItself() {
            co_await NextFrame{};
            // The caller is among the routines being stopped, so this has to cope with the one
            // that is running at that moment.
            StopAllRoutines();  // every routine of this owner, itself included
        }
    };
    World world;
    auto& a = world.CreateObject("a").AddComponent<Mixed>();
    auto& b = world.CreateObject("b").AddComponent<Mixed>();
    a.StartRoutine(a.Brief());
    RoutineHandle stopped = a.StartRoutine(a.Forever());
    a.StartRoutine(a.Forever());
    b.StartRoutine(b.Forever());
    b.StartRoutine(b.StopsItself());
    a.StopRoutine(stopped);
    world.RunFor(0.1f);  // a's brief one ended; b stopped all of its own
    // Of five routines, a's brief one finished, one of a's was stopped by handle, and b ended both
    // of its own. Only a's second endless one remains.
    EXPECT_EQ(world.routineCount(), 1u);
    const int ticks = a.ticks;
    a.gameObject().SetActive(false);
    world.RunFor(0.1f);
    EXPECT_EQ(a.ticks, ticks);
    EXPECT_EQ(world.routineCount(), 0u);
    // Started again, its routines are found again.
    a.gameObject().SetActive(true);
    a.StartRoutine(a.Forever());
    b.StartRoutine(b.Forever());
    world.RunFrame(kFrame);
    b.gameObject().SetActive(false);
    // The routine that remains is a's: switching b off must not touch another owner's routines.
    EXPECT_EQ(world.routineCount(), 1u);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnerEnds) {
    struct SelfStopper : Behaviour {
        int after = 0;
        Routine Run() {
            co_await NextFrame{};
            // A coroutine may only be destroyed while suspended, so its frame has to survive this
            // call and can be dropped no earlier than the next wait.
            gameObject().SetActive(false);
            ++after;  // the current part still finishes
            co_await NextFrame{};
            ++after;
        }
    };
    auto& s = w.CreateObject("s").AddComponent<SelfStopper>();
    s.StartRoutine(s.Run());
    w.RunFor(0.2f);
    EXPECT_EQ(s.after, 1);
}

TEST(RoutinePool, SteadyRestartsReuseFrames) {
    World w;
    auto& owner = w.CreateObject("o").AddComponent<Owner>();
    int done = 0;
    // Each zero wait ends in the frame right after its start, so one routine is finished before
    // the next begins.
    for (int i = 0; i < 100; ++i) {
        owner.StartRoutine(owner.Wait(0.0f, &done));
        w.RunFrame(kFrame);
    }
    EXPECT_EQ(done, 100);
}

}  // namespace
