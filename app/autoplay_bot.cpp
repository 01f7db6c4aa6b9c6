#include "app/autoplay_bot.h"

#include <cmath>
#include <cstdio>

#include "board/add_ball.h"
#include "board/cell.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "match/constants.h"
#include "match/game_manager.h"
#include "match/utils.h"
#include "screens/ui_manager.h"

namespace app {

namespace {

using Ferrowind::Glimra::AddBall;
using Ferrowind::Glimra::Cell;
using Ferrowind::Glimra::InputManager;

template <class T>
T* FindUp(engine::GameObject* o) {
    for (; o != nullptr; o = o->parent()) {
        if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

constexpr float kMaxAimDegrees = 80.0f;  // inside the launcher's 85-degree limit
constexpr float kAimStepDegrees = 1.0f;
constexpr int kMaxPathSteps = 8;

}  // namespace

AutoplayBot::AutoplayBot(scene::PlayScene& scene, int maxTurns) : scene_(scene), maxTurns_(maxTurns) {}

bool AutoplayBot::ScreenShown(const engine::GameObject* screen) const {
    return screen != nullptr && screen->activeInHierarchy();
}

bool AutoplayBot::LauncherArmed() const {
    auto* player = scene_.player;
    if (player == nullptr || !player->gameObject().activeInHierarchy() || player->isFired) return false;
    if (scene_.uiManager != nullptr && ScreenShown(scene_.uiManager->continueMenu)) return false;
    // The launcher listens for the release only while it waits for a shot.
    return InputManager::OnSwipeEnded.HasHandlers();
}

void AutoplayBot::PressButton(const engine::UIButton& button) {
    const engine::Rect r = button.CanvasRect();
    buttonPoint_ = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    scene_.world->input().QueuePress(buttonPoint_);
    buttonHeld_ = true;
}

bool AutoplayBot::Finished() const { return phase_ == Phase::Done; }

void AutoplayBot::BeforeFrame() {
    if (phase_ == Phase::Done) return;
    Tick();
}

void AutoplayBot::Tick() {
    engine::World& world = *scene_.world;
    auto* gm = scene_.gameManager;
    UIManager* ui = scene_.uiManager;

    // A pressed button is released in the next frame, where it was pressed: a click.
    if (buttonHeld_) {
        world.input().QueueRelease(buttonPoint_);
        buttonHeld_ = false;
        return;
    }
    if (gm == nullptr || ui == nullptr) {
        phase_ = Phase::Done;  // nothing to play
        return;
    }

    if (started_) {
        if (gm->nTurn != lastTurn_) {
            lastTurn_ = gm->nTurn;
            lastProgressTime_ = world.time().time;
        } else if (world.time().time - lastProgressTime_ > kStallSeconds) {
            stalled_ = true;
            phase_ = Phase::Done;
            return;
        }
        if (ScreenShown(ui->gameOver) || (maxTurns_ > 0 && gm->nTurn > maxTurns_)) {
            phase_ = Phase::Done;
            return;
        }
        if (ScreenShown(ui->continueMenu)) {
            // Decline; without a decline button the countdown runs out by itself.
            if (ui->buttons.continueNo != nullptr && ui->buttons.continueNo->isActiveAndEnabled()) {
                PressButton(*ui->buttons.continueNo);
            }
            phase_ = Phase::Wait;
            return;
        }
    }

    switch (phase_) {
        case Phase::Menu:
            if (ui->buttons.play != nullptr && ScreenShown(ui->titlecard) &&
                ui->buttons.play->isActiveAndEnabled()) {
                PressButton(*ui->buttons.play);
                started_ = true;
                lastTurn_ = gm->nTurn;
                lastProgressTime_ = world.time().time;
                phase_ = Phase::Wait;
            }
            return;
        case Phase::Wait:
            if (LauncherArmed()) phase_ = Phase::Aim;
            else return;
            [[fallthrough]];
        case Phase::Aim: {
            if (!LauncherArmed()) {
                phase_ = Phase::Wait;
                return;
            }
            // After a refused release, aim straight up: that is always accepted.
            aimDir_ = refusedInARow_ > 0 ? engine::Vec2{0.0f, 1.0f} : ChooseAim();
            aimPoint_ = AimPoint(aimDir_);
            const engine::Vec2 from = aimPoint_ - aimDir_ * 0.4f;
            world.input().QueuePress(world.camera().WorldToScreenPoint(from));
            phase_ = Phase::Drag;
            return;
        }
        case Phase::Drag:
            world.input().QueueMove(world.camera().WorldToScreenPoint(aimPoint_));
            phase_ = Phase::Release;
            return;
        case Phase::Release:
            world.input().QueueRelease(world.camera().WorldToScreenPoint(aimPoint_));
            phase_ = Phase::Check;  // whether the shot was taken shows in the next frame
            return;
        case Phase::Check:
            if (LauncherArmed()) {
                ++refusedInARow_;  // refused: aim again at once
                phase_ = Phase::Aim;
                Tick();
                return;
            }
            refusedInARow_ = 0;
            ++volleys_;
            ballsInLastVolley_ = static_cast<int>(scene_.player->balls.size());
            phase_ = Phase::Wait;
            return;
        case Phase::Done:
            return;
    }
}

engine::Vec2 AutoplayBot::AimPoint(engine::Vec2 dir) const {
    const engine::Vec2 origin = scene_.player->transform().position().xy();
    const engine::Rect field = scene_.world->camera().WorldRect();
    // Far enough out for a steady aim, but inside the field and below the HUD.
    float length = 2.0f;
    const float margin = 0.15f;
    if (dir.x > 1e-4f) length = std::fmin(length, (field.xMax() - margin - origin.x) / dir.x);
    if (dir.x < -1e-4f) length = std::fmin(length, (field.xMin() + margin - origin.x) / dir.x);
    length = std::fmax(length, 0.6f);
    return origin + dir * length;
}

float AutoplayBot::ScorePath(engine::Vec2 origin, engine::Vec2 dir) const {
    engine::World& world = *scene_.world;
    const auto* player = scene_.player;
    const auto* gm = scene_.gameManager;
    const float cell = gm->stepX > 0.0f ? gm->stepX : 0.8f;
    const std::uint32_t mask = player->ignorePlayerMask != 0 ? player->ignorePlayerMask : ~0u;
    float bonus = 0.0f;
    engine::Vec2 p = origin;
    engine::Vec2 d = dir;
    for (int step = 0; step < kMaxPathSteps; ++step) {
        auto hit = world.Raycast(p, d, mask);
        if (!hit || hit->collider == nullptr) return bonus - 1000.0f;
        engine::GameObject* o = &hit->collider->gameObject();
        if (Cell* brick = FindUp<Cell>(o)) {
            // Lower bricks are the danger; among one row, the strongest.
            const float lowness = (origin.y + 100.0f - brick->transform().position().y) / cell;
            return bonus + lowness * 10.0f + std::fmin(static_cast<float>(brick->_count), 200.0f) * 0.01f -
                   static_cast<float>(step) * 0.5f;
        }
        if (o->CompareTag(Ferrowind::Glimra::Walls::WALL_TAG)) {
            const engine::Vec2 n = hit->normal;
            d = d - n * (2.0f * engine::Dot(d, n));
            if (std::fabs(d.y) < 0.05f) return bonus - 500.0f;  // near-flat ping-pong
            p = hit->point + d * 0.01f;
            continue;
        }
        if (FindUp<AddBall>(o) != nullptr) bonus += 15.0f;
        // A pick-up, destroyer or anything else the balls fly through: look past it.
        if (hit->collider->isTrigger()) {
            p = hit->point + d * cell;
            continue;
        }
        return bonus - 1000.0f;  // the floor or something solid that is no brick
    }
    return bonus - 1000.0f;
}

engine::Vec2 AutoplayBot::ChooseAim() const {
    const engine::Vec2 origin = scene_.player->transform().position().xy();
    engine::Vec2 best{0.0f, 1.0f};
    float bestScore = -1e9f;
    for (float a = -kMaxAimDegrees; a <= kMaxAimDegrees + 1e-3f; a += kAimStepDegrees) {
        const float r = a * engine::kDegToRad;
        const engine::Vec2 dir{std::sin(r), std::cos(r)};
        const float s = ScorePath(origin, dir);
        if (s > bestScore) {
            bestScore = s;
            best = dir;
        }
    }
    return best;
}

std::string AutoplayBot::ReportJson(std::uint64_t seed, double simSeconds, double wallSeconds) const {
    const auto* gm = scene_.gameManager;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"seed\":%llu,\"turns\":%d,\"score\":%d,\"best\":%d,\"balls\":%d,"
                  "\"bricks_destroyed\":%d,\"coins\":%d,\"continues_offered\":%d,\"stalled\":%s,"
                  "\"sim_seconds\":%.3f,\"wall_seconds\":%.3f}",
                  static_cast<unsigned long long>(seed), volleys_, gm != nullptr ? gm->nTurn : 0,
                  Ferrowind::Glimra::Utils::GetBestScore(),
                  ballsInLastVolley_,
                  gm != nullptr ? gm->bricksDestroyed : 0, Ferrowind::Glimra::Utils::GetCoins(),
                  gm != nullptr ? gm->continuesOffered : 0, stalled_ ? "true" : "false", simSeconds,
                  wallSeconds);
    return buf;
}

}  // namespace app
