// A match through its turns: the start state, the row and its half-second slide, the wait
// before the launcher is armed, the end of a volley, and pause freezing all of it.
#include <cmath>

#include "board/cell.h"
#include "board/destroyer.h"
#include "tests/match/match_fixture.h"
#include "vocabulary/utils.h"

namespace {

using matchtest::MatchTest;

std::vector<engine::Vec3> Positions(const std::vector<engine::GameObject*>& objects) {
    std::vector<engine::Vec3> out;
    for (auto* o : objects) out.push_back(o->transform().position());
    return out;
}

TEST_F(MatchTest, IdleUntilPlayThenTurnOne) {
    EXPECT_TRUE(gm().cells.empty());
    EXPECT_FALSE(player().gameObject().activeSelf() && Armed());
    EXPECT_TRUE(Shown(ui().titlecard));

    Play();
    auto& g = gm();
    EXPECT_EQ(ui().gameState, UIManager::GameState::playing);
    EXPECT_EQ(g.nTurn, 1);
    EXPECT_EQ(g.continueCount, 0);
    EXPECT_TRUE(g.canCollide);
    EXPECT_FALSE(g.isLost);
    EXPECT_TRUE(Shown(ui().hud));
    EXPECT_FALSE(Shown(ui().titlecard));
    EXPECT_EQ(ui().hudCurrentScore->text, "1");
    EXPECT_EQ(ui().hudBestScore->text, std::to_string(Ferrowind::Glimra::Utils::GetBestScore()));
    EXPECT_TRUE(player().gameObject().activeSelf());
    EXPECT_EQ(player().balls.size(), 1u);
    ASSERT_FALSE(Board().empty());
    // Every brick of the first row carries 1.
    for (auto* o : Board()) {
        if (auto* c = o->GetComponent<Ferrowind::Glimra::Cell>()) {
            EXPECT_EQ(c->_count, 1);
        }
    }
}

TEST_F(MatchTest, RowSlidesOneCellInHalfASecondThenTheLauncherIsArmed) {
    Play();
    const auto objects = Board();
    ASSERT_FALSE(objects.empty());
    const auto start = Positions(objects);
    const float step = gm().stepX;

    Seconds(0.25f);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const float dy = start[i].y - objects[i]->transform().position().y;
        EXPECT_GT(dy, 0.2f * step);
        EXPECT_LT(dy, 0.8f * step);
        EXPECT_FLOAT_EQ(objects[i]->transform().position().x, start[i].x);
    }
    EXPECT_FALSE(Armed());

    Seconds(0.3f);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_NEAR(objects[i]->transform().position().y, start[i].y - step, 1e-5f);
    }
    EXPECT_TRUE(Armed());
    Seconds(1.0f);  // the slide is over: nothing moves further
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_NEAR(objects[i]->transform().position().y, start[i].y - step, 1e-5f);
    }
}

TEST_F(MatchTest, VolleyEndsTheTurnAndTheNextRowComes) {
    PlayUntilArmed();
    std::vector<engine::Ref<engine::GameObject>> firstRow;
    for (auto* o : Board()) firstRow.emplace_back(o);
    const auto before = Positions(Board());
    const engine::Vec2 at = player().transform().position().xy();
    Swipe(at + engine::Vec2{0.0f, 0.5f}, at + engine::Vec2{0.3f, 2.0f});
    EXPECT_FALSE(Armed());
    ASSERT_TRUE(RunUntil([&] { return gm().nTurn == 2; }, 30.0f));
    EXPECT_EQ(ui().hudCurrentScore->text, "2");
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
    // What is left of the first row is one more cell down, under a new row.
    for (std::size_t i = 0; i < firstRow.size(); ++i) {
        if (!firstRow[i]) continue;  // broken by the volley
        EXPECT_NEAR(firstRow[i]->transform().position().y, before[i].y - gm().stepX, 1e-4f);
    }
    bool newRow = false;
    for (auto* o : Board()) newRow = newRow || gm().GridRow(*o) == -1;
    EXPECT_TRUE(newRow);
}

TEST_F(MatchTest, PauseFreezesTheSlideAndTheWaitAndResumeGoesOn) {
    Play();
    const auto objects = Board();
    ASSERT_FALSE(objects.empty());
    const auto start = Positions(objects);
    const float step = gm().stepX;
    Seconds(0.2f);

    Pause();
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(Shown(ui().pause));
    const auto frozen = Positions(objects);
    Seconds(2.0f);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->transform().position().y, frozen[i].y);
        EXPECT_LT(frozen[i].y, start[i].y);  // it had begun
    }
    EXPECT_FALSE(Armed());

    Click(ui().buttons.resume);
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_FALSE(Shown(ui().pause));
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 1.0f));
    Frames(2);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_NEAR(objects[i]->transform().position().y, start[i].y - step, 1e-5f);
    }
}

TEST_F(MatchTest, UsedDestroyersGoAtTheTurnEndAndALiveOneSlidesAndRefreshes) {
    PlayUntilArmed();
    AddRows(3);
    // Three destroyers of this match, in this order: two a ball went through, one untouched.
    auto make = [&](engine::Prefab& prefab, int column) {
        engine::GameObject& o = world.Instantiate(prefab, gm().gridContainer);
        o.transform().SetLocalPosition(gm().GetPositionFromModel(column, 5));
        auto* d = o.GetComponent<Ferrowind::Glimra::Destroyer>();
        gm().AddDestroyer(d);
        gm().cells.emplace_back(&o);
        return d;
    };
    std::vector<engine::Ref<engine::GameObject>> used;
    for (int column : {1, 2}) {
        auto* d = make(gm().rowDestoyerTemplate, column);
        ASSERT_NE(d, nullptr);
        used.emplace_back(&d->gameObject());
        d->OnCollision.Raise(d);
        d->AddDestroyerToList.Raise(d);
    }
    auto* live = make(gm().columnDestoyerTemplate, 6);
    ASSERT_NE(live, nullptr);
    const float liveY = live->transform().position().y;

    // The volley's end, as the launcher reports it (no ball may touch the live one).
    player().TurnEnded.Raise();
    EXPECT_EQ(gm().nTurn, 2);
    Frames(1);
    for (const auto& r : used) EXPECT_FALSE(r);
    Seconds(0.6f);
    EXPECT_NEAR(live->transform().position().y, liveY - gm().stepX, 1e-5f);
    // Both dead entries were dropped at this turn change and the live one still refreshed:
    // it lists the bricks of its column, across the whole board.
    ASSERT_EQ(gm().destroyerList.size(), 1u);
    EXPECT_EQ(gm().destroyerList[0].get(), live);
    EXPECT_TRUE(gm().destroyerToBeDeleted.empty());
    std::size_t inColumn = 0;
    for (auto* o : Board()) {
        if (o->GetComponent<Ferrowind::Glimra::Cell>() != nullptr &&
            gm().GridColumn(*o) == gm().GridColumn(live->gameObject())) {
            ++inColumn;
        }
    }
    EXPECT_GT(inColumn, 0u);
    EXPECT_EQ(live->cells.size(), inColumn);
}

}  // namespace
