// The play scene's board: the controller's object with its tuning values, the walls, the
// field's backdrop, and the templates of bricks, pick-ups, line destroyers and the burst.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "board/add_ball.h"
#include "board/add_coin.h"
#include "board/burst_emitter.h"
#include "board/cell.h"
#include "board/destroyer.h"
#include "board/particle_script.h"
#include "engine/physics_components.h"
#include "engine/render_components.h"
#include "match/game_manager.h"
#include "scene/destroyer_look.h"
#include "scene/gameplay_tuning.h"
#include "scene/play_scene.h"
#include "vocabulary/cell_type.h"
#include "vocabulary/constants.h"

namespace scene {

namespace {

using engine::BoxCollider;
using engine::Color;
using engine::GameObject;
using engine::Hex;
using engine::SpriteRenderer;
using engine::Vec2;
using engine::Vec3;
using engine::World;
using Shape = engine::render::Shape;
using namespace Ferrowind::Glimra;

// Sorting orders, back to front.
constexpr int kOrderBackground = -100;
constexpr int kOrderWallLine = -90;
constexpr int kOrderPieceShadow = 1;
constexpr int kOrderPiece = 2;
constexpr int kOrderPieceDetail = 3;
constexpr int kOrderNumber = 5;
constexpr int kOrderBeam = 20;
// Above the beams and the pieces, below the launcher and its label.
constexpr int kOrderFrame = 22;
constexpr int kOrderBurst = 30;

// The field.
constexpr Color kFieldColor = Hex(0x131A40);
constexpr Color kFieldGlowTop = Hex(0x3B3FA8, 0.30f);
constexpr Color kFieldGlowBottom = Hex(0x1C8FB0, 0.12f);
constexpr Color kCeilingColor = Hex(0x2E3A7E, 0.9f);
constexpr Color kFloorColor = Hex(0x43D9FF, 0.55f);
// The bands above the ceiling and below the floor: the camera's clear colour, so the field
// ends cleanly at its two lines instead of at the backdrop's overhang.
constexpr Color kFrameColor = Hex(0x0B1230);
// How far a band reaches out of its wall, past the screen's edge, in world units.
constexpr float kFrameReach = 2.5f;
// Dark numbers read on every band of the palette.
constexpr Color kNumberColor = Hex(0x0F1536);

// Thickness of the walls in world units: thin, so the ceiling sits on the top edge of the
// new row and a ball resting on the launcher's line does not touch the floor.
constexpr float kSideWallThickness = 0.04f;
constexpr float kCeilingThickness = 0.04f;
constexpr float kFloorThickness = 0.01f;

/// Brick colours by number bands, lowest numbers first (ten numbers a band).
const std::vector<Color>& Palette() {
    static const std::vector<Color> p = {
        Hex(0x38D6FF),  // 0..9   sky
        Hex(0x3DE3A0),  // 10..19 mint
        Hex(0xB6E94B),  // 20..29 lime
        Hex(0xFFD43F),  // 30..39 sun
        Hex(0xFF9B3D),  // 40..49 amber
        Hex(0xFF5C61),  // 50..59 coral
        Hex(0xFF3F9C),  // 60..69 rose
        Hex(0xB75BFF),  // 70..79 violet
        Hex(0x6E66FF),  // 80 and up: indigo
    };
    return p;
}

SpriteRenderer& AddSprite(World& w, GameObject& parent, const char* name, Shape shape, Color c,
                          Vec2 size, int order, Vec3 position = {}, float rotation = 0.0f) {
    GameObject& o = w.CreateObject(name, &parent);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalRotation(rotation);
    return o.AddComponent<SpriteRenderer>(shape, c, size, order);
}

// ---------------------------------------------------------------- walls, backdrop

BoxCollider& MakeWall(World& w, const char* name, std::string_view tag, Vec3 scale) {
    GameObject& o = w.CreateObject(name);
    o.SetTag(std::string(tag));
    o.SetLayer(w.Layer(Walls::WALL_LAYER));
    o.transform().SetLocalScale(scale);
    return o.AddComponent<engine::BoxCollider>(Vec2{1.0f, 1.0f});
}

/// A band beyond a wall, given in world units around the wall's centre; the wall's scale
/// (its thickness) is taken out, so the band keeps its size however thin the wall is.
void Band(World& w, BoxCollider& wall, Vec2 offset, Vec2 size) {
    const Vec3 s = wall.transform().localScale();
    AddSprite(w, wall.gameObject(), "Band", Shape::Rect, kFrameColor, {size.x / s.x, size.y / s.y},
              kOrderFrame, {offset.x / s.x, offset.y / s.y, 0.0f});
}

/// Beyond the ceiling's line and the floor's line (those stay the field's edges). Drawn over
/// the pieces and beams, so a column's beam stops at the ceiling and the floor.
void MakeBands(World& w, const engine::Rect& view, BoxCollider& top, BoxCollider& bottom) {
    const float wide = view.width + 2.0f * kFrameReach;
    const float ceilingLine = kCeilingThickness * 0.5f;
    Band(w, top, {0.0f, ceilingLine + kFrameReach * 0.5f}, {wide, kFrameReach});
    const float floorLine = kFloorThickness * 1.5f;  // the floor's line is 3 walls thick
    Band(w, bottom, {0.0f, -floorLine - kFrameReach * 0.5f}, {wide, kFrameReach});
}

GameObject& MakeBackground(World& w) {
    GameObject& bg = w.CreateObject("Background");
    bg.AddComponent<SpriteRenderer>(Shape::Rect, kFieldColor, Vec2{1.0f, 1.0f}, kOrderBackground);
    // Unit-square children: the backdrop's scale (set at set-up) stretches them with it.
    AddSprite(w, bg, "GlowTop", Shape::SoftCircle, kFieldGlowTop, {1.5f, 0.7f},
              kOrderBackground + 1, {0.0f, 0.48f, 0.0f});
    AddSprite(w, bg, "GlowBottom", Shape::SoftCircle, kFieldGlowBottom, {1.3f, 0.35f},
              kOrderBackground + 1, {0.0f, -0.5f, 0.0f});
    return bg;
}

// ---------------------------------------------------------------- bricks

float RotationOf(CellType type) {
    switch (type) {
        case CellType::Triangle0:
            return 0.0f;
        case CellType::Triangle90:
            return 90.0f;
        case CellType::Triangle180:
            return 180.0f;
        case CellType::Triangle270:
            return 270.0f;
        case CellType::Square:
            break;
    }
    return 0.0f;
}

const char* NameOf(CellType type) {
    switch (type) {
        case CellType::Triangle0:
            return "Triangle0";
        case CellType::Triangle90:
            return "Triangle90";
        case CellType::Triangle180:
            return "Triangle180";
        case CellType::Triangle270:
            return "Triangle270";
        case CellType::Square:
            break;
    }
    return "Brick";
}

Vec2 Rotated(Vec2 v, float degrees) {
    const float r = degrees * engine::kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    // Snap: the corners of a rotated unit square are whole halves.
    auto snap = [](float x) { return std::round(x * 2.0f) / 2.0f; };
    return {snap(v.x * c - v.y * s), snap(v.x * s + v.y * c)};
}

/// A brick of one shape in a unit cell (the generator scales it to 95 % of a grid cell).
engine::Prefab BrickTemplate(CellType type) {
    return [type](World& w) -> GameObject& {
        const bool square = type == CellType::Square;
        GameObject& root = w.CreateObject(NameOf(type));
        root.SetTag(std::string(Constants::HITABLE_TAG));
        root.SetLayer(w.Layer(kBrickLayer));
        const float rot = RotationOf(type);
        Vec3 labelAt{};
        if (square) {
            root.AddComponent<BoxCollider>(Vec2{1.0f, 1.0f});
        } else {
            // The drawn triangle covers the lower-left half of its square before rotation.
            const std::array<Vec2, 3> base = {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f},
                                              Vec2{-0.5f, 0.5f}};
            std::vector<Vec2> pts;
            Vec2 centroid{};
            for (Vec2 p : base) {
                Vec2 r = Rotated(p, rot);
                pts.push_back(r);
                centroid += r / 3.0f;
            }
            root.AddComponent<engine::PolygonCollider>(std::move(pts));
            labelAt = {centroid.x * 1.1f, centroid.y * 1.1f, 0.0f};
        }
        const Shape shape = square ? Shape::RoundedSquare : Shape::Triangle;
        AddSprite(w, root, "Shadow", shape, Hex(0x05081C, 0.55f), {1.0f, 1.0f}, kOrderPieceShadow,
                  {0.0f, -0.07f, 0.0f}, rot);
        SpriteRenderer& body = AddSprite(w, root, "Sprite", shape, Palette().front(), {1.0f, 1.0f},
                                         kOrderPiece, {}, rot);
        if (square) {
            // A soft sheen on the upper half; a child of the sprite, so it punches with it.
            AddSprite(w, body.gameObject(), "Sheen", Shape::RoundedRect,
                      Color{1.0f, 1.0f, 1.0f, 0.14f}, {0.82f, 0.34f}, kOrderPieceDetail,
                      {0.0f, 0.24f, 0.0f});
        }
        GameObject& label = w.CreateObject("Number", &root);
        label.transform().SetLocalPosition(labelAt);
        auto& text = label.AddComponent<engine::TextLabel>("1", square ? 0.44f : 0.32f,
                                                           kNumberColor, kOrderNumber);
        text.bold = true;

        Cell& cell = root.AddComponent<Cell>();
        cell.spriteRenderer = &body;
        cell.number = &text;
        return root;
    };
}

// ---------------------------------------------------------------- pick-ups

GameObject& PickupRoot(World& w, const char* name, std::string_view tag) {
    GameObject& root = w.CreateObject(name);
    root.SetTag(std::string(tag));
    root.SetLayer(w.Layer(kPowerUpLayer));
    root.AddComponent<engine::CircleCollider>(0.3f).SetTrigger(true);
    return root;
}

engine::Prefab AddBallTemplate() {
    return [](World& w) -> GameObject& {
        GameObject& root = PickupRoot(w, "AddBall", Constants::Ball_PICKABLE_TAG);
        const Color green = Hex(0x5CF08A);
        AddSprite(w, root, "Glow", Shape::SoftCircle, green.WithAlpha(0.35f), {0.95f, 0.95f},
                  kOrderPieceShadow)
            .additive = true;
        SpriteRenderer& ring =
            AddSprite(w, root, "Border", Shape::Ring, green, {0.62f, 0.62f}, kOrderPiece);
        AddSprite(w, root, "Core", Shape::Circle, Hex(0xE9FFF0), {0.26f, 0.26f}, kOrderPieceDetail);
        root.AddComponent<AddBall>().border = &ring.gameObject();
        return root;
    };
}

engine::Prefab AddCoinTemplate() {
    return [](World& w) -> GameObject& {
        GameObject& root = PickupRoot(w, "AddCoin", Constants::PICKABLE_TAG);
        AddSprite(w, root, "Glow", Shape::SoftCircle, Hex(0xFFC83D, 0.35f), {0.9f, 0.9f},
                  kOrderPieceShadow)
            .additive = true;
        AddSprite(w, root, "Shadow", Shape::Star, Hex(0x05081C, 0.5f), {0.6f, 0.6f},
                  kOrderPieceShadow, {0.0f, -0.05f, 0.0f});
        AddSprite(w, root, "Star", Shape::Star, Hex(0xFFD23F), {0.58f, 0.58f}, kOrderPiece);
        AddSprite(w, root, "Shine", Shape::Star, Hex(0xFFF4C2), {0.26f, 0.26f}, kOrderPieceDetail);
        root.AddComponent<AddCoin>();
        return root;
    };
}

// ---------------------------------------------------------------- line destroyers

GameObject& Beam(World& w, GameObject& parent, const char* name, float rotation, Color c) {
    namespace dl = destroyer_look;
    GameObject& beam = w.CreateObject(name, &parent);
    beam.transform().SetLocalRotation(rotation);
    // Long enough to cross the whole board from any cell.
    AddSprite(w, beam, "Glow", Shape::Beam, c.WithAlpha(dl::kBeamGlowAlpha),
              {24.0f, dl::kBeamGlowWidth}, kOrderBeam)
        .additive = true;
    AddSprite(w, beam, "Core", Shape::Beam, dl::kBarColor.WithAlpha(dl::kBeamCoreAlpha),
              {24.0f, dl::kBeamCoreWidth}, kOrderBeam + 1)
        .additive = true;
    beam.SetActive(false);  // lit only during a flash
    return beam;
}

engine::Prefab DestroyerTemplate(bool horizontal, bool vertical) {
    return [horizontal, vertical](World& w) -> GameObject& {
        const char* name = horizontal && vertical ? "CrossDestroyer"
                           : horizontal           ? "RowDestroyer"
                                                  : "ColumnDestroyer";
        GameObject& root = PickupRoot(w, name, Constants::DestroyerPower_TAG);
        namespace dl = destroyer_look;
        const Color beamColor = horizontal && vertical ? dl::kCrossColor
                                : horizontal           ? dl::kRowColor
                                                       : dl::kColumnColor;
        GameObject& look = w.CreateObject("Look", &root);
        AddSprite(w, look, "Glow", Shape::SoftCircle, beamColor.WithAlpha(dl::kGlowAlpha),
                  {dl::kGlowSize, dl::kGlowSize}, kOrderPieceShadow)
            .additive = true;
        AddSprite(w, look, "Disc", Shape::Circle, dl::kDiscColor, {dl::kDiscSize, dl::kDiscSize},
                  kOrderPiece);
        AddSprite(w, look, "Rim", Shape::Ring, beamColor, {dl::kRimSize, dl::kRimSize},
                  kOrderPieceDetail);
        Destroyer& d = root.AddComponent<Destroyer>();
        d.look = &look;
        d.isHorizontal = horizontal;
        d.isVertical = vertical;
        if (horizontal) {
            AddSprite(w, look, "GlyphRow", Shape::Capsule, dl::kBarColor, dl::kBarSize,
                      kOrderPieceDetail + 1);
            d.line.push_back(&Beam(w, root, "RowBeam", 0.0f, beamColor));
        }
        if (vertical) {
            AddSprite(w, look, "GlyphColumn", Shape::Capsule, dl::kBarColor, dl::kBarSize,
                      kOrderPieceDetail + 1, {}, 90.0f);
            d.line.push_back(&Beam(w, root, "ColumnBeam", 90.0f, beamColor));
        }
        return root;
    };
}

// ---------------------------------------------------------------- burst

engine::Prefab BurstTemplate() {
    return [](World& w) -> GameObject& {
        GameObject& root = w.CreateObject("Burst");
        SpriteRenderer& flash = AddSprite(w, root, "Flash", Shape::SoftCircle, Hex(0xFFF1C9, 0.8f),
                                          {0.9f, 0.9f}, kOrderBurst);
        flash.additive = true;
        BurstEmitter& e = root.AddComponent<BurstEmitter>();
        e.flash = &flash;
        constexpr std::array<unsigned, 3> colours = {0xFFF3C4, 0xFFD23F, 0x7FE8FF};
        for (int i = 0; i < 12; ++i) {
            const float size = i % 3 == 0 ? 0.13f : 0.09f;
            SpriteRenderer& s =
                AddSprite(w, root, "Shard", i % 2 == 0 ? Shape::RoundedSquare : Shape::Circle,
                          Hex(colours[static_cast<std::size_t>(i) % colours.size()]), {size, size},
                          kOrderBurst + 1);
            e.shards.push_back(&s);
        }
        root.AddComponent<ParticleScript>();
        return root;
    };
}

}  // namespace

void BuildBoard(World& world, PlayScene& s) {
    SetUpBoardCollisions(world);

    GameObject& o = world.CreateObject("GameManager");
    GameManager& gm = o.AddComponent<GameManager>();
    s.gameManager = &gm;
    s.gameManagerObject = &o;
    gm.uiManager = s.uiManager;  // the screens are built before the board

    ApplyMatchTuning(gm);
    gm.cellColors = Palette();
    gm.adsGameId = "plinkstone-local";

    // In the order of the weights the tuning gives them.
    gm.brickTemplates = {BrickTemplate(CellType::Square), BrickTemplate(CellType::Triangle0),
                         BrickTemplate(CellType::Triangle90), BrickTemplate(CellType::Triangle180),
                         BrickTemplate(CellType::Triangle270)};
    gm.addBallTemplate = AddBallTemplate();
    gm.addCoinTemplate = AddCoinTemplate();
    gm.rowDestoyerTemplate = DestroyerTemplate(true, false);
    gm.columnDestoyerTemplate = DestroyerTemplate(false, true);
    gm.row_col_DestoyerTemplate = DestroyerTemplate(true, true);
    gm.particleTemplate = BurstTemplate();
    gm.particlesParent = &world.CreateObject("Particles");

    // Walls: placed and sized at set-up; their thickness comes from their scale.
    const engine::Rect view = world.camera().WorldRect();
    gm.leftWall = &MakeWall(world, "LeftWall", Walls::WALL_TAG, {kSideWallThickness, 1.0f, 1.0f});
    gm.rightWall = &MakeWall(world, "RightWall", Walls::WALL_TAG, {kSideWallThickness, 1.0f, 1.0f});
    gm.topWall = &MakeWall(world, "TopWall", Walls::WALL_TAG, {1.0f, kCeilingThickness, 1.0f});
    gm.bottomWall =
        &MakeWall(world, "BottomWall", Constants::FLOOR_TAG, {1.0f, kFloorThickness, 1.0f});
    // Hairlines along the ceiling and the floor (sprites are in the walls' unit space).
    AddSprite(world, gm.topWall->gameObject(), "Line", Shape::Rect, kCeilingColor,
              {view.width, 1.0f}, kOrderWallLine);
    AddSprite(world, gm.bottomWall->gameObject(), "Line", Shape::Rect, kFloorColor,
              {view.width, 3.0f}, kOrderWallLine);
    MakeBands(world, view, *gm.topWall, *gm.bottomWall);
    gm.background = &MakeBackground(world);
}

}  // namespace scene
