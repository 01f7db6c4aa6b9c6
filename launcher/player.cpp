#include "launcher/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/ui_system.h"
#include "launcher/ball.h"
#include "launcher/green_ball.h"
#include "launcher/input_manager.h"
#include "vocabulary/chosen_ball_color.h"
#include "vocabulary/constants.h"

namespace Ferrowind::Glimra {

engine::Color Player::CurrentColor() const {
    if (ballColors.empty()) return {};
    int i = chosenBallColor;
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
    ball->SetCrowded(crowdedGlow_);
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
    inVolley_ = false;
    for (Ball* b : balls) world().Destroy(b->gameObject());
    balls.clear();
    for (GreenBall* g : greenballs) {
        if (g->gameObject().activeSelf()) g->gameObject().SetActive(false);
    }
    stopedBallsCount = static_cast<int>(balls.size());
    crowdedGlow_ = false;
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
    // Armed once, however many turns began without a shot (the board preview plays several):
    // disabling takes one registration off, and a second would outlive the launcher.
    UnsubscribeToInputManager();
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
    inVolley_ = false;
    UnsubscribeToInputManager();
}

void Player::UpdateCrowdedGlow() {
    int inFlight = 0;
    for (const Ball* b : balls) inFlight += b->gameObject().activeSelf() && !b->hasGrounded ? 1 : 0;
    const bool crowded = crowdedGlow_ ? inFlight >= kCrowdUntil : inFlight > kCrowdFrom;
    if (crowded == crowdedGlow_) return;
    crowdedGlow_ = crowded;
    for (Ball* b : balls) b->SetCrowded(crowded);
}

void Player::Update() {
    KeepLabelInView();
    UpdateCrowdedGlow();
    // A finger lifted where it went down ends the swipe without a release event: the aim is
    // dropped, so its preview (or the dots a tap stacked on the launcher) must not stay.
    const bool previewShown = (spike != nullptr && spike->activeSelf()) ||
                              (!trajectoryDots.empty() && trajectoryDots.front()->activeSelf());
    if (!isFired && previewShown && world().input().touchCount() == 0) HidePreview();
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
    inVolley_ = true;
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
    while (launched_ < balls.size() && static_cast<double>(launched_) * every <= elapsed + kSlack) {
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
    if (AllBallsStoped()) EndVolley();
}

void Player::Recall() {
    if (!allLaunched()) return;
    for (Ball* b : balls) {
        if (b->gameObject().activeInHierarchy() && b->Recall()) stopedBallsCount += 1;
    }
    // With none landed yet the launcher stays where it is.
    ShowLauncher(true);
    if (AllBallsStoped()) EndVolley();
}

void Player::EndVolley() {
    inVolley_ = false;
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
    const float perEm =
        measure ? measure(nRemainingBalls->text, kReference, nRemainingBalls->bold) / kReference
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

}  // namespace Ferrowind::Glimra
