/*
 * Turns a World's state into renderer calls in one fixed order: the view and the world pieces,
 * then the visible interface elements, counting both as it goes. DrawFrame drives it all; the
 * interface part goes through drawElement_, which UISystem calls back for each visible element.
 * The signature path runs the same DrawFrame between BeginSignature and EndSignature. Attach lends
 * the renderer's text measuring to the world's UISystem, and Detach must take it back while that
 * world still exists.
 */
#include "engine/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/draw_list.h"
#include "engine/object.h"
#include "engine/render/renderer.h"
#include "engine/render_components.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace engine {
namespace {

/// The nearest button at or above the element: its images and texts press with it.
const UIButton* OwningButton(const UIElement& e) {
    for (const GameObject* o = &e.gameObject(); o != nullptr; o = o->parent()) {
        if (const auto* b = o->GetComponent<UIButton>()) return b;
    }
    return nullptr;
}

// Moves the corner towards the centre and shrinks the size by the same k: with centre 200 and k
// 0.95, x 110 and width 40 become 114.5 and 38.
Rect ScaledAbout(const Rect& r, Vec2 centre, float k) {
    return Rect{centre.x + (r.x - centre.x) * k, centre.y + (r.y - centre.y) * k, r.width * k,
                r.height * k};
}

Color Darker(Color c, float k) {
    return Color{c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

SceneRenderer::SceneRenderer(render::Renderer& renderer)
    : renderer_(renderer), drawElement_([this](UIElement& e) { DrawElement(e); }) {}

SceneRenderer::~SceneRenderer() {
    Detach();
}

void SceneRenderer::Attach(World& world) {
    Detach();
    attached_ = &world;
    // The callback captures the renderer, not this object, so the renderer must outlive the
    // attachment.
    render::Renderer* r = &renderer_;
    world.ui().measureText = [r](std::string_view text, float size, bool bold) {
        return r->MeasureTextUI(text, size, bold);
    };
}

void SceneRenderer::Detach() {
    // The world may already be gone when the app tears down; it detaches before that.
    if (attached_ != nullptr) attached_->ui().measureText = nullptr;
    attached_ = nullptr;
}

void SceneRenderer::DrawFrame(World& world) {
    renderer_.BeginFrame(clearColor);
    DrawWorld(world);
    // DrawElement adds to this count once per element it handles, so it must start from zero.
    lastUIItems_ = 0;
    world.ui().ForEachVisible(drawElement_);
    renderer_.SetClipUI(nullptr);
}

std::uint64_t SceneRenderer::FrameSignature(World& world) {
    renderer_.BeginSignature();
    // This also overwrites the item counts, as a real draw does.
    DrawFrame(world);
    return renderer_.EndSignature();
}

void SceneRenderer::DrawWorld(World& world) {
    renderer_.SetView(render::View{world.camera().WorldRect()});
    int drawn = 0;
    for (const DrawList::Entry& entry : world.drawList().Ordered()) {
        const Drawable& piece = *entry.piece;
        const Transform& tf = piece.gameObject().transform();
        // The casts rely on kind(): whatever is not a Label is taken to be a SpriteRenderer.
        if (piece.kind() == Drawable::Kind::Label) {
            const auto& t = static_cast<const TextLabel&>(piece);
            if (t.text.empty()) continue;
            const Vec3 p = tf.position();
            // An additive sprite drawn before would otherwise leave its blending on for the text.
            renderer_.SetAdditive(false);
            renderer_.DrawText(t.text, p.xy(), t.height * std::fabs(tf.lossyScale().y), t.color,
                               t.bold);
        } else {
            const auto& s = static_cast<const SpriteRenderer&>(piece);
            const Vec3 p = tf.position();
            const Vec3 scale = tf.lossyScale();
            renderer_.SetAdditive(s.additive);
            // A negative scale still gives a positive size: width 2 at scale -1.5 is drawn 3 wide.
            const Vec2 size{std::fabs(s.size.x * scale.x), std::fabs(s.size.y * scale.y)};
            renderer_.DrawShape(s.shape, p.xy(), size, tf.rotation(), s.color);
        }
        ++drawn;
    }
    renderer_.SetAdditive(false);
    lastWorldItems_ = drawn;
}

void SceneRenderer::DrawElement(UIElement& element) {
    auto* image = dynamic_cast<UIImage*>(&element);
    auto* text = image ? nullptr : dynamic_cast<UIText*>(&element);
    if (!image && !text) return;  // buttons and bare panels have no look of their own

    Rect rect = element.CanvasRect();
    float k = 1.0f;
    float shade = 1.0f;
    if (const UIButton* b = OwningButton(element); b && b->pressed()) {
        const Rect br = b->CanvasRect();
        k = kPressedScale;
        shade = kPressedDarken;
        rect = ScaledAbout(rect, Vec2{br.x + br.width * 0.5f, br.y + br.height * 0.5f}, k);
    }

    if (image) {
        const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
        if (fill <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return;
        const Color c = Darker(image->color, shade);
        if (fill >= 1.0f) {
            renderer_.DrawShapeUI(image->shape, rect, image->rotation, c);
        } else {
            // Fills from the left: the shape keeps its full size and is cut, as a bar fills.
            const Rect shown{rect.x, rect.y, rect.width * fill, rect.height};
            // With a width of 200 and a fill of 0.25 the clip is 50 wide. A false result skips the
            // drawing, yet the element is still counted below.
            if (renderer_.SetClipUI(&shown)) {
                renderer_.DrawShapeUI(image->shape, rect, image->rotation, c);
                renderer_.SetClipUI(nullptr);
            }
        }
    } else {
        if (text->text.empty()) return;
        // The font shrinks with the rectangle, so a size of 40 becomes 38 while pressed.
        renderer_.DrawTextUI(text->text, rect, text->fontSize * k, Darker(text->color, shade),
                             text->align, text->bold);
    }
    ++lastUIItems_;
}

}  // namespace engine
