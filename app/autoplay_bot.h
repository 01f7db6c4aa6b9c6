#pragma once
// A simple player for soak tests and the --autoplay flag: it plays through the same input
// path a player uses (press, drag to an aim, release) until the match is lost or a number
// of turns has passed.
//
// It presses the title card's Play button where a player would, declines every continue
// offer with the offer's own decline button, and aims each volley by ray casts: of a fan of
// angles it takes the one whose path (with its wall reflections) first meets the lowest
// brick, the strongest of a row winning ties, a ball pick-up in reach being worth a little
// more. Everything it decides comes from the world's state, so a seed gives the same match.
#include <cstdint>
#include <string>

#include "engine/math.h"
#include "scene/play_scene.h"

namespace engine {
class UIButton;
}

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

    /// Volleys fired and accepted so far.
    int volleys() const { return volleys_; }
    /// True if the bot gave up because nothing moved on for too long (a hung volley).
    bool stalled() const { return stalled_; }

    /// Game seconds without a new turn after which a volley counts as hung.
    static constexpr double kStallSeconds = 600.0;

private:
    enum class Phase { Menu, Wait, Aim, Drag, Release, Check, Done };

    bool LauncherArmed() const;
    /// Chooses the aim direction (unit vector) for the coming volley.
    engine::Vec2 ChooseAim() const;
    /// Score of the path along `dir` from `origin`; higher is better.
    float ScorePath(engine::Vec2 origin, engine::Vec2 dir) const;
    /// Where to put the finger to aim along `dir`: inside the field, away from the screens.
    engine::Vec2 AimPoint(engine::Vec2 dir) const;
    void PressButton(const engine::UIButton& button);
    bool ScreenShown(const engine::GameObject* screen) const;
    void Tick();

    scene::PlayScene& scene_;
    int maxTurns_;
    Phase phase_ = Phase::Menu;
    int volleys_ = 0;
    int refusedInARow_ = 0;
    int ballsInLastVolley_ = 0;
    bool started_ = false;
    bool stalled_ = false;
    bool buttonHeld_ = false;
    engine::Vec2 buttonPoint_;
    engine::Vec2 aimDir_{0.0f, 1.0f};
    engine::Vec2 aimPoint_;
    int lastTurn_ = 0;
    double lastProgressTime_ = 0.0;
};

}  // namespace app
