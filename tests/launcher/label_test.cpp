// The ball count under the launcher, as drawn: whole on screen wherever the launcher stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene_renderer.h"
#include "tests/launcher/launcher_fixture.h"

namespace launchertest {
namespace {

class LabelTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ASSERT_TRUE(renderer.Init(nullptr, kW, kH));
        drawing.Attach(world);  // texts are measured with the renderer's own font from now on
    }
    void TearDown() override {
        drawing.Detach();
        LauncherTest::TearDown();
    }

    std::vector<std::uint8_t> Draw() {
        drawing.DrawFrame(world);
        renderer.EndFrame();
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer.ReadPixelsRGB(px, w, h));
        EXPECT_EQ(w, kW);
        return px;
    }
    /// Left and right canvas columns of what the label adds to the picture (-1 if nothing).
    std::pair<int, int> LabelColumns() {
        engine::TextLabel& label = *player->nRemainingBalls;
        const std::vector<std::uint8_t> with = Draw();
        label.SetEnabled(false);
        const std::vector<std::uint8_t> without = Draw();
        label.SetEnabled(true);
        int left = -1, right = -1;
        for (std::size_t i = 0; i < with.size(); ++i) {
            if (with[i] == without[i]) continue;
            const int x = static_cast<int>((i / 3) % static_cast<std::size_t>(kW));
            if (left < 0 || x < left) left = x;
            right = std::max(right, x);
        }
        return {left, right};
    }

    static constexpr int kW = 720;
    static constexpr int kH = 1280;
    engine::render::Renderer renderer;
    engine::SceneRenderer drawing{renderer};
};

// A big volley's first ball can come home at a side wall while the count still shows: the
// launcher moves there at once, and the count with it.
TEST_F(LabelTest, TheBallCountStaysWholeOnScreenWithTheLauncherAtEitherWall) {
    for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        Arm(150);
        AimAndShoot(AimPoint(0.0f));
        Frames(10);  // some balls away, the count goes on
        Ball* first = player->balls.front();
        const float r = first->gameObject().GetComponent<engine::CircleCollider>()->radius() *
                        first->transform().lossyScale().x;
        const float x = side > 0.0f ? RightInner() - r - 0.01f : LeftInner() + r + 0.01f;
        first->rb->SetPosition({x, FloorTop() + r + 0.05f});
        first->rb->SetVelocity({0.0f, -15.0f});
        ASSERT_TRUE(RunUntil([&] { return std::fabs(LauncherPos().x - x) < 1e-4f; }, 1.0f));
        ASSERT_TRUE(player->nRemainingBalls->enabled());
        ASSERT_NE(player->nRemainingBalls->text, "x0");

        const auto [left, right] = LabelColumns();
        ASSERT_GE(left, 0) << "the count is not drawn";
        EXPECT_GT(left, 0);
        EXPECT_LT(right, kW - 1);
        // Still under the launcher's side of the field.
        const float launcherPx = (LauncherPos().x - player->ScreenRect.xMin()) /
                                 player->ScreenRect.width * static_cast<float>(kW);
        EXPECT_LT(std::fabs(0.5f * static_cast<float>(left + right) - launcherPx), 80.0f);

        player->ResetBalls();
        Frames(1);
    }
}

TEST_F(LabelTest, AwayFromTheWallsTheCountIsCentredUnderTheLauncher) {
    Arm(150);
    const auto [left, right] = LabelColumns();
    ASSERT_GE(left, 0);
    const float launcherPx = (LauncherPos().x - player->ScreenRect.xMin()) /
                             player->ScreenRect.width * static_cast<float>(kW);
    EXPECT_NEAR(0.5f * static_cast<float>(left + right), launcherPx, 3.0f);
}

}  // namespace
}  // namespace launchertest
