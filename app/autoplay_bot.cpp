#include "app/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "board/add_ball.h"
#include "board/cell.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "match/kept_match.h"
#include "screens/ui_manager.h"
#include "vocabulary/constants.h"
#include "vocabulary/utils.h"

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
// Tuned over a hundred seeds: about three matches in five get past turn 20 without a
// continue.
constexpr float kAimStepDegrees = 1.0f;
constexpr int kMaxPathSteps = 16;           // bounces followed per ball
constexpr float kBallRadiusCells = 0.112f;  // a ball is about a ninth of a cell across
constexpr float kPickUpScore = 40.0f;       // a ball pick-up collected
constexpr float kLowBase = 12.0f;           // a hit on a brick next to the launcher
constexpr float kLowFalloff = 1.0f;         // ... worth less the higher the brick stands
constexpr float kBreakBonus = 3.0f;         // a brick broken, in hits
constexpr float kUrgentRows = 3.5f;         // bricks this close reach the launcher soon
constexpr float kUrgentBreak = 300.0f;      // ... and breaking one is worth most of all
constexpr int kMaxSimBalls = 12;            // balls of the paper volley
constexpr int kSettleFrames = 4;            // frames between arming and aiming

}  // namespace

AutoplayBot::AutoplayBot(scene::PlayScene& scene, int maxTurns, bool newMatch)
    : scene_(scene), maxTurns_(maxTurns), newMatch_(newMatch) {
    hp_.reserve(128);
    taken_.reserve(32);
}

bool AutoplayBot::ScreenShown(const engine::GameObject* screen) const {
    return screen != nullptr && screen->activeInHierarchy();
}

bool AutoplayBot::LauncherArmed() const {
    auto* player = scene_.player;
    if (player == nullptr || !player->gameObject().activeInHierarchy() || player->isFired)
        return false;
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

bool AutoplayBot::Finished() const {
    return phase_ == Phase::Done;
}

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
            // Decline, once per offer; without a decline button the countdown runs out.
            auto* no = ui->buttons.continueNo;
            if (declinedOffer_ != gm->continuesOffered && no != nullptr &&
                no->isActiveAndEnabled()) {
                PressButton(*no);
                declinedOffer_ = gm->continuesOffered;
            }
            phase_ = Phase::Wait;
            return;
        }
    }

    switch (phase_) {
        case Phase::Menu:
            if (world.time().time > kStallSeconds) {  // the title card never offered Play
                stalled_ = true;
                phase_ = Phase::Done;
                return;
            }
            // The title card knows of a kept match only once the controller has set up.
            if (!gm->started() && Ferrowind::Glimra::kept_match_store::Exists(engine::Prefs()))
                return;
            if (auto* resume = ui->buttons.continueMatch; !newMatch_ && resume != nullptr &&
                                                          ScreenShown(ui->titlecard) &&
                                                          resume->isActiveAndEnabled()) {
                PressButton(*resume);
                resumed_ = true;
                // The kept match's earlier turns are this match's turns too.
                volleys_ = gm->keptTurn() - 1;
                started_ = true;
                lastTurn_ = gm->nTurn;
                lastProgressTime_ = world.time().time;
                phase_ = Phase::Wait;
            } else if (ui->buttons.play != nullptr && ScreenShown(ui->titlecard) &&
                       ui->buttons.play->isActiveAndEnabled()) {
                PressButton(*ui->buttons.play);
                started_ = true;
                lastTurn_ = gm->nTurn;
                lastProgressTime_ = world.time().time;
                phase_ = Phase::Wait;
            }
            return;
        case Phase::Wait:
            if (!LauncherArmed()) {
                armedFrames_ = 0;
                return;
            }
            // The launcher is armed while the last frames of the slide may still be running;
            // the ray casts see the board only once it has stood still for a frame.
            if (++armedFrames_ < kSettleFrames) return;
            if (resumed_) {  // no volley of this run yet: the match's balls are its stock
                resumed_ = false;
                ballsInLastVolley_ = static_cast<int>(scene_.player->balls.size());
            }
            phase_ = Phase::Aim;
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
    const float radius = kBallRadiusCells * cell;
    const std::uint32_t mask = player->ignorePlayerMask != 0 ? player->ignorePlayerMask : ~0u;
    // A rough volley on paper: each ball follows its path bounce by bounce as far as the
    // floor, every brick it meets loses one, and a brick at zero lets the next balls through.
    // Three parallel rays stand in for a ball's width, so it does not slip through gaps
    // narrower than itself. Bricks near the launcher are worth most.
    hp_.clear();
    taken_.clear();
    const int balls = std::min(static_cast<int>(player->balls.size()), kMaxSimBalls);
    float score = 0.0f;
    for (int ball = 0; ball < std::max(balls, 1); ++ball) {
        engine::Vec2 p = origin;
        engine::Vec2 d = dir;
        for (int step = 0; step < kMaxPathSteps; ++step) {
            const engine::Vec2 side{-d.y * radius, d.x * radius};
            std::optional<engine::RaycastHit> hit;
            for (engine::Vec2 offset : {engine::Vec2{}, side, -side}) {
                auto h = world.Raycast(p + offset, d, mask);
                if (h && h->collider != nullptr && (!hit || h->distance < hit->distance)) hit = h;
            }
            if (!hit) break;
            engine::GameObject* o = &hit->collider->gameObject();
            const engine::Vec2 at = p + d * hit->distance;  // the ball's centre at the contact
            if (hit->collider->isTrigger()) {
                if (AddBall* pick = FindUp<AddBall>(o)) {
                    bool seen = false;
                    for (const AddBall* t : taken_) seen = seen || t == pick;
                    if (!seen) {
                        taken_.push_back(pick);
                        score += kPickUpScore;
                    }
                }
                p = at + d * (cell * 0.5f);  // the balls fly through pick-ups
                continue;
            }
            if (o->CompareTag(Ferrowind::Glimra::Constants::FLOOR_TAG)) break;
            if (Cell* brick = FindUp<Cell>(o)) {
                int* left = nullptr;
                for (auto& [c, n] : hp_) {
                    if (c == brick) left = &n;
                }
                if (left == nullptr) {
                    hp_.emplace_back(brick, brick->_count);
                    left = &hp_.back().second;
                }
                if (*left <= 0) {  // broken by an earlier ball: fly on through it
                    p = at + d * (cell * 0.25f);
                    continue;
                }
                const float rowsUp =
                    std::fmax(0.0f, (brick->transform().position().y - origin.y) / cell);
                // A brick a few rows above the launcher ends the match within a turn or
                // two: breaking it comes before anything else the volley could do.
                const bool urgent = rowsUp < kUrgentRows;
                const float danger = kLowBase / (1.0f + rowsUp * kLowFalloff);
                score += danger;
                if (--*left == 0) score += urgent ? kUrgentBreak : danger * kBreakBonus;
            }
            const engine::Vec2 n = hit->normal;
            d = d - n * (2.0f * engine::Dot(d, n));
            if (std::fabs(d.y) < 0.05f) break;  // a flat ping-pong gets nowhere
            p = at + n * 0.02f;
        }
    }
    return score;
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

std::string AutoplayBot::ReportJson(std::uint64_t seed, long long frames, double simSeconds,
                                    double wallSeconds) const {
    const auto* gm = scene_.gameManager;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"seed\":%llu,\"turns\":%d,\"score\":%d,\"best\":%d,\"balls\":%d,"
                  "\"bricks_destroyed\":%d,\"coins\":%d,\"continues_offered\":%d,\"stalled\":%s,"
                  "\"frames\":%lld,\"sim_seconds\":%.3f,\"wall_seconds\":%.3f}",
                  static_cast<unsigned long long>(seed), volleys_, gm != nullptr ? gm->nTurn : 0,
                  Ferrowind::Glimra::Utils::GetBestScore(), ballsInLastVolley_,
                  gm != nullptr ? gm->bricksDestroyed : 0, Ferrowind::Glimra::Utils::GetCoins(),
                  gm != nullptr ? gm->continuesOffered : 0, stalled_ ? "true" : "false", frames,
                  simSeconds, wallSeconds);
    return buf;
}

}  // namespace app
