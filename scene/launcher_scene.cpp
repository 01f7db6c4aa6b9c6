// The play scene's launcher: the launcher itself with its label, pointer and loss trigger,
// the ball, preview dot and green ball templates, the touch input, and the layer rules
// that keep balls and green balls out of each other's way.
#include <cstdint>

#include "audio/game_clips.h"
#include "engine/audio/audio_players.h"
#include "engine/physics_components.h"
#include "engine/render_components.h"
#include "launcher/ball.h"
#include "launcher/green_ball.h"
#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "launcher/spike_tint.h"
#include "launcher/volley_controls.h"
#include "match/game_manager.h"
#include "scene/ball_colors.h"
#include "scene/gameplay_tuning.h"
#include "scene/play_scene.h"
#include "screens/ui_manager.h"
#include "vocabulary/constants.h"

namespace scene {

using namespace Ferrowind::Glimra;
using engine::render::Shape;

namespace {

// Sizes are local units; the controller scales balls, dots and the launcher by about 1.1.
constexpr float kBallRadius = 0.08f;
constexpr float kGreenBallRadius = 0.07f;
constexpr int kOrderDots = 18;
constexpr int kOrderGreenBalls = 19;
constexpr int kOrderBalls = 20;
constexpr int kOrderLauncher = 24;
constexpr int kOrderLabel = 30;

constexpr engine::Color kGreen = engine::Hex(0x56E39F);
constexpr engine::Color kLabel = engine::Hex(0xE8ECFF);

engine::SpriteRenderer& AddGlow(engine::World& world, engine::GameObject& parent, float size,
                                engine::Color c, int order) {
    engine::GameObject& glow = world.CreateObject("Glow", &parent);
    auto& sprite = glow.AddComponent<engine::SpriteRenderer>(Shape::SoftCircle, c,
                                                             engine::Vec2{size, size}, order);
    sprite.additive = true;
    return sprite;
}

engine::GameObject& MakeBall(engine::World& world) {
    engine::GameObject& o = world.CreateObject("Ball");
    o.SetTag(std::string(Constants::BALL_TAG));
    o.SetLayer(world.Layer("Ball"));
    const engine::Color c = kBallColors[0];
    auto& glow = AddGlow(world, o, kBallRadius * 7.0f, c.WithAlpha(0.8f), kOrderBalls - 1);
    auto& sprite = o.AddComponent<engine::SpriteRenderer>(
        Shape::Circle, c, engine::Vec2{kBallRadius * 2.0f, kBallRadius * 2.0f}, kOrderBalls);
    o.AddComponent<engine::CircleCollider>(kBallRadius);
    // It holds its velocity between contacts: no gravity, no drag.
    o.AddComponent<engine::Rigidbody>(engine::BodyKind::Dynamic, 0.0f);
    auto& source = o.AddComponent<engine::EffectsPlayer>();
    source.volume = 0.6f;
    auto& ball = o.AddComponent<Ball>();
    ball.ballSprite = &sprite;
    ball.glowSprite = &glow;
    ball.source = &source;
    const GameClips& clips = GameClips::Get();
    ball.hitBrick = clips.hitBrick;
    ball.hitPickable = clips.hitPickable;
    ball.DestroyerPowerPickable = clips.destroyerPowerPickable;
    return o;
}

engine::GameObject& MakeDot(engine::World& world) {
    engine::GameObject& o = world.CreateObject("Dot");
    o.AddComponent<engine::SpriteRenderer>(Shape::Circle, engine::Hex(0xFFFFFF),
                                           engine::Vec2{0.05f, 0.05f}, kOrderDots);
    return o;
}

engine::GameObject& MakeGreenBall(engine::World& world) {
    engine::GameObject& o = world.CreateObject("GreenBall");
    o.SetLayer(world.Layer("GreenBall"));
    AddGlow(world, o, kGreenBallRadius * 6.5f, kGreen.WithAlpha(0.7f), kOrderGreenBalls - 1);
    o.AddComponent<engine::SpriteRenderer>(
        Shape::Circle, kGreen, engine::Vec2{kGreenBallRadius * 2.0f, kGreenBallRadius * 2.0f},
        kOrderGreenBalls);
    auto& collider = o.AddComponent<engine::CircleCollider>(kGreenBallRadius);
    collider.SetRestitution(0.0f);  // comes to rest on the floor instead of bouncing
    o.AddComponent<engine::Rigidbody>(engine::BodyKind::Dynamic, 1.2f);
    auto& green = o.AddComponent<GreenBall>();
    green.Speed = kBallSpeed;
    return o;
}

}  // namespace

void BuildLauncher(engine::World& world, PlayScene& s) {
    SetUpLauncherCollisions(world);

    engine::GameObject& input = world.CreateObject("InputManager");
    s.inputManager = &input.AddComponent<InputManager>();

    // Shown by the controller when a match starts.
    engine::GameObject& launcher = world.CreateObject("Player");
    launcher.SetActive(false);
    launcher.SetTag("Player");
    launcher.SetLayer(world.Layer("Player"));
    const engine::Color c = kBallColors[0];

    engine::SpriteRenderer& glow =
        AddGlow(world, launcher, 0.8f, c.WithAlpha(0.7f), kOrderLauncher - 1);
    auto& body = launcher.AddComponent<engine::SpriteRenderer>(
        Shape::Circle, c, engine::Vec2{0.19f, 0.19f}, kOrderLauncher);
    // Spans the field from wherever the launcher stands, so any brick reaching its row loses.
    auto& trigger = launcher.AddComponent<engine::BoxCollider>(engine::Vec2{12.0f, 0.4f});
    trigger.SetTrigger(true);

    engine::GameObject& spike = world.CreateObject("Spike", &launcher);
    engine::GameObject& shaft = world.CreateObject("Shaft", &spike);
    shaft.transform().SetLocalPosition({0.0f, 0.38f, 0.0f});
    shaft.AddComponent<engine::SpriteRenderer>(Shape::Capsule, engine::Hex(0xFFFFFF, 0.45f),
                                               engine::Vec2{0.045f, 0.36f}, kOrderLauncher - 2);
    // An isosceles arrowhead along the aim, made of two right-angled halves meeting on the
    // aim's line: the triangle shape is a right triangle with its right angle at the lower
    // left, so one half stands as drawn and the other is that shape turned a quarter.
    constexpr float kHeadLength = 0.28f;
    constexpr float kHeadWidth = 0.22f;
    constexpr float kSeam =
        0.01f;  // the halves overlap by a couple of pixels: no seam between them
    engine::GameObject& head = world.CreateObject("Head", &spike);
    head.transform().SetLocalPosition({0.0f, 0.52f, 0.0f});
    engine::GameObject& right = world.CreateObject("HeadRight", &head);
    right.transform().SetLocalPosition({kHeadWidth * 0.25f - kSeam, kHeadLength * 0.5f, 0.0f});
    auto& outline = right.AddComponent<engine::SpriteRenderer>(
        Shape::Triangle, c, engine::Vec2{kHeadWidth * 0.5f, kHeadLength}, kOrderLauncher - 2);
    engine::GameObject& left = world.CreateObject("HeadLeft", &head);
    left.transform().SetLocalPosition({-kHeadWidth * 0.25f + kSeam, kHeadLength * 0.5f, 0.0f});
    left.transform().SetLocalRotation(90.0f);
    auto& mirror = left.AddComponent<engine::SpriteRenderer>(
        Shape::Triangle, c, engine::Vec2{kHeadLength, kHeadWidth * 0.5f}, kOrderLauncher - 2);
    auto& tint = head.AddComponent<SpikeTint>();
    tint.source = &outline;
    tint.target = &mirror;

    engine::GameObject& labelObject = world.CreateObject("RemainingBalls", &launcher);
    labelObject.transform().SetLocalPosition({0.0f, -0.28f, 0.0f});
    auto& label = labelObject.AddComponent<engine::TextLabel>("x1", 0.24f, kLabel, kOrderLabel);

    auto& player = launcher.AddComponent<Player>();
    player.ballTemplate = MakeBall;
    player.nRemainingBalls = &label;
    player.spriteRenderer = &body;
    player.launcherGlow = &glow;
    player.offsetRotation = 5.0f;
    player.ballColors.assign(kBallColors.begin(), kBallColors.end());
    player.dotTemplate = MakeDot;
    player.numberOfDots = 25.0f;
    player.dotGap = 0.32f;
    player.spike = &spike;
    player.spikeOutline = &outline;
    // Balls fly through pick-ups and destroyers, so the preview does too.
    player.ignorePlayerMask = ~world.LayerMask({"Player", "Ball", "GreenBall", "PowerUp"});
    player.greenBallTemplate = MakeGreenBall;
    player.ScreenRect = world.camera().WorldRect();
    spike.SetActive(false);
    player.DisplayNRemainingBalls(false);

    auto& controls = launcher.AddComponent<VolleyControls>();
    controls.player = &player;
    if (s.uiManager != nullptr) {
        controls.fastForwardButton = s.uiManager->buttons.fastForward;
        controls.fastForwardLabel = s.uiManager->hudSpeed;
        controls.recallButton = s.uiManager->buttons.recall;
        if (s.uiManager->bottomHud != nullptr)
            controls.hint = s.uiManager->bottomHud->FindChild("Hint");
        if (controls.fastForwardButton != nullptr)
            controls.fastForwardButton->onClick.Add(&controls, &VolleyControls::SpeedUp);
        if (controls.recallButton != nullptr)
            controls.recallButton->onClick.Add(&player, &Player::Recall);
    }

    s.player = &player;
    if (s.gameManager) {
        s.gameManager->player = &player;
        s.gameManager->volleyControls = &controls;
    }
}

}  // namespace scene
