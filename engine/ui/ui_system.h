#pragma once
// User-interface widgets and their input. Screens are objects whose UIElements lay out in
// canvas pixels (720 x 1280 portrait, y down), each relative to its parent element. A
// UICanvas on a root object starts a layer of widgets; higher sorting orders are on top.
//
// Buttons click the way players expect: press inside, release inside the same button.
// Presses on any raycast target (buttons, panels) count as "over the user interface", so
// they never become aims on the board.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/render/shapes.h"

namespace engine {

using Align = render::Align;

class UICanvas : public Component {
  public:
    explicit UICanvas(int order = 0) : sortingOrder(order) {}
    int sortingOrder;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class UIElement : public Component {
  public:
    explicit UIElement(Rect r = {}) : rect(r) {}
    Rect rect;  // relative to the parent element's top-left, canvas pixels
    bool raycastTarget = false;
    /// Where the element is on the canvas.
    Rect CanvasRect() const;
    Vec2 size() const { return {rect.width, rect.height}; }
    void SetWidth(float w) { rect.width = w; }
};

class UIImage : public UIElement {
  public:
    UIImage(Rect r, render::Shape shape, Color color) : UIElement(r), shape(shape), color(color) {}
    render::Shape shape;
    Color color;
    float fillAmount = 1.0f;  // 0..1, fills from the left
    float rotation = 0.0f;
};

class UIText : public UIElement {
  public:
    UIText(Rect r, std::string_view text, float fontSize, Color color, Align align = Align::Center)
        : UIElement(r), text(text), fontSize(fontSize), color(color), align(align) {}
    std::string text;
    float fontSize;
    Color color;
    Align align;
    bool bold = true;
    /// Width the text needs at its font size, in canvas pixels.
    float PreferredWidth() const;
};

class UIButton : public UIElement {
  public:
    explicit UIButton(Rect r) : UIElement(r) { raycastTarget = true; }
    Event<> onClick;
    bool interactable = true;
    bool pressed() const { return pressed_; }

  private:
    friend class UISystem;
    bool pressed_ = false;
};

class UIToggle : public UIButton {
  public:
    explicit UIToggle(Rect r) : UIButton(r) {}
    bool isOn = false;
};

class UISystem {
  public:
    explicit UISystem(World& world) : world_(world) {}

    /// Frame step: presses and releases on buttons.
    void ProcessInput();
    /// Is the primary pointer over an active raycast target?
    bool IsPointerOverUI() const;
    /// Topmost raycast target at a canvas point, or null.
    UIElement* HitTest(Vec2 canvasPoint) const;

    /// Visits active elements in drawing order (back to front).
    void ForEachVisible(const std::function<void(UIElement&)>& fn) const;

    /// Measures text in canvas pixels; the app installs the renderer's, headless runs keep
    /// the estimate.
    std::function<float(std::string_view, float, bool)> measureText;

  private:
    friend class UICanvas;
    void CollectCanvases(std::vector<GameObject*>& out) const;
    World& world_;
    Ref<UIButton> pressed_;
    // The live canvases, in no order: finding the layers never walks the whole scene.
    std::vector<UICanvas*> canvases_;
    mutable std::vector<GameObject*> canvasScratch_;
};

}  // namespace engine
