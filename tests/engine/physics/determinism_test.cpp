// The same scene stepped the same way gives bit-for-bit the same result: replays, the
// autoplay bot and these tests all rely on it.
#include <gtest/gtest.h>

#include <ios>

#include "tests/engine/physics/shared_board_run.h"

namespace engine::physics::testing {
namespace {

TEST(Determinism, SameSceneSameStepsSameHash) {
    RunRecord first = RunSharedBoard(150, 1500);
    RunRecord second = RunSharedBoard(150, 1500);
    EXPECT_GT(first.events, 1000);  // plenty happened
    EXPECT_EQ(first.events, second.events);
    EXPECT_EQ(first.hash, second.hash);
    // And the hash does see the state: a different length of run differs.
    EXPECT_NE(RunSharedBoard(150, 1499).hash, first.hash);
}

// Two runs in one process agree even if both are wrong the same way; a fixed value also
// catches a change of outcome and a build (the browser's) that steps differently.
TEST(Determinism, SharedBoardGivesItsPinnedHash) {
    const RunRecord run = RunSharedBoard(kPinnedBalls, kPinnedSteps);
    EXPECT_EQ(run.events, kPinnedEvents);
    EXPECT_EQ(run.hash, kPinnedHash) << std::hex << run.hash;
}

}  // namespace
}  // namespace engine::physics::testing
