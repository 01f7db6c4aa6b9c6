#pragma once
// The look of every screen: colours, type sizes and the builders of the common widgets
// (screens, cards, buttons, texts, images). Canvas units: 720 x 1280, y down. The default
// window shows the canvas at about 0.62 scale, so no text is smaller than 28 units.
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/shapes.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace scene::ui {

inline constexpr float kCanvasWidth = 720.0f;
inline constexpr float kCanvasHeight = 1280.0f;

// --- colours ---
inline constexpr engine::Color kBackdrop = engine::Hex(0x0b0e2a, 0.82f);  // behind overlays
inline constexpr engine::Color kCard = engine::Hex(0x1d2258);             // panels
inline constexpr engine::Color kCardEdge = engine::Hex(0x2e3580);
inline constexpr engine::Color kShadow = engine::Hex(0x000000, 0.35f);
inline constexpr engine::Color kText = engine::Hex(0xf4f5ff);
inline constexpr engine::Color kTextDim = engine::Hex(0xa9aed8);
inline constexpr engine::Color kGold = engine::Hex(0xffc83d);       // stars, best score
inline constexpr engine::Color kPrimary = engine::Hex(0x2fd08a);    // Play, Resume, Replay
inline constexpr engine::Color kSecondary = engine::Hex(0x4a63e8);  // ordinary buttons
inline constexpr engine::Color kAccent = engine::Hex(0xff6b8b);     // restart, video
inline constexpr engine::Color kQuiet = engine::Hex(0x343a78);      // back, "no thanks"
inline constexpr engine::Color kHudBar = engine::Hex(0x12163d, 0.92f);
inline constexpr engine::Color kInk = engine::Hex(0x0f1536);  // dark labels, as on the bricks

/// Legibility of `fore` on an opaque `back` (relative luminances, 1:1 to 21:1). Labels need
/// 4.5:1, icons and states 3:1.
float ContrastRatio(engine::Color fore, engine::Color back);
/// The label colour for a button face: the light text where it reads at 4.5:1, else kInk.
engine::Color LabelInkOn(engine::Color face);

// --- type sizes (canvas units) ---
inline constexpr float kFontTitle = 96.0f;
inline constexpr float kFontHeading = 60.0f;
inline constexpr float kFontButton = 42.0f;
inline constexpr float kFontBody = 32.0f;
inline constexpr float kFontSmall = 28.0f;
inline constexpr float kFontHudScore = 64.0f;

// --- sorting orders of the screens' canvases ---
inline constexpr int kOrderHud = 10;
inline constexpr int kOrderTitle = 20;
inline constexpr int kOrderPage = 30;     // settings, help and shop over the title card
inline constexpr int kOrderOverlay = 40;  // pause, continue, game over
inline constexpr int kOrderToast = 100;

/// How far a pressed button sinks, in canvas units.
inline constexpr float kPressDepth = 6.0f;

/// A UI child object carrying one element of type T.
template <class T, class... A>
T& Add(engine::World& world, engine::GameObject& parent, std::string name, A&&... args) {
    engine::GameObject& o = world.CreateObject(std::move(name), &parent);
    return o.AddComponent<T>(std::forward<A>(args)...);
}

/// A screen: a root object with its own canvas, covering the whole canvas.
inline engine::GameObject& MakeScreen(engine::World& world, std::string name, int order) {
    engine::GameObject& o = world.CreateObject(std::move(name));
    o.AddComponent<engine::UICanvas>(order);
    o.AddComponent<engine::UIElement>(engine::Rect{0, 0, kCanvasWidth, kCanvasHeight});
    return o;
}

/// A full-canvas dimming layer that also keeps presses from reaching the board.
inline engine::UIImage& MakeBackdrop(engine::World& world, engine::GameObject& screen,
                                     engine::Color color = kBackdrop) {
    auto& img = Add<engine::UIImage>(world, screen, "Backdrop",
                                     engine::Rect{0, 0, kCanvasWidth, kCanvasHeight},
                                     engine::render::Shape::Rect, color);
    img.raycastTarget = true;
    return img;
}

/// A rounded card with a soft shadow; children are placed relative to its top-left.
inline engine::GameObject& MakeCard(engine::World& world, engine::GameObject& parent,
                                    std::string name, engine::Rect r, engine::Color color = kCard) {
    engine::GameObject& o = world.CreateObject(std::move(name), &parent);
    o.AddComponent<engine::UIElement>(r);
    Add<engine::UIImage>(world, o, "Shadow", engine::Rect{0, 10, r.width, r.height},
                         engine::render::Shape::RoundedRect, kShadow);
    auto& face = Add<engine::UIImage>(world, o, "Face", engine::Rect{0, 0, r.width, r.height},
                                      engine::render::Shape::RoundedRect, color);
    face.raycastTarget = true;
    return o;
}

inline engine::UIText& MakeText(engine::World& world, engine::GameObject& parent, std::string name,
                                engine::Rect r, std::string_view text, float fontSize,
                                engine::Color color = kText,
                                engine::Align align = engine::Align::Center) {
    return Add<engine::UIText>(world, parent, std::move(name), r, text, fontSize, color, align);
}

inline engine::UIImage& MakeImage(engine::World& world, engine::GameObject& parent,
                                  std::string name, engine::Rect r, engine::render::Shape shape,
                                  engine::Color color) {
    return Add<engine::UIImage>(world, parent, std::move(name), r, shape, color);
}

/// The parts of a button: press-inside / release-inside clicks come from the engine.
struct Button {
    engine::GameObject* object = nullptr;
    engine::UIButton* button = nullptr;
    engine::UIImage* face = nullptr;
    engine::UIText* label = nullptr;  // null for an icon-only button
    /// Holds icons and label; sinks with the face while pressed.
    engine::GameObject* content = nullptr;
};

/// A rounded button with a shadow, a face and an optional label. Its look follows presses
/// (ButtonLook). Put icons under `content` so they sink with the face.
Button MakeButton(engine::World& world, engine::GameObject& parent, std::string name,
                  engine::Rect r, std::string_view label, engine::Color face = kSecondary,
                  float fontSize = kFontButton,
                  engine::render::Shape shape = engine::render::Shape::RoundedRect);

}  // namespace scene::ui
