#pragma once
// A seeded board of box and triangle bricks inside four walls, 7 columns wide; shared by the
// tunnelling audit and the step benchmark so both measure the same scene.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collision_world.h"

namespace engine::physics::testing {

struct BoardLayout {
    static constexpr int kColumns = 7;
    static constexpr float kCell = 0.8f;
    static constexpr float kWall = 0.2f;  // wall thickness, outside the field
    float width = kColumns * kCell;
    float height = 0.0f;
    std::vector<std::vector<Vec2>> bricks;  // counter-clockwise points, world space
    std::vector<std::vector<Vec2>> walls;
    std::vector<Vec2> freeCells;  // centres of empty cells, for spawning balls
};

inline std::vector<Vec2> BoxPoints(Vec2 c, Vec2 h) {
    return {{c.x - h.x, c.y - h.y},
            {c.x + h.x, c.y - h.y},
            {c.x + h.x, c.y + h.y},
            {c.x - h.x, c.y + h.y}};
}

/// Bricks fill `brickCount` cells of rows 2 and up; the two bottom rows stay free.
/// A brick of half size `s` centred on `c`: shape 0 is a box, 1 to 4 a right triangle
/// missing one corner (counter-clockwise points).
inline std::vector<Vec2> BrickPoints(Vec2 c, float s, int shape) {
    const Vec2 bl{c.x - s, c.y - s}, br{c.x + s, c.y - s}, tr{c.x + s, c.y + s},
        tl{c.x - s, c.y + s};
    switch (shape) {
        case 0:
            return {bl, br, tr, tl};
        case 1:
            return {bl, br, tl};
        case 2:
            return {bl, br, tr};
        case 3:
            return {br, tr, tl};
        default:
            return {bl, tr, tl};
    }
}

inline BoardLayout MakeBoard(int rows, int brickCount, std::uint32_t seed) {
    BoardLayout b;
    b.height = rows * BoardLayout::kCell;
    float t = BoardLayout::kWall, w = b.width, h = b.height;
    b.walls = {BoxPoints({w * 0.5f, -t * 0.5f}, {w * 0.5f + t, t * 0.5f}),
               BoxPoints({w * 0.5f, h + t * 0.5f}, {w * 0.5f + t, t * 0.5f}),
               BoxPoints({-t * 0.5f, h * 0.5f}, {t * 0.5f, h * 0.5f + t}),
               BoxPoints({w + t * 0.5f, h * 0.5f}, {t * 0.5f, h * 0.5f + t})};

    std::vector<Vec2> cells;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < BoardLayout::kColumns; ++col)
            cells.push_back({(col + 0.5f) * BoardLayout::kCell, (row + 0.5f) * BoardLayout::kCell});
    std::mt19937 rng(seed);
    std::vector<Vec2> brickCells(cells.begin() + 2 * BoardLayout::kColumns, cells.end());
    for (std::size_t i = brickCells.size(); i > 1; --i)
        std::swap(brickCells[i - 1], brickCells[rng() % i]);
    brickCount = std::min<int>(brickCount, static_cast<int>(brickCells.size()));
    b.freeCells.assign(cells.begin(), cells.begin() + 2 * BoardLayout::kColumns);
    b.freeCells.insert(b.freeCells.end(), brickCells.begin() + brickCount, brickCells.end());

    float s = 0.95f * BoardLayout::kCell * 0.5f;
    for (int i = 0; i < brickCount; ++i) {
        Vec2 c = brickCells[i];
        b.bricks.push_back(BrickPoints(c, s, static_cast<int>(rng() % 5)));
    }
    return b;
}

/// The board's bricks as kinematic bodies (the board slides them between turns), then its
/// walls as static ones; returns the bricks' bodies.
inline std::vector<BodyId> AddBoard(CollisionWorld& world, const BoardLayout& board) {
    std::vector<BodyId> bricks;
    for (const auto& pts : board.bricks) {
        BodyDef def;
        def.type = BodyType::Kinematic;
        BodyId b = world.CreateBody(def);
        world.AddPolygon(b, pts, {});
        bricks.push_back(b);
    }
    for (const auto& pts : board.walls) world.AddPolygon(world.CreateBody({}), pts, {});
    return bricks;
}

/// The game's own field, in the game's world units: 7 columns across the 5.625-unit wide
/// view, 9 rows between the ceiling and the floor, centred on the origin, thin walls as the
/// board scene makes them (sides and ceiling 0.04, floor 0.01, reaching past the field).
/// Bricks fill `brickCount` cells of the seven upper rows: a brick on the row above the
/// launcher's is one turn from losing, and the launcher's row itself never holds one.
inline BoardLayout MakeGameBoard(int brickCount, std::uint32_t seed) {
    constexpr int kRows = 9;
    constexpr float kViewWidth = 5.625f, kViewHeight = 10.0f;
    const float cell = kViewWidth / BoardLayout::kColumns;
    BoardLayout b;
    b.width = BoardLayout::kColumns * cell;
    b.height = kRows * cell;
    const Vec2 origin{-0.5f * b.width, -0.5f * b.height};  // the field's lower left corner
    const float side = 0.04f, ceiling = 0.04f, floor = 0.01f;
    b.walls = {
        BoxPoints({0.0f, origin.y - floor * 0.5f}, {0.5f * (kViewWidth + 1.0f), floor * 0.5f}),
        BoxPoints({0.0f, -origin.y + ceiling * 0.5f}, {0.5f * (kViewWidth + 1.0f), ceiling * 0.5f}),
        BoxPoints({origin.x - side * 0.5f, 0.0f}, {side * 0.5f, 0.5f * (kViewHeight + 1.0f)}),
        BoxPoints({-origin.x + side * 0.5f, 0.0f}, {side * 0.5f, 0.5f * (kViewHeight + 1.0f)})};

    std::vector<Vec2> cells;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < BoardLayout::kColumns; ++col)
            cells.push_back(origin + Vec2{(col + 0.5f) * cell, (row + 0.5f) * cell});
    std::mt19937 rng(seed);
    std::vector<Vec2> brickCells(cells.begin() + 2 * BoardLayout::kColumns, cells.end());
    for (std::size_t i = brickCells.size(); i > 1; --i)
        std::swap(brickCells[i - 1], brickCells[rng() % i]);
    brickCount = std::min<int>(brickCount, static_cast<int>(brickCells.size()));
    b.freeCells.assign(cells.begin(), cells.begin() + 2 * BoardLayout::kColumns);
    b.freeCells.insert(b.freeCells.end(), brickCells.begin() + brickCount, brickCells.end());

    float s = 0.95f * cell * 0.5f;  // the generator scales a brick to 95 % of its cell
    for (int i = 0; i < brickCount; ++i) {
        Vec2 c = brickCells[i];
        const int draw =
            static_cast<int>(rng() % 10);  // the game's weights: squares 0.6, each triangle 0.1
        b.bricks.push_back(BrickPoints(c, s, draw < 6 ? 0 : draw - 5));
    }
    return b;
}

}  // namespace engine::physics::testing
