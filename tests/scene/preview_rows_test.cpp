// The developer's board preview (--rows): a match in progress at the requested turn, with
// the screens of a match and the launcher armed, so a screenshot shows the board and a
// player in a window can go on playing.
#include "scene/preview_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "screens/ui_manager.h"
#include "tests/scene/setup_fixture.h"

namespace setuptest {
namespace {

using PreviewRowsTest = SetupTest;

TEST_F(PreviewRowsTest, SixTurnsLeaveSixRowsUnderTheHudAndAnArmedLauncher) {
    scene::FillPreviewRows(scene, 6);
    EXPECT_EQ(gm().nTurn, 6);
    EXPECT_FALSE(scene.uiManager->titlecard->activeSelf());
    EXPECT_TRUE(scene.uiManager->hud->activeSelf());

    int lowest = 0;
    int highest = -1000;
    for (const auto& ref : gm().cells) {
        if (const engine::GameObject* o = ref.get()) {
            lowest = std::min(lowest, gm().GridRow(*o));
            highest = std::max(highest, gm().GridRow(*o));
        }
    }
    EXPECT_EQ(lowest, -6);  // every row slid once per turn since it was made
    EXPECT_EQ(highest, -1);

    // Armed once, not once a turn: a second registration would outlive the launcher.
    EXPECT_EQ(Ferrowind::Glimra::InputManager::OnSwipeEnded.Count(), 1u);
    EXPECT_EQ(Ferrowind::Glimra::InputManager::OnSwipe.Count(), 1u);

    // The launcher takes a shot: the match goes on from here.
    ASSERT_TRUE(scene.player->gameObject().activeSelf());
    const engine::Vec3 at = scene.player->transform().position();
    Swipe({at.x, at.y + 0.5f}, {at.x + 0.3f, at.y + 3.0f});
    Frames(2);
    EXPECT_TRUE(scene.player->isFired);
}

TEST_F(PreviewRowsTest, NoRowsLeaveTheTitleCardUp) {
    scene::FillPreviewRows(scene, 0);
    EXPECT_EQ(gm().nTurn, 0);
    EXPECT_TRUE(gm().cells.empty());
    EXPECT_TRUE(scene.uiManager->titlecard->activeSelf());
}

}  // namespace
}  // namespace setuptest
