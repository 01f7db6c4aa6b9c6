// Row generation: one new row at grid row 0 per turn change. The draw order (per column:
// the kind, then the object's own draws) is fixed so a seeded generator repeats a row.
#include <algorithm>
#include <string>

#include "board/add_ball.h"
#include "board/add_coin.h"
#include "board/cell.h"
#include "board/destroyer.h"
#include "engine/random.h"
#include "match/game_manager.h"

namespace Ferrowind::Glimra {

// One draw picks each column's kind. With weights of 50 for bricks, 20 for power-ups and 30 for
// empty, a draw of 60 is not below 50 but is below 70, so it gives a power-up; 80 leaves the
// column empty.
void GameManager::CreateLine() {
    for (int i = 0; i < numberOfColumn; ++i) {
        const float r = engine::Rng().Range(0.0f, maxSpawnProbability);
        if (r < brickProbability) {
            CreateBrick(i, 0);
        } else if (r < brickProbability + powerUpProbability) {
            CreatePowerUp(i, 0);
        }
    }
}

// Walks the running sum until it passes r. With weights 5, 3 and 2, a draw of 6 passes 5 but not
// 8, giving index 1. The strict comparison means a weight of 0 is never chosen, even for r = 0.
int GameManager::BrickTemplateIndex(float r) const {
    const std::size_t n = std::min(brickTemplates.size(), brickProbabilities.size());
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        sum += brickProbabilities[i];
        if (sum > r) return static_cast<int>(i);
    }
    // A draw at the very total matches no running sum: it belongs to the last template
    // that can be drawn at all.
    for (std::size_t i = n; i-- > 0;) {
        // With the same weights, a draw of exactly 10 ends here with index 2.
        if (brickProbabilities[i] > 0.0f) return static_cast<int>(i);
    }
    return -1;
}

// Draws the template first and the number second; swapping them would change what a given seed
// produces.
void GameManager::CreateBrick(int x, int y) {
    const int chosen = BrickTemplateIndex(engine::Rng().Range(0.0f, maxCellProbability));
    if (chosen < 0) return;  // set-up refuses such tables
    Cell* cell = PlaceBrick(chosen, x, y);
    // engine::Random yields the lower end of an empty or inverted range.
    const int n = engine::Rng().Range(currentMinCellCount, 2 * currentMaxCellCount + 1);
    if (cell) SetBrickNumber(*cell, n);
}

// Makes no random draws, so RebuildObject can use it without disturbing the generator.
Cell* GameManager::PlaceBrick(int templateIndex, int x, int y) {
    engine::GameObject& o =
        world().Instantiate(brickTemplates[static_cast<std::size_t>(templateIndex)], gridContainer);
    o.SetName(o.name() + "_" + std::to_string(x));
    o.transform().SetLocalScale(o.transform().localScale() * (stepX * 0.95f));
    o.transform().SetLocalPosition(GetPositionFromModel(x, y));
    Cell* cell = o.GetComponent<Cell>();
    if (cell) {
        // CaptureMatch saves this index as the brick's shape.
        cell->templateIndex = templateIndex;
        cell->OnDestroyedByBall.Add(this, &GameManager::Cell_OnDestroyedByBall);
    }
    // Must stay the last entry: ResumeKeptMatch takes cells.back() as the piece just placed.
    cells.emplace_back(o);
    return cell;
}

void GameManager::SetBrickNumber(Cell& cell, int n) {
    cell._count = n;
    cell.SetCount(n);
    cell.SetColors(cellColors, colorStep);
}

void GameManager::CreatePowerUp(int x, int y) {
    const float v = engine::Rng().Range(0.0f, 1.0f);
    // No destroyers appear up to turn 4. The draw above is made regardless, so the order of draws
    // does not depend on the turn.
    if (v < addBallProbability || nTurn <= 4) {
        const int k = engine::Rng().Range(0, 3);
        PlacePowerUp(k <= 1 ? KeptObject::Kind::BallPickUp : KeptObject::Kind::CoinPickUp, 0, x, y);
    } else {
        PlacePowerUp(KeptObject::Kind::Destroyer, engine::Rng().Range(0, 3), x, y);
    }
}

// Any kind other than the two pick-ups is built as a destroyer, so bricks must not be passed in.
// destroyerKind matters only in that branch.
engine::GameObject& GameManager::PlacePowerUp(KeptObject::Kind kind, int destroyerKind, int x,
                                              int y) {
    engine::GameObject* o = nullptr;
    if (kind == KeptObject::Kind::BallPickUp) {
        o = &world().Instantiate(addBallTemplate, gridContainer);
        if (auto* p = o->GetComponent<AddBall>())
            p->OnCollision.Add(this, &GameManager::AddBall_OnCollision);
    } else if (kind == KeptObject::Kind::CoinPickUp) {
        o = &world().Instantiate(addCoinTemplate, gridContainer);
        if (auto* p = o->GetComponent<AddCoin>())
            p->OnCollision.Add(this, &GameManager::AddCoin_OnCollision);
    } else {
        const engine::Prefab& t = destroyerKind == 0   ? rowDestoyerTemplate
                                  : destroyerKind == 1 ? columnDestoyerTemplate
                                                       : row_col_DestoyerTemplate;
        o = &world().Instantiate(t, gridContainer);
        if (auto* d = o->GetComponent<Destroyer>()) AddDestroyer(d);
    }
    o->transform().SetLocalPosition(GetPositionFromModel(x, y));
    // Multiplies the template's own scale, so pieces keep their proportions at any grid size.
    o->transform().SetLocalScale(o->transform().localScale() * stepX);
    cells.emplace_back(*o);
    return *o;
}

}  // namespace Ferrowind::Glimra
