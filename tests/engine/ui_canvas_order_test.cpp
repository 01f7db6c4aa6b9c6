// Canvas layers: the higher sorting order is on top, equal orders keep creation order. The
// scene renderer draws in this order and hit-testing reads it back to front.
#include <gtest/gtest.h>

#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace {

using namespace engine;

UIButton& CanvasWithButton(World& w, const char* name, int order) {
    GameObject& canvas = w.CreateObject(name);
    canvas.AddComponent<UICanvas>(order);
    GameObject& b = w.CreateObject(name, &canvas);
    return b.AddComponent<UIButton>(Rect{0, 0, 100, 100});
}

TEST(UiCanvasOrder, HigherOrderOnTopAndTiesKeepCreationOrder) {
    World w;
    UIButton& top = CanvasWithButton(w, "top", 9);
    UIButton& firstTie = CanvasWithButton(w, "first tie", 2);
    UIButton& secondTie = CanvasWithButton(w, "second tie", 2);
    UIButton& bottom = CanvasWithButton(w, "bottom", -1);
    EXPECT_EQ(w.ui().HitTest({50, 50}), &top);

    std::vector<UIElement*> drawn;
    w.ui().ForEachVisible([&](UIElement& e) { drawn.push_back(&e); });
    EXPECT_EQ(drawn, (std::vector<UIElement*>{&bottom, &firstTie, &secondTie, &top}));

    top.gameObject().parent()->SetActive(false);
    EXPECT_EQ(w.ui().HitTest({50, 50}), &secondTie);
}

// The layers are kept as canvases come and go, never found by a walk over the scene: they
// follow the objects' roots, parents and switches all the same.
TEST(UiCanvasOrder, LayersFollowTheirRootsThroughMovesAndSwitches) {
    World w;
    UIButton& first = CanvasWithButton(w, "first", 2);
    UIButton& second = CanvasWithButton(w, "second", 2);
    GameObject& holder = w.CreateObject("holder");
    auto drawn = [&] {
        std::vector<UIElement*> out;
        w.ui().ForEachVisible([&](UIElement& e) { out.push_back(&e); });
        return out;
    };
    GameObject& firstCanvas = *first.gameObject().parent();
    firstCanvas.SetParent(&holder);  // a canvas below a root is no layer of its own
    EXPECT_EQ(drawn(), (std::vector<UIElement*>{&second}));
    EXPECT_EQ(w.ui().HitTest({50, 50}), &second);
    firstCanvas.SetParent(nullptr);  // a root again, the latest: on top of its tie
    EXPECT_EQ(drawn(), (std::vector<UIElement*>{&second, &first}));
    EXPECT_EQ(w.ui().HitTest({50, 50}), &first);
    firstCanvas.GetComponent<UICanvas>()->SetEnabled(false);
    EXPECT_EQ(drawn(), (std::vector<UIElement*>{&second}));
    firstCanvas.GetComponent<UICanvas>()->SetEnabled(true);
    w.Destroy(*second.gameObject().parent());
    w.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(drawn(), (std::vector<UIElement*>{&first}));
}

}  // namespace
