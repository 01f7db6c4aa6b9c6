#pragma once
// A simple player for soak tests and the --autoplay flag: it plays through the same input
// path a player uses (press, drag to an aim, release) until the match is lost or a number
// of turns has passed.
//
// It presses the title card's Continue button when a match is kept (unless told to start
// afresh) and otherwise Play, where a player would, declines every continue
// offer with the offer's own decline button, and aims each volley by ray casts: for a fan
// of angles it plays the volley on paper (each ball bounce by bounce to the floor, bricks
// losing one a hit and letting later balls through once broken) and takes the angle that
// does most against the bricks nearest the launcher, ball pick-ups counting too.
// Everything it decides comes from the world's state, so a seed gives the same match.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "scene/play_scene.h"

namespace engine {
class UIButton;
}
namespace Ferrowind::Glimra {
class AddBall;
class Cell;
}  // namespace Ferrowind::Glimra

namespace app {

class AutoplayBot {
  public:
    /// maxTurns 0: play until the match is over; otherwise stop once the match has played
    /// that many turns. newMatch: press Play even when the title card offers a kept match.
    AutoplayBot(scene::PlayScene& scene, int maxTurns, bool newMatch = false);
    /// Called before each frame runs: queues this frame's input.
    void BeforeFrame();
    bool Finished() const;
    /// One JSON line describing the match (no trailing newline). `frames` is the displayed
    /// frames the run took: frames / 60 is how long a player would have watched.
    std::string ReportJson(std::uint64_t seed, long long frames, double simSeconds,
                           double wallSeconds) const;

    /// Volleys of the match fired and accepted so far (a resumed match counts its earlier ones).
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
    bool newMatch_;
    bool resumed_ = false;  // pressed Continue; the stock is read once the launcher is armed
    Phase phase_ = Phase::Menu;
    int volleys_ = 0;
    int refusedInARow_ = 0;
    int armedFrames_ = 0;
    int ballsInLastVolley_ = 0;
    int declinedOffer_ = 0;
    bool started_ = false;
    bool stalled_ = false;
    bool buttonHeld_ = false;
    engine::Vec2 buttonPoint_;
    engine::Vec2 aimDir_{0.0f, 1.0f};
    engine::Vec2 aimPoint_;
    int lastTurn_ = 0;
    double lastProgressTime_ = 0.0;
    // Scratch of the paper volley, reused from one candidate aim to the next.
    mutable std::vector<std::pair<Ferrowind::Glimra::Cell*, int>> hp_;
    mutable std::vector<const Ferrowind::Glimra::AddBall*> taken_;
};

}  // namespace app
