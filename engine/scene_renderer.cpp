#include "engine/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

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

Rect ScaledAbout(const Rect& r, Vec2 centre, float k) {
    return Rect{centre.x + (r.x - centre.x) * k, centre.y + (r.y - centre.y) * k, r.width * k,
                r.height * k};
}

Color Darker(Color c, float k) {
    return Color{c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

SceneRenderer::SceneRenderer(render::Renderer& renderer)
    : renderer_(renderer), drawElement_([this](UIElement& e) { DrawElement(e); }) {
    items_.reserve(1024);
}

SceneRenderer::~SceneRenderer() {
    Detach();
}

void SceneRenderer::Attach(World& world) {
    Detach();
    attached_ = &world;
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
    lastUIItems_ = 0;
    world.ui().ForEachVisible(drawElement_);
    renderer_.SetClipUI(nullptr);
}

std::uint64_t SceneRenderer::FrameSignature(World& world) {
    renderer_.BeginSignature();
    DrawFrame(world);
    return renderer_.EndSignature();
}

void SceneRenderer::Collect(const GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        // Both classes are final: comparing the exact type is enough, and far cheaper than a
        // failed cast for each collider, body and behaviour of thousands of balls.
        const Component& component = *c;
        const std::type_info& type = typeid(component);
        if (type == typeid(SpriteRenderer)) {
            const auto* s = static_cast<const SpriteRenderer*>(c.get());
            items_.push_back(
                Item{s->sortingOrder, static_cast<std::uint32_t>(items_.size()), s, false});
        } else if (type == typeid(TextLabel)) {
            const auto* t = static_cast<const TextLabel*>(c.get());
            if (!t->text.empty()) {
                items_.push_back(
                    Item{t->sortingOrder, static_cast<std::uint32_t>(items_.size()), t, true});
            }
        }
    }
    for (const GameObject* child : object.children()) Collect(*child);
}

void SceneRenderer::DrawWorld(World& world) {
    renderer_.SetView(render::View{world.camera().WorldRect()});
    items_.clear();
    for (const GameObject* root : world.roots()) Collect(*root);
    // The sequence number makes the order total, so std::sort (which, unlike stable_sort,
    // never takes a temporary buffer) keeps equal orders in hierarchy order.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    for (const Item& item : items_) {
        const Transform& tf = item.component->gameObject().transform();
        const Vec3 p = tf.position();
        const Vec3 scale = tf.lossyScale();
        if (item.text) {
            const auto* t = static_cast<const TextLabel*>(item.component);
            renderer_.SetAdditive(false);
            renderer_.DrawText(t->text, p.xy(), t->height * std::fabs(scale.y), t->color, t->bold);
        } else {
            const auto* s = static_cast<const SpriteRenderer*>(item.component);
            renderer_.SetAdditive(s->additive);
            const Vec2 size{std::fabs(s->size.x * scale.x), std::fabs(s->size.y * scale.y)};
            renderer_.DrawShape(s->shape, p.xy(), size, tf.rotation(), s->color);
        }
    }
    renderer_.SetAdditive(false);
    lastWorldItems_ = static_cast<int>(items_.size());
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
            if (renderer_.SetClipUI(&shown)) {
                renderer_.DrawShapeUI(image->shape, rect, image->rotation, c);
                renderer_.SetClipUI(nullptr);
            }
        }
    } else {
        if (text->text.empty()) return;
        renderer_.DrawTextUI(text->text, rect, text->fontSize * k, Darker(text->color, shade),
                             text->align, text->bold);
    }
    ++lastUIItems_;
}

}  // namespace engine
