#pragma once
// The late game as the benchmarks and the tests play it: a match started with a big stock
// (as --balls N starts one), seven turns of rows whose bricks never break, and every ball of
// the stock in the air at once; a ball that lands is sent off again straight away, so the
// volley never thins out.
#include <cmath>
#include <memory>
#include <vector>

#include "board/cell.h"
#include "engine/prefs/preference_store.h"
#include "engine/world.h"
#include "launcher/ball.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "scene/play_scene.h"
#include "scene/preview_rows.h"

namespace lategame {

class LateGameVolley {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    /// Starts the match on `scene` (built, not yet started) and launches the whole stock.
    LateGameVolley(scene::PlayScene& scene, int balls) : scene_(scene) {
        Ferrowind::Glimra::GameManager& gm = *scene.gameManager;
        gm.startingBalls = balls;
        scene::FillPreviewRows(scene, 7);
        for (const auto& ref : gm.cells) {
            auto* cell = ref ? ref->GetComponent<Ferrowind::Glimra::Cell>() : nullptr;
            if (cell != nullptr) cell->Count(1000000000);  // outlasts any run
        }
        Ferrowind::Glimra::Player& player = *scene.player;
        player.TurnEnded.Clear();  // no turn ever ends: the board stays as it is
        start_ = player.transform().position();
        landed_.reserve(static_cast<std::size_t>(balls));
        for (Ferrowind::Glimra::Ball* b : player.balls) {
            b->HitFloor.Add(this, &LateGameVolley::OnLanded);
            Launch(*b);
        }
    }
    LateGameVolley(const LateGameVolley&) = delete;
    LateGameVolley& operator=(const LateGameVolley&) = delete;

    /// One displayed frame of 1/60 s, then the landed balls go off again.
    void Frame() {
        scene_.world->RunFrame(kFrame);
        for (Ferrowind::Glimra::Ball* b : landed_) Launch(*b);
        landed_.clear();
    }

    int InFlight() const {
        int n = 0;
        for (const Ferrowind::Glimra::Ball* b : scene_.player->balls)
            n += b->gameObject().activeSelf() && !b->hasGrounded ? 1 : 0;
        return n;
    }
    int Stock() const { return static_cast<int>(scene_.player->balls.size()); }
    /// Bricks on the board (they never break).
    int Bricks() const {
        int n = 0;
        for (const auto& ref : scene_.gameManager->cells)
            n += ref && ref->GetComponent<Ferrowind::Glimra::Cell>() ? 1 : 0;
        return n;
    }

  private:
    void OnLanded(Ferrowind::Glimra::Ball* ball) { landed_.push_back(ball); }

    // As the launcher sends a ball off, along the next aim of a fan.
    void Launch(Ferrowind::Glimra::Ball& ball) {
        const float a = std::fmod(static_cast<float>(launches_++) * 0.618034f, 1.0f);
        const float angle = (a - 0.5f) * 2.0f * 70.0f * engine::kDegToRad;
        engine::GameObject& o = ball.gameObject();
        if (o.activeSelf()) o.SetActive(false);
        o.transform().SetPosition(start_);
        ball.Direction = {std::sin(angle), std::cos(angle)};
        ball.Speed = scene_.player->Speed;
        o.SetActive(true);
    }

    scene::PlayScene& scene_;
    engine::Vec3 start_;
    std::vector<Ferrowind::Glimra::Ball*> landed_;
    long long launches_ = 0;
};

/// The whole late-game match for the benchmarks: saved progress in memory, the world, the
/// play scene and the volley, with the balls already spread over the board.
class LateGameMatch {
  public:
    static constexpr int kWarmupFrames = 240;

    explicit LateGameMatch(int balls)
        : prefs_(engine::PreferenceStore::InMemory()),
          world_(11),
          scene_(Build(world_, *prefs_)),
          volley_(scene_, balls) {
        for (int i = 0; i < kWarmupFrames; ++i) volley_.Frame();
    }
    ~LateGameMatch() { engine::SetPrefs(nullptr); }
    LateGameMatch(const LateGameMatch&) = delete;
    LateGameMatch& operator=(const LateGameMatch&) = delete;

    engine::World& world() { return world_; }
    scene::PlayScene& scene() { return scene_; }
    LateGameVolley& volley() { return volley_; }
    const LateGameVolley& volley() const { return volley_; }

  private:
    static scene::PlayScene Build(engine::World& world, engine::PreferenceStore& prefs) {
        engine::SetPrefs(&prefs);
        return scene::BuildPlayScene(world);
    }
    std::unique_ptr<engine::PreferenceStore> prefs_;
    engine::World world_;
    scene::PlayScene scene_;
    LateGameVolley volley_;
};

}  // namespace lategame
