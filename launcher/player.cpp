#include "launcher/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "launcher/ball.h"
#include "launcher/green_ball.h"
#include "launcher/input_manager.h"
#include "match/constants.h"
#include "engine/ui/ui_system.h"
#include "match/game_manager.h"

namespace Ferrowind::Glimra {

namespace {
constexpr int kDotsDrawn = 20;         // a drawing uses the first 20 dots at most
constexpr int kHiddenLeadingDots = 3;  // the dots under the launcher stay invisible
// Reflections a single preview follows at most; only 20 dots can be shown anyway, and a
// field closed on every side by walls must not recurse forever.
constexpr int kMaxReflections = 32;
}  // namespace

engine::Color Player::CurrentColor() const {
    if (ballColors.empty()) return {};
    int i = GameManager::colorIndex;
    // An index the table does not have (a damaged save) falls back to the free colour.
    if (i < 0 || i >= static_cast<int>(ballColors.size())) i = 0;
    return ballColors[static_cast<std::size_t>(i)];
}

// ---------------------------------------------------------------- stock

void Player::SetUpBalls(int count) {
    balls.clear();
    count = std::max(count, 1);
    balls.reserve(static_cast<std::size_t>(count));
    ShowLauncher(true);
    SetNRemainingBalls(count);
    ChangeballColor();
    for (int i = 0; i < count; ++i) AddBall();
}

void Player::AddBall() {
    if (!ballTemplate) return;
    engine::GameObject& o = world().Instantiate(ballTemplate);
    o.transform().SetPosition(transform().position());
    o.transform().SetLocalScale(o.transform().localScale() * BallScale);
    Ball* ball = o.GetComponent<Ball>();
    if (ball == nullptr) {
        world().Destroy(o);
        return;
    }
    ball->SetColor(CurrentColor());
    ball->target = &gameObject();
    o.SetActive(false);
    ball->HitFloor.Add(this, &Player::OnBallHitWall);
    ball->CreateGreenBall.Add(this, &Player::CreateGreenBall);
    balls.push_back(ball);
}

void Player::ChangeballColor() {
    aimRefused_ = false;
    const engine::Color c = CurrentColor();
    if (spriteRenderer) spriteRenderer->color = c;
    if (launcherGlow) launcherGlow->color = c.WithAlpha(launcherGlow->color.a);
    if (spikeOutline) spikeOutline->color = c;
    if (spike) spike->SetActive(false);
    for (std::size_t i = 0; i < trajectoryDots.size(); ++i) {
        engine::GameObject* dot = trajectoryDots[i];
        if (auto* sprite = dot->GetComponent<engine::SpriteRenderer>()) {
            if (i < static_cast<std::size_t>(kHiddenLeadingDots)) {
                sprite->SetEnabled(false);
            } else {
                sprite->color = c;
            }
        }
        dot->SetActive(false);
    }
    for (Ball* b : balls) b->SetColor(c);
}

void Player::ResetBalls() {
    // The volley of a torn-down match must not go on launching into the next one.
    StopAllRoutines();
    launching_ = false;
    for (Ball* b : balls) world().Destroy(b->gameObject());
    balls.clear();
    for (GreenBall* g : greenballs) {
        if (g->gameObject().activeSelf()) g->gameObject().SetActive(false);
    }
    stopedBallsCount = static_cast<int>(balls.size());
    // Otherwise the first aim of the next match would be ignored.
    isFired = false;
}

// ---------------------------------------------------------------- turn

void Player::StartTurn() {
    SubscribeToInputManager();
    DisplayNRemainingBalls(true);
    SetNRemainingBalls(static_cast<int>(balls.size()));
    engine::Vec3 p = transform().position();
    const float margin = transform().localScale().x;
    p.x = std::clamp(p.x, ScreenRect.xMin() + margin,
                     std::max(ScreenRect.xMin() + margin, ScreenRect.xMax() - margin));
    p.z = 0.0f;
    transform().SetPosition(p);
    KeepLabelInView();
}

void Player::SubscribeToInputManager() {
    InputManager::OnSwipeStarted.Add(this, &Player::StartFiring);
    InputManager::OnSwipe.Add(this, &Player::Fire);
    InputManager::OnSwipeEnded.Add(this, &Player::EndFiring);
    InputManager::OnSwipeCancelled.Add(this, &Player::CancelFiring);
}

void Player::UnsubscribeToInputManager() {
    InputManager::OnSwipeStarted.Remove(this, &Player::StartFiring);
    InputManager::OnSwipe.Remove(this, &Player::Fire);
    InputManager::OnSwipeEnded.Remove(this, &Player::EndFiring);
    InputManager::OnSwipeCancelled.Remove(this, &Player::CancelFiring);
}

void Player::OnDisable() {
    launching_ = false;  // a launcher switched off launches no more
    UnsubscribeToInputManager();
}

void Player::Update() {
    KeepLabelInView();
    // A finger lifted where it went down ends the swipe without a release event: the aim is
    // dropped, so its preview (or the dots a tap stacked on the launcher) must not stay.
    const bool previewShown = (spike != nullptr && spike->activeSelf()) ||
                              (!trajectoryDots.empty() && trajectoryDots.front()->activeSelf());
    if (!isFired && previewShown && world().input().touchCount() == 0) HidePreview();
}

void Player::HidePreview() {
    dots.clear();
    if (spike != nullptr) spike->SetActive(false);
    for (engine::GameObject* dot : trajectoryDots) dot->SetActive(false);
    ShowAimRefused(false);
}

bool Player::AimAccepted(engine::Vec2 aim) const {
    const float len = aim.Length();
    // A zero aim would launch every ball at rest and the volley could never end.
    if (len <= 1e-5f) return false;
    const float angle = std::acos(std::clamp(aim.y / len, -1.0f, 1.0f)) * engine::kRadToDeg;
    return angle <= 90.0f - offsetRotation;
}

void Player::CancelFiring() {
    if (!isFired) HidePreview();
}

void Player::EndFiring(engine::Vec3) {
    isFired = true;
    HidePreview();
    if (!AimAccepted(direction)) {
        isFired = false;
        return;
    }
    UnsubscribeToInputManager();
    ShowLauncher(false);
    stopedBallsCount = 0;
    volleyStart_ = transform().position();
    volleyDirection_ = direction.Normalized();
    volleySteps_ = 0;
    launched_ = 0;
    launching_ = true;
    LaunchDueBalls();  // the first ball leaves in the frame of the release
}

void Player::FixedUpdate() {
    if (!launching_) return;
    LaunchDueBalls();  // before this step moves anything
    ++volleySteps_;
}

void Player::LaunchDueBalls() {
    const double dt = world().time().fixedDeltaTime;
    const double elapsed = static_cast<double>(volleySteps_) * dt;
    const double every = std::max(0.0f, SpawnFrequency);
    // A hair of slack: k x 0.06 summed in binary must not slip a whole step late.
    constexpr double kSlack = 1e-9;
    while (launched_ < balls.size() &&
           static_cast<double>(launched_) * every <= elapsed + kSlack) {
        // Started between two steps: it gets the distance it would have flown since.
        const double headStart = elapsed - static_cast<double>(launched_) * every;
        Launch(*balls[launched_], static_cast<float>(std::max(0.0, headStart)));
        ++launched_;
        SetNRemainingBalls(static_cast<int>(balls.size() - launched_));
    }
    // The label goes, and the next aim is listened to, two intervals after the last launch.
    if (launched_ == balls.size() &&
        static_cast<double>(balls.size() + 1) * every <= elapsed + kSlack) {
        launching_ = false;
        DisplayNRemainingBalls(false);
        isFired = false;
    }
}

void Player::Launch(Ball& ball, float headStart) {
    engine::GameObject& o = ball.gameObject();
    // A ball still sliding home must restart its flight, not be skipped.
    if (o.activeSelf()) o.SetActive(false);
    const engine::Vec2 offset = volleyDirection_ * (Speed * headStart);
    o.transform().SetPosition(volleyStart_ + engine::Vec3{offset.x, offset.y, 0.0f});
    ball.Direction = volleyDirection_;
    ball.Speed = Speed;
    o.SetActive(true);
}

void Player::OnBallHitWall(Ball* ball) {
    // A switched-off launcher (the match torn down) counts nothing.
    if (!gameObject().activeInHierarchy() || gameObject().isDestroying()) return;
    if (stopedBallsCount == 0) {
        const engine::Vec3 p = transform().position();
        transform().SetPosition({ball->transform().position().x, p.y, 0.0f});
        ShowLauncher(true);
    }
    stopedBallsCount += 1;
    if (AllBallsStoped()) {
        for (std::size_t i = 0; i < greenballs.size();) {
            GreenBall* g = greenballs[i];
            if (!g->gameObject().activeSelf()) {
                ++i;
                continue;
            }
            if (g->hitFloor.HasHandlers()) g->hitFloor.Raise();
            greenballs.erase(greenballs.begin() + static_cast<std::ptrdiff_t>(i));
        }
        TurnEnded.Raise();
    }
}

void Player::ShowLauncher(bool isShown) {
    if (spriteRenderer) spriteRenderer->SetEnabled(isShown);
    if (launcherGlow) launcherGlow->SetEnabled(isShown);
}

void Player::SetNRemainingBalls(int count) {
    if (nRemainingBalls == nullptr) return;
    char buf[16];
    std::snprintf(buf, sizeof buf, "x%d", count);
    nRemainingBalls->text.assign(buf);
    KeepLabelInView();
}

void Player::KeepLabelInView() {
    if (nRemainingBalls == nullptr || !nRemainingBalls->enabled()) return;
    engine::Transform& label = nRemainingBalls->transform();
    const float em = nRemainingBalls->height * std::fabs(label.lossyScale().y);
    // Text widths scale with the size: measured once at a reference size, in proportion.
    constexpr float kReference = 100.0f;
    const auto& measure = world().ui().measureText;
    const float perEm = measure ? measure(nRemainingBalls->text, kReference, nRemainingBalls->bold) /
                                      kReference
                                : 0.58f * static_cast<float>(nRemainingBalls->text.size());
    // A little air beyond the glyphs, as hinting differs slightly between sizes.
    const float half = 0.5f * perEm * em + 0.1f * em;
    const float x = transform().position().x;
    const float lo = ScreenRect.xMin() + half;
    const float hi = std::max(lo, ScreenRect.xMax() - half);
    const float scale = transform().lossyScale().x;
    if (scale == 0.0f) return;
    engine::Vec3 local = label.localPosition();
    local.x = (std::clamp(x, lo, hi) - x) / scale;
    label.SetLocalPosition(local);
}

void Player::DisplayNRemainingBalls(bool isShown) {
    if (nRemainingBalls) nRemainingBalls->SetEnabled(isShown);
    KeepLabelInView();
}

// ---------------------------------------------------------------- loss

void Player::OnLose(engine::Collider* col) {
    Lose.Raise(col);
}

void Player::OnTriggerEnter(engine::Collider& other) {
    OnLose(&other);
}

// ---------------------------------------------------------------- green balls

void Player::CreateGreenBall(engine::Vec3 position) {
    GreenBall* green = nullptr;
    for (GreenBall* g : greenballs) {
        if (!g->gameObject().activeSelf()) {
            green = g;
            break;
        }
    }
    if (green == nullptr) {
        if (!greenBallTemplate) return;
        engine::GameObject& o = world().Instantiate(greenBallTemplate);
        green = o.GetComponent<GreenBall>();
        if (green == nullptr) {
            world().Destroy(o);
            return;
        }
        green->target = &gameObject();
        o.transform().SetLocalScale(o.transform().localScale() * BallScale);
        o.SetActive(false);
        greenballs.push_back(green);
    }
    green->transform().SetPosition(position);
    green->gameObject().SetActive(true);
}

// ---------------------------------------------------------------- aim preview

void Player::SetUpTrajectoryDots() {
    numberOfDots = 25.0f;
    trajectoryDots.clear();
    trajectoryDots.reserve(25);
    if (spike) spike->SetActive(false);
    for (int i = 0; i < 25; ++i) {
        if (!dotTemplate) break;
        engine::GameObject& dot = world().Instantiate(dotTemplate);
        dot.transform().SetLocalScale(dot.transform().localScale() * (BallScale * 1.5f));
        dot.transform().SetPosition({0.0f, 0.0f, 0.0f});
        dot.SetActive(false);
        trajectoryDots.push_back(&dot);
    }
    dots.reserve(64);
}

void Player::StartFiring(engine::Vec3) {
    const engine::Vec3 p = transform().position();
    for (engine::GameObject* dot : trajectoryDots) {
        dot->transform().SetPosition(p);
        dot->SetActive(true);
    }
}

void Player::Fire(engine::Vec3 movement) {
    if (movement.SqrLength() >= 1e-10f && !isFired) HandleTouchMove();
}

void Player::HandleTouchMove() {
    dots.clear();
    for (engine::GameObject* dot : trajectoryDots) dot->SetActive(false);

    engine::World& w = world();
    const engine::Vec3 f = w.camera().ScreenToWorldPoint(w.input().pointerPosition());
    const engine::Vec3 here = transform().position();
    direction = {f.x - here.x, f.y - here.y};
    if (spike) {
        spike->transform().SetLocalRotation(
            std::atan2(direction.y, direction.x) * engine::kRadToDeg - 90.0f);
    }
    if (direction.SqrLength() < 1e-10f) return;  // no way to aim from the launcher itself
    // A release here would do nothing: say so before the player lets go.
    const bool refused = !AimAccepted(direction);
    ShowAimRefused(refused);
    if (refused && spike) spike->SetActive(true);

    reflections_ = 0;
    previewRadius_ = BallRadius();
    const auto hit = w.CircleCast(here.xy(), previewRadius_, direction, ignorePlayerMask);
    if (!hit || hit->collider == nullptr) return;
    dots.push_back(here);
    if (hit->collider->gameObject().CompareTag(Walls::WALL_TAG)) {
        DoRayCast(*hit, direction);
        return;
    }
    dots.push_back({hit->point.x, hit->point.y, 0.0f});
    DrawPath();
}

void Player::DoRayCast(const engine::RaycastHit& previousHit, engine::Vec2 dir) {
    dots.push_back({previousHit.point.x, previousHit.point.y, 0.0f});
    const engine::Vec2 n = previousHit.normal;
    const float beta = std::atan2(n.y, n.x);
    const float alpha = std::atan2(dir.y, dir.x);
    const float theta = beta + (beta - alpha);
    const engine::Vec2 next{-std::cos(theta), -std::sin(theta)};
    // A path this flat would crawl between the side walls: show nothing.
    if (std::fabs(next.y) < 0.1f) return;

    // The ball's centre where it meets the wall: the swept ball leaves the wall from there
    // and meets whatever comes next, however close.
    const auto hit = world().CircleCast(previousHit.point, previewRadius_, next, ignorePlayerMask);
    if (hit && hit->collider && hit->collider->gameObject().CompareTag(Walls::WALL_TAG) &&
        ++reflections_ < kMaxReflections) {
        DoRayCast(*hit, next);
        return;
    }
    if (hit && hit->collider) dots.push_back({hit->point.x, hit->point.y, 0.0f});
    DrawPath();
}

void Player::ShowAimRefused(bool refused) {
    if (refused == aimRefused_) return;
    aimRefused_ = refused;
    const engine::Color c = CurrentColor();
    if (spikeOutline) spikeOutline->color = refused ? refusedAimColor : c;
    for (engine::GameObject* dot : trajectoryDots) {
        if (auto* sprite = dot->GetComponent<engine::SpriteRenderer>()) {
            sprite->color = refused ? refusedAimColor.WithAlpha(0.5f) : c;
        }
    }
}

float Player::BallRadius() const {
    if (balls.empty()) return 0.0f;
    const engine::GameObject& o = balls.front()->gameObject();
    const auto* circle = o.GetComponent<engine::CircleCollider>();
    if (circle == nullptr) return 0.0f;
    const engine::Vec3 s = o.transform().lossyScale();
    return circle->radius() * std::max(std::fabs(s.x), std::fabs(s.y));
}

void Player::DrawPath() {
    if (dots.size() < 2) return;
    int index = 0;
    for (std::size_t i = 1; i < dots.size(); ++i) {
        DrawSubPath(static_cast<int>(i) - 1, static_cast<int>(i), index);
    }
}

void Player::DrawSubPath(int start, int end, int& index) {
    const engine::Vec2 a = dots[static_cast<std::size_t>(start)].xy();
    const engine::Vec2 b = dots[static_cast<std::size_t>(end)].xy();
    const float length = (b - a).Length();
    // Nearest integer, halves to the even neighbour (the default rounding mode).
    const int k = dotGap > 0.0f ? static_cast<int>(std::nearbyint(length / dotGap)) : 0;
    if (spike) spike->SetActive(true);
    ForEachDotOnSegment(k, [&](float t) {
        if (index > kDotsDrawn - 1 || index >= static_cast<int>(trajectoryDots.size())) return;
        engine::GameObject* dot = trajectoryDots[static_cast<std::size_t>(index)];
        const engine::Vec2 p = a + (b - a) * t;
        dot->transform().SetPosition({p.x, p.y, 0.0f});
        dot->SetActive(true);
        index += 1;
    });
}

}  // namespace Ferrowind::Glimra
