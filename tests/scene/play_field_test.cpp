// The play field's geometry: cell size, walls, floor, backdrop and grid placement.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics_components.h"
#include "launcher/player.h"
#include "tests/scene/setup_fixture.h"
#include "vocabulary/camera_tools.h"

namespace setuptest {
namespace {

using engine::Vec3;

// Printed to six decimals: a value holds when it rounds to the printed one.
constexpr float kPrinted = 0.5e-6f + 2.5e-7f;  // half a printed digit plus float rounding

class FieldTest : public SetupTest {
  protected:
    /// Both outer columns whole, in view and reachable: the columns are centred on the
    /// camera and each side wall's inner face lies on the outer edge of its column.
    void ExpectColumnsCentredBetweenTheWalls() {
        const engine::Rect view = gm().screenRect;
        const float s = gm().stepX;
        const float columnsLeft =
            gm().gridContainer->transform().TransformPoint(gm().GetPositionFromModel(0, 0)).x -
            0.5f * s;
        const float columnsRight =
            gm().gridContainer->transform().TransformPoint(gm().GetPositionFromModel(6, 0)).x +
            0.5f * s;
        EXPECT_NEAR(columnsRight - columnsLeft, 7.0f * s, 1e-5f);
        EXPECT_NEAR(columnsLeft - view.xMin(), view.xMax() - columnsRight, 1e-5f);
        EXPECT_GE(columnsLeft, view.xMin() - 1e-5f);
        EXPECT_LE(columnsRight, view.xMax() + 1e-5f);
        const auto halfWidth = [](const engine::BoxCollider& w) {
            return 0.5f * w.size().x * w.transform().lossyScale().x;
        };
        const float leftInner = gm().leftWall->transform().position().x + halfWidth(*gm().leftWall);
        const float rightInner =
            gm().rightWall->transform().position().x - halfWidth(*gm().rightWall);
        EXPECT_NEAR(leftInner, columnsLeft, 1e-5f);
        EXPECT_NEAR(rightInner, columnsRight, 1e-5f);
    }
};

class WorkedExample : public FieldTest {};

TEST_F(WorkedExample, BothOuterColumnsAreWholeBetweenTheWalls) {
    ExpectColumnsCentredBetweenTheWalls();
}

TEST_F(WorkedExample, DefaultCameraGivesThePrintedLayout) {
    const engine::Rect r = gm().screenRect;
    EXPECT_FLOAT_EQ(r.width, 5.625f);
    EXPECT_FLOAT_EQ(r.height, 10.0f);
    EXPECT_FLOAT_EQ(r.x, -2.8125f);
    EXPECT_FLOAT_EQ(r.y, -5.0f);
    EXPECT_NEAR(gm().stepX, 0.803571f, kPrinted);

    EXPECT_NEAR(gm().bottomLimit.y, -3.616071f, kPrinted);
    EXPECT_EQ(gm().bottomLimit.x, 0.0f);
    EXPECT_NEAR(gm().topWall->transform().position().y, 3.214286f, kPrinted);
    EXPECT_NEAR(gm().bottomWall->transform().position().y, -3.716518f, kPrinted);

    const Vec3 bgScale = gm().background->transform().localScale();
    EXPECT_NEAR(bgScale.x, 6.3f, kPrinted);
    EXPECT_NEAR(bgScale.y, 7.832142f, kPrinted);
    EXPECT_EQ(bgScale.z, 0.0f);
    EXPECT_NEAR(gm().background->transform().position().y, -0.251116f, kPrinted);

    EXPECT_EQ(gm().background->transform().position().x, 0.0f);
    // The seven columns fill the view from edge to edge; each side wall (0.04 thick in this
    // scene) stands just outside them.
    EXPECT_NEAR(gm().leftWall->transform().position().x, -2.8325f, kPrinted);
    EXPECT_NEAR(gm().rightWall->transform().position().x, 2.8325f, kPrinted);
    const Vec3 grid = gm().gridContainer->transform().position();
    EXPECT_NEAR(grid.x, -2.8125f, kPrinted);
    EXPECT_NEAR(grid.y, 3.214285f, kPrinted);

    // Collider sizes in the walls' own units.
    EXPECT_FLOAT_EQ(gm().topWall->size().x, 6.625f);
    EXPECT_FLOAT_EQ(gm().topWall->size().y, 1.0f);
    EXPECT_FLOAT_EQ(gm().bottomWall->size().x, 6.625f);
    EXPECT_FLOAT_EQ(gm().leftWall->size().y, 11.0f);
    EXPECT_FLOAT_EQ(gm().rightWall->size().x, 1.0f);

    // The centre of cell (0, 0) lies half a cell below the top wall's centre line.
    const Vec3 cell00 =
        gm().gridContainer->transform().TransformPoint(gm().GetPositionFromModel(0, 0));
    EXPECT_NEAR(cell00.x, -2.8125f + gm().stepX * 0.5f, 1e-6f);
    EXPECT_NEAR(cell00.y, gm().topWall->transform().position().y - gm().stepX * 0.5f, 1e-6f);
}

TEST_F(WorkedExample, GridIndexGeometry) {
    const float s = gm().stepX;
    EXPECT_FLOAT_EQ(gm().inital.x, s * 0.5f);
    EXPECT_FLOAT_EQ(gm().inital.y, -s * 0.5f);
    const Vec3 p = gm().GetPositionFromModel(3, 2);
    EXPECT_FLOAT_EQ(p.x, s * 0.5f + s * 3.0f);
    EXPECT_FLOAT_EQ(p.y, -s * 2.0f - s * 0.5f);
    EXPECT_EQ(p.z, 0.0f);

    engine::GameObject& probe = world.CreateObject("Probe", gm().gridContainer);
    struct Case {
        float cellsX, cellsY;  // offset from the centre of cell (0, 0), in cells
        int column, row;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0},  {6.0f, -1.0f, 6, -1}, {2.7f, -1.5f, 2, -1},  // truncated toward zero
        {-0.4f, 0.4f, 0, 0}, {3.0f, -5.0f, 3, -5}, {0.99f, -0.99f, 0, 0},
    };
    for (const Case& c : cases) {
        probe.transform().SetLocalPosition(
            {gm().inital.x + c.cellsX * s, gm().inital.y + c.cellsY * s, 0.0f});
        EXPECT_EQ(gm().GridColumn(probe), c.column) << c.cellsX;
        EXPECT_EQ(gm().GridRow(probe), c.row) << c.cellsY;
    }

    // A piece that slid down five cells one cell at a time, in world space, still reads row -5.
    probe.transform().SetLocalPosition(gm().GetPositionFromModel(4, 0));
    for (int i = 0; i < 5; ++i)
        probe.transform().SetPosition(probe.transform().position() - Vec3{0.0f, s, 0.0f});
    EXPECT_EQ(gm().GridRow(probe), -5);
    EXPECT_EQ(gm().GridColumn(probe), 4);
}

// Cameras with other shapes and sizes.
struct CameraCase {
    const char* name;
    int pixelWidth, pixelHeight;
    float orthographicSize;
    float cell;  // expected cell size
    int rows;    // expected whole cells in the height (N)
    float tie;   // the exact quotient H / s when the case tests a half, else 0
};

class CameraShapes : public FieldTest, public ::testing::WithParamInterface<CameraCase> {
  protected:
    void BeforeStart() override {
        const CameraCase& c = GetParam();
        world.camera().pixelWidth = c.pixelWidth;
        world.camera().pixelHeight = c.pixelHeight;
        world.camera().orthographicSize = c.orthographicSize;
    }
};

TEST_P(CameraShapes, CellSizeAndRowCount) {
    const CameraCase& c = GetParam();
    const engine::Rect r = Ferrowind::Glimra::CameraTools::GetScreenRect();
    EXPECT_FLOAT_EQ(r.height, 2.0f * c.orthographicSize);
    EXPECT_FLOAT_EQ(
        r.width, r.height * static_cast<float>(c.pixelWidth) / static_cast<float>(c.pixelHeight));
    EXPECT_FLOAT_EQ(gm().stepX, c.cell);
    if (c.tie != 0.0f) {
        ASSERT_EQ(r.height / gm().stepX, c.tie) << "not a tie: the case would not test rounding";
    }
    // The field is N - 3 cells high; the backdrop is 0.6 taller than the field.
    const float fieldCells = (gm().background->transform().localScale().y - 0.6f) / gm().stepX;
    EXPECT_NEAR(fieldCells, static_cast<float>(c.rows - 3), 1e-4f);
    const float m = (r.height - gm().stepX * static_cast<float>(c.rows - 3)) * 0.5f;
    EXPECT_NEAR(gm().bottomLimit.y, r.yMin() + m, 1e-5f);
    ExpectColumnsCentredBetweenTheWalls();
}

INSTANTIATE_TEST_SUITE_P(SetUp, CameraShapes,
                         ::testing::Values(
                             // Landscape: the height decides the cell size.
                             CameraCase{"Landscape", 1280, 720, 5.0f, 10.0f / 7.0f, 7, 0.0f},
                             // 12.5 cells: the exact half goes to the even 12.
                             CameraCase{"HalfToTwelve", 560, 1000, 6.25f, 1.0f, 12, 12.5f},
                             // 13.5 cells: the exact half goes to the even 14.
                             CameraCase{"HalfToFourteen", 1400, 2700, 6.75f, 1.0f, 14, 13.5f}),
                         [](const ::testing::TestParamInfo<CameraCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(WorkedExample, RestingBallDoesNotTouchTheFloor) {
    // The floor is thin: its top lies below a ball standing on the launcher's line.
    const engine::BoxCollider& floor = *gm().bottomWall;
    const float top =
        floor.transform().position().y + floor.size().y * floor.transform().lossyScale().y * 0.5f;
    engine::GameObject& ball = world.Instantiate(scene.player->ballTemplate);
    ball.transform().SetLocalScale(ball.transform().localScale() * scene.player->BallScale);
    const auto* circle = ball.GetComponent<engine::CircleCollider>();
    ASSERT_NE(circle, nullptr);
    const float radius = circle->radius() * ball.transform().lossyScale().x;
    EXPECT_LT(top + world.physics().GetContactMargin(), gm().bottomLimit.y - radius);
}

}  // namespace
}  // namespace setuptest
