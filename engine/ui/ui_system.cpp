/*
 * Finds, orders and walks the layers of widgets, for drawing and for pointer input. Enabled
 * canvases register themselves in canvases_, and CollectCanvases turns them into a sorted list of
 * root objects. ForEachVisible walks that list forwards and HitTest backwards, so what is drawn
 * last is hit first. ProcessInput carries a press in pressed_ from one frame to the next until the
 * release.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

// Adds up offsets only: an element at x 10 in a panel at x 40 is at 50. Ancestors without a
// UIElement add nothing, and the size stays the element's own.
Rect UIElement::CanvasRect() const {
    Rect r = rect;
    for (GameObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
        if (auto* e = p->GetComponent<UIElement>()) {
            r.x += e->rect.x;
            r.y += e->rect.y;
        }
    }
    return r;
}

float UIText::PreferredWidth() const {
    auto& ui = world().ui();
    if (ui.measureText) return ui.measureText(text, fontSize, bold);
    return static_cast<float>(text.size()) * fontSize * 0.58f;
}

void UICanvas::OnEnable() {
    world().ui().canvases_.push_back(this);
}

void UICanvas::OnDisable() {
    auto& all = world().ui().canvases_;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void UISystem::CollectCanvases(std::vector<GameObject*>& out) const {
    out.clear();
    // A layer is a root object; its first canvas gives its order.
    for (UICanvas* c : canvases_) {
        GameObject& o = c->gameObject();
        // A canvas below the root makes no layer of its own, and a second canvas on one root does
        // not list it twice.
        if (o.parent() == nullptr && o.GetComponent<UICanvas>() == c) out.push_back(&o);
    }
    // Equal orders keep the roots' order. Insertion sort: no temporary buffer, which would be
    // an allocation every drawn frame, and there are only a handful of canvases.
    auto below = [](const GameObject* a, const GameObject* b) {
        const int oa = a->GetComponent<UICanvas>()->sortingOrder;
        const int ob = b->GetComponent<UICanvas>()->sortingOrder;
        return oa != ob ? oa < ob : a->siblingStamp() < b->siblingStamp();
    };
    for (std::size_t i = 1; i < out.size(); ++i) {
        GameObject* moving = out[i];
        std::size_t j = i;
        for (; j > 0 && below(moving, out[j - 1]); --j) out[j] = out[j - 1];
        out[j] = moving;
    }
}

namespace {
void Visit(GameObject& o, const std::function<void(UIElement&)>& fn) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
        if (auto* e = dynamic_cast<UIElement*>(c.get()); e && e->enabled()) fn(*e);
    }
    for (GameObject* child : o.children()) Visit(*child, fn);
}

UIElement* HitIn(GameObject& o, Vec2 p) {
    if (!o.activeInHierarchy()) return nullptr;
    const auto& kids = o.children();
    // The exact reverse of Visit: last child first, own components after the children. A child is
    // tested even where it sticks out of its parent's rectangle.
    for (std::size_t i = kids.size(); i-- > 0;) {
        if (UIElement* hit = HitIn(*kids[i], p)) return hit;
    }
    const auto& comps = o.components();
    for (std::size_t i = comps.size(); i-- > 0;) {
        auto* e = dynamic_cast<UIElement*>(comps[i].get());
        if (e && e->enabled() && e->raycastTarget && e->CanvasRect().Contains(p)) return e;
    }
    return nullptr;
}

UIButton* ButtonOf(UIElement* e) {
    for (GameObject* o = e ? &e->gameObject() : nullptr; o != nullptr; o = o->parent()) {
        if (auto* b = o->GetComponent<UIButton>()) return b;
    }
    return nullptr;
}
}  // namespace

void UISystem::ForEachVisible(const std::function<void(UIElement&)>& fn) const {
    // The scratch list is shared with HitTest, so fn must not call HitTest or ForEachVisible while
    // this loop runs.
    CollectCanvases(canvasScratch_);
    for (GameObject* c : canvasScratch_) Visit(*c, fn);
}

UIElement* UISystem::HitTest(Vec2 p) const {
    CollectCanvases(canvasScratch_);
    for (std::size_t i = canvasScratch_.size(); i-- > 0;) {
        if (UIElement* hit = HitIn(*canvasScratch_[i], p)) return hit;
    }
    return nullptr;
}

bool UISystem::IsPointerOverUI() const {
    return HitTest(world_.input().pointerPosition()) != nullptr;
}

void UISystem::ProcessInput() {
    Input& in = world_.input();
    if (in.pointerDownThisFrame()) {
        UIButton* b = ButtonOf(HitTest(in.pointerPosition()));
        if (b && b->interactable && b->isActiveAndEnabled()) {
            pressed_ = b;
            b->pressed_ = true;
        }
    }
    if (UIButton* b = pressed_.get()) {
        // Compares buttons, not elements, so the release may land on a different raycast target
        // within the same button.
        bool inside = ButtonOf(HitTest(in.pointerPosition())) == b;
        if (in.pointerUpThisFrame()) {
            b->pressed_ = false;
            // Cleared before the click is raised, so handlers already see the button released.
            pressed_ = Ref<UIButton>();
            if (inside && b->interactable && b->isActiveAndEnabled()) {
                // Flipped first, so click handlers read the new isOn.
                if (auto* t = dynamic_cast<UIToggle*>(b)) t->isOn = !t->isOn;
                b->onClick.Raise();
            }
        } else {
            // Sliding off lifts the pressed look but keeps pressed_, so sliding back presses the
            // button again.
            b->pressed_ = inside && in.pointerHeld();
        }
    }
}

}  // namespace engine
