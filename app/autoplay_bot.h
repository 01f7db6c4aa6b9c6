#pragma once
// A simple player for soak tests and the --autoplay flag: it plays through the same input
// path a player uses (press, drag to an aim, release) until the match is lost or a number
// of turns has passed.
#include <cstdint>
#include <string>

#include "scene/play_scene.h"

namespace app {

class AutoplayBot {
public:
    /// maxTurns 0: play until the match is over.
    AutoplayBot(scene::PlayScene& scene, int maxTurns);
    /// Called before each frame runs: queues this frame's input.
    void BeforeFrame();
    bool Finished() const;
    /// One JSON line describing the match (no trailing newline).
    std::string ReportJson(std::uint64_t seed, double simSeconds, double wallSeconds) const;

private:
    scene::PlayScene& scene_;
    int maxTurns_;
};

}  // namespace app
