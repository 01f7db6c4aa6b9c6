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

}  // namespace
