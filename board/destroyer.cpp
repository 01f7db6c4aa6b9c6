/*
 * Answers a ball entry with a beam flash and one hit on each listed brick, while a clock pulses
 * the look. AddInRow fills the list and OnTriggerEnter walks it after both events have been
 * raised. Entries do not use the list up, so later balls hit the bricks that remain.
 */
#include "board/destroyer.h"

#include <cmath>

#include "board/cell.h"
#include "engine/physics_components.h"
#include "engine/world.h"
#include "vocabulary/constants.h"

namespace Ferrowind::Glimra {

void Destroyer::Awake() {
    cells.clear();
    cells.reserve(32);  // a row plus a column, refreshed once a turn
}

void Destroyer::Start() {
    if (!clockRestored_ && look) startScale = look->transform().localScale();
}

void Destroyer::RestorePulseClock(float clock) {
    // Taken before Pulse changes it; Start then leaves this value alone.
    if (look) startScale = look->transform().localScale();
    count = clock;
    clockRestored_ = true;
    Pulse();
}

void Destroyer::Update() {
    count += world().time().deltaTime;
    Pulse();
}

void Destroyer::Pulse() {
    if (look) look->transform().SetLocalScale(startScale * (1.0f + std::sin(count * 10.0f) * 0.1f));
}

void Destroyer::AddInRow(Cell* c) {
    if (c == nullptr) return;
    for (const auto& r : cells) {
        // The id is compared as well as the address, because a new brick may occupy the memory of
        // a destroyed one.
        if (r.unsafe() == c && r.id() == c->gameObject().id()) return;
    }
    cells.emplace_back(c);
}

void Destroyer::OnTriggerEnter(engine::Collider& other) {
    const engine::GameObject& o = other.gameObject();
    if (o.CompareTag(Constants::BALL_TAG)) {
        // Ends the earlier flash first, or its pending switch-off would cut the new one short.
        StopRoutine(flash_);
        flash_ = StartRoutine(LineOnOff());
        OnCollision.Raise(this);
        AddDestroyerToList.Raise(this);
        // By index: a brick's destruction handlers may run inside this loop.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (Cell* c = cells[i].get()) c->BallHit();
        }
    } else if (o.CompareTag(Constants::FLOOR_TAG)) {
        gameObject().SetActive(false);
    }
}

engine::Routine Destroyer::LineOnOff() {
    for (engine::GameObject* l : line) {
        if (l) l->SetActive(true);
    }
    co_await engine::WaitSeconds{0.1f};
    for (engine::GameObject* l : line) {
        if (l) l->SetActive(false);
    }
}

}  // namespace Ferrowind::Glimra
