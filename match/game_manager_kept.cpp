// The unfinished match: written at every turn start, offered on the title card after a
// restart, and rebuilt so that it plays on exactly as it would have without the restart.
#include <cmath>
#include <cstdio>

#include "board/add_ball.h"
#include "board/add_coin.h"
#include "board/cell.h"
#include "board/destroyer.h"
#include "engine/prefs/preference_store.h"
#include "engine/random.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "screens/ui_manager.h"
#include "vocabulary/utils.h"

namespace Ferrowind::Glimra {

namespace {

// Both flags are tested first, since a two-way destroyer would otherwise pass as Row. The value is
// saved as a number that PlacePowerUp reads back as 0 for row, 1 for column and anything else for
// both, so the enum must keep to that.
KeptObject::DestroyerKind KindOf(const Destroyer& d) {
    if (d.isHorizontal && d.isVertical) return KeptObject::DestroyerKind::Both;
    return d.isHorizontal ? KeptObject::DestroyerKind::Row : KeptObject::DestroyerKind::Column;
}

}  // namespace

void GameManager::LoadKeptMatch() {
    engine::PreferenceStore& store = engine::Prefs();
    // fieldRows comes from SetUpLevelBounds, so loading has to follow the field's set-up.
    const KeptMatchLimits limits{numberOfColumn, fieldRows,
                                 static_cast<int>(brickTemplates.size())};
    kept_match_store::Loaded loaded = kept_match_store::Load(store, limits);
    if (!loaded.problem.empty()) {
        // Only the kept match goes: coins, best score and colours stay as they are.
        std::fprintf(stderr, "plinkstone: the kept match cannot be resumed (%s); it is set aside\n",
                     loaded.problem.c_str());
        engine::PreferenceStore::Transaction drop(store);
        kept_match_store::Discard(store);
        drop.Commit();
    }
    kept_ = std::move(loaded.match);
    // No live piece belongs to a kept entry until the match is resumed.
    keptIds_.clear();
    OfferKeptMatch();
}

void GameManager::OfferKeptMatch() {
    if (uiManager) uiManager->OfferKeptMatch(keptTurn());
}

// Changes nothing in the match. When ids is given, one id is appended per stored object, so ids[i]
// names objects[i]; the caller passes it in empty.
KeptMatch GameManager::CaptureMatch(std::vector<engine::ObjectId>* ids) const {
    KeptMatch m;
    m.turn = nTurn;
    m.continueCount = continueCount;
    m.ballsToAdd = ballToAddCount;
    m.stock = static_cast<std::int32_t>(player->balls.size());
    const engine::Vec3 launcher = player->transform().position();
    m.launcherX = launcher.x;
    m.launcherY = launcher.y;
    m.minNumber = currentMinCellCount;
    m.maxNumber = currentMaxCellCount;
    m.minStep = upgradeMinCellCount;
    m.maxStep = upgradeMaxCellCount;
    m.pickUpChance = addBallProbability;
    // With the generator's state kept, the rows drawn after a resume are the ones that would have
    // come anyway.
    m.rng = engine::Rng().GetState();
    m.bricksDestroyed = bricksDestroyed;
    m.continuesOffered = continuesOffered;
    m.objects.reserve(cells.size());
    for (const auto& ref : cells) {
        const engine::GameObject* o = ref.get();
        // A piece switched off on the floor takes no part in play any more.
        if (o == nullptr || !o->activeSelf()) continue;
        KeptObject k;
        engine::Vec3 at = o->transform().position();
        // A piece still sliding is stored at the end of its slide, not where it happens to be now.
        for (const auto& [id, end] : slideEnds_) {
            if (id == o->id()) at = end;
        }
        k.x = at.x;
        k.y = at.y;
        k.column = GridColumn(*o);
        // The row the slide leaves it in, not the one it may still be leaving.
        const float localY = at.y - gridContainer->transform().position().y;
        // Rows count downward as negative numbers. With stepX 1 and inital.y -0.5, a piece at
        // local y -3.5 gives (-3.5 + 0.5) / 1 = -3.
        k.row = static_cast<std::int32_t>(std::lround((localY - inital.y) / stepX));
        if (const Cell* cell = o->GetComponent<Cell>()) {
            k.kind = KeptObject::Kind::Brick;
            k.shape = cell->templateIndex;
            k.number = cell->_count;
        } else if (const AddBall* ball = o->GetComponent<AddBall>()) {
            k.kind = KeptObject::Kind::BallPickUp;
            k.pulse = ball->count;
        } else if (o->GetComponent<AddCoin>() != nullptr) {
            k.kind = KeptObject::Kind::CoinPickUp;
        } else if (const Destroyer* d = o->GetComponent<Destroyer>()) {
            k.kind = KeptObject::Kind::Destroyer;
            k.shape = static_cast<std::int32_t>(KindOf(*d));
            k.pulse = d->count;
        } else {
            // Skips both appends below, which keeps objects and ids in step.
            continue;  // nothing the board makes
        }
        m.objects.push_back(k);
        if (ids != nullptr) ids->push_back(o->id());
    }
    return m;
}

// Replaces the stored match and its copy in memory together. keptIds_ is emptied first because
// CaptureMatch appends to it.
void GameManager::KeepMatch() {
    keptIds_.clear();
    KeptMatch m = CaptureMatch(&keptIds_);
    engine::PreferenceStore& store = engine::Prefs();
    engine::PreferenceStore::Transaction save(store);
    kept_match_store::Save(store, m);
    save.Commit();
    // Moved only after Save has read it.
    kept_ = std::move(m);
}

// Commits only if something is stored, but always clears the copy in memory and refreshes the
// title card's offer.
void GameManager::DiscardKeptMatch() {
    engine::PreferenceStore& store = engine::Prefs();
    if (kept_match_store::Exists(store)) {
        engine::PreferenceStore::Transaction drop(store);
        kept_match_store::Discard(store);
        drop.Commit();
    }
    kept_.reset();
    keptIds_.clear();
    OfferKeptMatch();
}

// Finds the pick-up's place in the kept list by its id and marks that entry taken. A coin that is
// not in the list changes nothing. AddCoin_OnCollision calls this within its own transaction.
void GameManager::ForgetKeptCoin(const engine::GameObject& pickUp) {
    if (!kept_) return;
    for (std::size_t i = 0; i < keptIds_.size() && i < kept_->objects.size(); ++i) {
        if (keptIds_[i] != pickUp.id()) continue;
        kept_match_store::MarkTaken(engine::Prefs(), *kept_, i);
        return;
    }
}

// Goes through the same placing methods as row generation, but with stored values in place of
// random draws. Row 0 is only a placeholder until the last line sets the real position.
void GameManager::RebuildObject(const KeptObject& k) {
    engine::GameObject* o = nullptr;
    if (k.kind == KeptObject::Kind::Brick) {
        Cell* cell = PlaceBrick(k.shape, k.column, 0);
        if (cell == nullptr) return;
        SetBrickNumber(*cell, k.number);
        o = &cell->gameObject();
    } else {
        o = &PlacePowerUp(k.kind, k.shape, k.column, 0);
        if (auto* ball = o->GetComponent<AddBall>()) ball->RestorePulseClock(k.pulse);
        if (auto* d = o->GetComponent<Destroyer>()) d->RestorePulseClock(k.pulse);
    }
    // The stored coordinates are world positions, so the grid-local position set during placing is
    // overwritten.
    o->transform().SetPosition({k.x, k.y, 0.0f});
}

// Waits one frame, then resumes only if no other match was begun or torn down meanwhile.
engine::Routine GameManager::ResumeKeptMatchRoutine() {
    const std::uint64_t generation = matchGeneration;
    co_await engine::NextFrame{};
    if (generation == matchGeneration) ResumeKeptMatch();
}

// Expects an empty board: rebuilt pieces are appended to cells, which is not cleared here.
void GameManager::ResumeKeptMatch() {
    if (setUpFailed || !kept_) return;
    // A copy, so the values stay valid even if kept_ is replaced while the match is being rebuilt.
    const KeptMatch m = *kept_;
    // Routines still waiting from an earlier match see a different number and give up.
    ++matchGeneration;
    uiManager->gameState = UIManager::GameState::playing;
    upgradeMaxCellCount = m.maxStep;
    upgradeMinCellCount = m.minStep;
    addBallProbability = m.pickUpChance;
    UIManager::OnUpdateHudCoins(Utils::GetCoins());
    uiManager->SetHUDBestScore(Utils::GetBestScore());
    uiManager->DisplayHUD(true);
    canCollide = true;
    continueCount = m.continueCount;
    nTurn = m.turn;
    currentMinCellCount = m.minNumber;
    currentMaxCellCount = m.maxNumber;
    // Cleared before the rebuild, because placing a destroyer adds it to destroyerList again.
    destroyerList.clear();
    destroyerToBeDeleted.clear();
    slideEnds_.clear();
    bricksDestroyed = m.bricksDestroyed;
    continuesOffered = m.continuesOffered;

    player->transform().SetPosition({m.launcherX, m.launcherY, 0.0f});
    player->SetUpBalls();
    // Starts at 1 because SetUpBalls accounts for the first ball: a stock of 5 takes four AddBall
    // calls.
    for (int i = 1; i < m.stock; ++i) player->AddBall();
    DisplayPlayer(true);
    isLost = false;

    keptIds_.clear();
    for (const KeptObject& k : m.objects) {
        const std::size_t before = cells.size();
        // For a brick, a taken coin and a brick, keptIds_ becomes id, empty, id, so the second
        // brick still answers to index 2.
        if (k.kind != KeptObject::Kind::Taken) RebuildObject(k);
        // Taken coins keep their entry, so later entries keep their place in the kept list.
        keptIds_.push_back(cells.size() > before ? cells.back().id() : engine::ObjectId{});
        // A continue paid in this turn keeps the match again: with the very values kept here.
        if (cells.size() > before)
            slideEnds_.emplace_back(cells.back().id(), engine::Vec3{k.x, k.y, 0.0f});
    }
    ballToAddCount = m.ballsToAdd;
    // Set after the rebuild, so no draw made while creating pieces can shift the sequence.
    engine::Rng().SetState(m.rng);

    uiManager->SetHUDCurrentScore(nTurn);
    player->StartTurn();
    RefreshDestroyers();
}

}  // namespace Ferrowind::Glimra
