// The aim's pointer: an isosceles arrowhead whose tip points along the aim, in the ball colour.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "launcher/spike_tint.h"
#include "screens/ui_manager.h"
#include "tests/launcher/launcher_fixture.h"

namespace {

using namespace launchertest;

/// The triangle shape's corners in the world: the right angle at the lower left of its box,
/// the others at the upper left and the lower right, turned with the object.
std::array<Vec2, 3> Corners(const engine::SpriteRenderer& s) {
    const engine::Transform& t = s.transform();
    const Vec3 c = t.position();
    const Vec3 scale = t.lossyScale();
    // Taking the absolute scale keeps the half extents positive, so a mirrored object gives the
    // same corners as an unmirrored one.
    const float hw = s.size.x * std::fabs(scale.x) * 0.5f;
    const float hh = s.size.y * std::fabs(scale.y) * 0.5f;
    const float a = t.rotation() * engine::kDegToRad;
    // Rotates an offset counterclockwise about the box's centre, then moves it into the world. At
    // 90 degrees the upper left corner (-hw, hh) lands at (-hh, -hw) from the centre.
    auto turn = [&](float x, float y) {
        return Vec2{c.x + x * std::cos(a) - y * std::sin(a),
                    c.y + x * std::sin(a) + y * std::cos(a)};
    };
    return {turn(-hw, -hh), turn(-hw, hh), turn(hw, -hh)};
}

class SpikeTest : public LauncherTest {};

TEST_F(SpikeTest, TheHeadIsAnIsoscelesArrowheadAlongTheAim) {
    Arm(1);
    engine::GameObject* head = player->spike->FindChild("Head");
    ASSERT_NE(head, nullptr);
    std::vector<engine::SpriteRenderer*> halves;
    for (engine::GameObject* c : head->children()) {
        if (auto* s = c->GetComponent<engine::SpriteRenderer>()) halves.push_back(s);
    }
    ASSERT_EQ(halves.size(), 2u);

    Press({0.0f, 0.0f});
    for (float degrees : {-50.0f, 0.0f, 30.0f}) {
        const Vec2 aim = AimPoint(degrees);
        // One press serves all three aims, so each is reached through a point 0.01 beside it,
        // which makes the final drag count as a move.
        Drag(aim + Vec2{0.01f, 0.0f});
        Drag(aim);
        ASSERT_TRUE(player->spike->activeInHierarchy());
        const Vec2 from = LauncherPos().xy();
        const Vec2 d = (aim - from).Normalized();
        // Unit vector a quarter turn left of the aim: for a shot straight up, d is (0, 1) and n is
        // (-1, 0). Positive offsets across the aim therefore lie on its left side.
        const Vec2 n{-d.y, d.x};
        // Along the aim and across it, from the launcher.
        std::vector<Vec2> corners;
        for (auto* s : halves) {
            // From here on p.x is the distance ahead of the launcher and p.y the offset from the
            // aim's line, so the same checks hold at every angle.
            for (Vec2 p : Corners(*s)) corners.push_back({Dot(p - from, d), Dot(p - from, n)});
        }
        float tip = -1e9f, left = 1e9f, right = -1e9f;
        for (Vec2 p : corners) {
            tip = std::max(tip, p.x);
            left = std::min(left, p.y);
            right = std::max(right, p.y);
        }
        int atTip = 0;
        float base = 1e9f;
        for (Vec2 p : corners) {
            if (std::fabs(p.x - tip) < 0.01f) {
                ++atTip;
                EXPECT_NEAR(p.y, 0.0f, 0.02f) << degrees << ": the tip lies on the aim's line";
            }
            base = std::min(base, p.x);
        }
        // Six corners are collected, three per half, and just one of each half may reach the tip.
        EXPECT_EQ(atTip, 2) << degrees << ": both halves meet at the tip";
        EXPECT_NEAR(left, -right, 0.01f) << degrees << ": as wide on either side";
        for (Vec2 p : corners) {
            // Picks the outermost corners on both sides by their distance from the line; these
            // must sit at the back edge.
            if (std::fabs(std::fabs(p.y) - right) < 0.01f) {
                EXPECT_NEAR(p.x, base, 0.01f) << degrees << ": the base runs across the aim";
            }
        }
        // Angle between the aim's line and a slanted side. A head 0.2 to each side and 0.4 long
        // gives about 27 degrees and passes; one as long as its half width gives 45 and fails.
        const float halfAngle = std::atan2(right, tip - base) * engine::kRadToDeg;
        EXPECT_GT(halfAngle, 15.0f) << degrees;
        EXPECT_LT(halfAngle, 32.0f) << degrees << ": a pointed head, not a flag";
        EXPECT_GT(base, 0.3f) << degrees << ": ahead of the launcher";
    }
    Release(AimPoint(30.0f));
}

TEST_F(SpikeTest, BothHalvesTakeTheBallColour) {
    // The chosen colour is static and outlives this test's world, so the old index is put back at
    // the end and announced again.
    const int old = Ferrowind::Glimra::chosenBallColor;
    Ferrowind::Glimra::chosenBallColor = 3;
    UIManager::ChangeBallColor.Raise();
    Arm(1);
    Press({0.0f, 0.0f});
    Drag(AimPoint(10.0f));
    Drag(AimPoint(12.0f));
    engine::GameObject* head = player->spike->FindChild("Head");
    ASSERT_NE(head, nullptr);
    for (engine::GameObject* c : head->children()) {
        if (auto* s = c->GetComponent<engine::SpriteRenderer>()) {
            EXPECT_EQ(s->color, player->ballColors[3]) << c->name();
        }
    }
    Ferrowind::Glimra::chosenBallColor = old;
    UIManager::ChangeBallColor.Raise();
}

}  // namespace
