// The aim preview of the launcher: the pointer along the aim and the dots of the path a ball
// would take, swept with the ball's size and reflected off what it meets.
#include <algorithm>
#include <cmath>

#include "engine/physics_components.h"
#include "engine/world.h"
#include "launcher/ball.h"
#include "launcher/player.h"
#include "vocabulary/constants.h"

namespace Ferrowind::Glimra {

namespace {
constexpr int kDotsDrawn = 20;  // a drawing uses the first 20 dots at most
// Reflections a single preview follows at most; only 20 dots can be shown anyway, and a
// field closed on every side by walls must not recurse forever.
constexpr int kMaxReflections = 32;
}  // namespace

void Player::HidePreview() {
    dots.clear();
    if (spike != nullptr) spike->SetActive(false);
    for (engine::GameObject* dot : trajectoryDots) dot->SetActive(false);
    ShowAimRefused(false);
}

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
