// The shared board run as the browser build steps it, against the values the native tests pin.
// Built by the web build beside the game (not part of the page) and run by the browser test.
#include <cinttypes>
#include <cstdio>

#include "tests/engine/physics/shared_board_run.h"

int main() {
    using namespace engine::physics::testing;
    const RunRecord run = RunSharedBoard(kPinnedBalls, kPinnedSteps);
    std::printf("{\"events\":%lld,\"hash\":\"0x%016" PRIx64 "\"}\n", run.events, run.hash);
    if (run.events == kPinnedEvents && run.hash == kPinnedHash) return 0;
    std::printf("pinned: {\"events\":%lld,\"hash\":\"0x%016" PRIx64 "\"}\n", kPinnedEvents,
                kPinnedHash);
    return 1;
}
