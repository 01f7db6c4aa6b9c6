#pragma once
// The launcher at the bottom of the field: the stock of balls and its label, the shot on
// release, the volley, gathering the balls back, the loss trigger, the aim preview (dots
// and pointer, in player_preview.cpp) and the pool of green balls.
#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/physics_components.h"
#include "engine/render_components.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace Ferrowind::Glimra {

class Ball;
class GreenBall;

class Player : public engine::Behaviour {
  public:
    // --- scene values ---
    engine::Prefab ballTemplate;
    engine::TextLabel* nRemainingBalls = nullptr;
    engine::SpriteRenderer* spriteRenderer = nullptr;
    /// The soft light around the launcher; it follows the ball colour.
    engine::SpriteRenderer* launcherGlow = nullptr;
    float offsetRotation = 5.0f;
    std::vector<engine::Color> ballColors;
    engine::Prefab dotTemplate;
    float numberOfDots = 25.0f;
    float dotGap = 0.32f;
    engine::GameObject* spike = nullptr;
    engine::SpriteRenderer* spikeOutline = nullptr;
    std::uint32_t ignorePlayerMask = 0;
    engine::Prefab greenBallTemplate;
    /// The pointer and the dots take this colour while the aim is one a release would refuse.
    engine::Color refusedAimColor = engine::Hex(0xFF5C61);

    // --- set by the controller ---
    engine::Rect ScreenRect;
    float Speed = 0.0f;
    float SpawnFrequency = 0.06f;
    float BallScale = 1.0f;

    // --- state ---
    std::vector<Ball*> balls;
    int stopedBallsCount = 0;
    bool AllBallsStoped() const { return stopedBallsCount == static_cast<int>(balls.size()); }
    engine::Vec2 direction;
    bool isFired = false;
    std::vector<engine::Vec3> dots;
    std::vector<engine::GameObject*> trajectoryDots;
    std::vector<GreenBall*> greenballs;

    engine::Event<> TurnEnded;
    engine::Event<engine::Collider*> Lose;

    // --- operations ---
    /// A fresh stock of `count` balls (at least one) in the launcher.
    void SetUpBalls(int count = 1);
    void AddBall();
    void StartTurn();
    void ResetBalls();
    void ChangeballColor();
    void OnLose(engine::Collider* col);
    void SetUpTrajectoryDots();
    void CreateGreenBall(engine::Vec3 position);

    // Swipe handlers (subscribed per turn).
    void StartFiring(engine::Vec3 position);
    void Fire(engine::Vec3 movement);
    void EndFiring(engine::Vec3 movement);
    /// A second finger came down: the aim is dropped without a shot.
    void CancelFiring();

    /// Would a release fire along `aim`? Not flatter than the limit, nor into the floor.
    bool AimAccepted(engine::Vec2 aim) const;
    /// The pointer and the dots are showing the refusal colour.
    bool aimRefusedShown() const { return aimRefused_; }

    /// The dots of one preview segment of k gaps: `place(t)` for t = 0, 1/k, 2/k ... while
    /// t < 1, summed in single precision, so for some k (12, 19, 23 ...) t ends just short of
    /// 1 and the segment gets k + 1 dots. k = 0 gives the start point only.
    template <class F>
    static void ForEachDotOnSegment(int k, F&& place) {
        const float step = 1.0f / static_cast<float>(k);
        for (float t = 0.0f; t < 1.0f; t += step) place(t);
    }

    void OnBallHitWall(Ball* ball);
    void SetNRemainingBalls(int count);
    void DisplayNRemainingBalls(bool isShown);
    /// Slides the ball count sideways, just enough to keep it whole inside the view: the
    /// launcher can stand at a side wall while the count still shows.
    void KeepLabelInView();

    /// True from the release until every ball of the volley has left the launcher.
    bool launching() const { return launching_; }
    /// True from an accepted release until the turn's end.
    bool inVolley() const { return inVolley_; }
    /// In a volley whose balls have all left the launcher.
    bool allLaunched() const { return inVolley_ && launched_ == balls.size(); }
    /// Sends every ball still in flight home at once, touching nothing on its way; each counts
    /// as landed and the turn ends as it would have. Only once every ball has been launched.
    void Recall();

    /// Balls in flight (launched, not yet on the floor) above which their glows go out, and
    /// below which they come back: apart, so a volley near the line does not flicker.
    static constexpr int kCrowdFrom = 64;
    static constexpr int kCrowdUntil = 48;

  protected:
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void SubscribeToInputManager();
    void UnsubscribeToInputManager();
    /// Launches every ball whose time has come: ball k leaves k x SpawnFrequency of game
    /// time after the release, counted in fixed steps, several in one step if need be.
    void LaunchDueBalls();
    void Launch(Ball& ball, float headStart);
    /// Every ball is home: green balls go home too, and the turn ends.
    void EndVolley();
    void HandleTouchMove();
    void DoRayCast(const engine::RaycastHit& previousHit, engine::Vec2 dir);
    /// The preview is swept with the ball's own size, so its dots lie where the ball's centre
    /// will pass.
    float BallRadius() const;
    void DrawPath();
    void DrawSubPath(int start, int end, int& index);
    engine::Color CurrentColor() const;
    /// The launcher's own sprite (and its glow), hidden while a volley is in the air.
    void ShowLauncher(bool isShown);
    /// Tints the pointer and the dots: the refusal colour, or the ball colour again.
    void ShowAimRefused(bool refused);
    void HidePreview();

    static constexpr int kHiddenLeadingDots = 3;  // the dots under the launcher stay invisible
    void UpdateCrowdedGlow();

    int reflections_ = 0;  // reflections followed by the current preview
    bool crowdedGlow_ = false;
    float previewRadius_ = 0.0f;
    bool aimRefused_ = false;
    // The volley being launched: where from, which way, and how far its clock has run.
    bool launching_ = false;
    bool inVolley_ = false;
    std::size_t launched_ = 0;
    long long volleySteps_ = 0;  // fixed steps since the release
    engine::Vec3 volleyStart_;
    engine::Vec2 volleyDirection_;
};

}  // namespace Ferrowind::Glimra
