// The help page's picture of a line destroyer is drawn as the board draws one: the same
// parts, shapes and colours, in the same proportions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render_components.h"
#include "match/game_manager.h"
#include "tests/support/play_scene_fixture.h"

namespace {

struct Part {
    std::string name;
    engine::render::Shape shape;
    engine::Color color;
    float width;  // in the piece's rim widths
};

// Visits the parent before its children and doesn't check whether they are active, so parts of a
// hidden help page are collected too.
void CollectImages(const engine::GameObject& o, std::vector<const engine::UIImage*>& out) {
    if (const auto* i = o.GetComponent<engine::UIImage>()) out.push_back(i);
    for (const engine::GameObject* child : o.children()) CollectImages(*child, out);
}

// Returns the first match, parent before children and starting with the object itself, or null
// when the subtree has none.
const engine::GameObject* FindNamed(const engine::GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (const engine::GameObject* child : o.children()) {
        if (const auto* found = FindNamed(*child, name)) return found;
    }
    return nullptr;
}

class HelpPictureTest : public scenetest::PlaySceneTest {};

TEST_F(HelpPictureTest, TheHelpPagesLineDestroyerLooksLikeTheBoardsOwn) {
    // The board's row destroyer, from the template the board places.
    engine::GameObject& piece = world.Instantiate(scene.gameManager->rowDestoyerTemplate);
    std::vector<Part> board;
    float boardRim = 0.0f;
    // Objects still to visit. The order doesn't matter, because parts are later matched by name.
    std::vector<const engine::GameObject*> open{&piece};
    while (!open.empty()) {
        const engine::GameObject* o = open.back();
        open.pop_back();
        // Skipping happens before the children are pushed, so everything below an inactive object
        // is left out too.
        if (!o->activeSelf()) continue;  // the beam is lit only in a flash
        for (const engine::GameObject* child : o->children()) open.push_back(child);
        const auto* s = o->GetComponent<engine::SpriteRenderer>();
        // A plain grouping object is not a part, but its children are already queued.
        if (s == nullptr) continue;
        board.push_back({o->name(), s->shape, s->color, s->size.x});
        if (o->name() == "Rim") boardRim = s->size.x;
    }
    ASSERT_GT(boardRim, 0.0f);
    // Keeps the comparison loop from passing on a nearly empty list.
    ASSERT_GE(board.size(), 4u);

    const engine::GameObject* help = nullptr;
    for (const engine::GameObject* root : world.roots()) {
        if (!help) help = FindNamed(*root, "DestroyerPicture");
    }
    ASSERT_NE(help, nullptr);
    std::vector<const engine::UIImage*> images;
    CollectImages(*help, images);
    float helpRim = 0.0f;
    for (const auto* i : images) {
        if (i->gameObject().name() == "Rim") helpRim = i->rect.width;
    }
    // Both rims are divisors below, so neither may be zero.
    ASSERT_GT(helpRim, 0.0f);

    // Checks one way only: each board part needs a counterpart, while extra images in the picture
    // are accepted.
    for (const Part& part : board) {
        SCOPED_TRACE(part.name);
        const engine::UIImage* match = nullptr;
        for (const auto* i : images) {
            if (i->gameObject().name() == part.name) match = i;
        }
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->shape, part.shape);
        EXPECT_EQ(match->color, part.color);
        // Board and page use different units, so each width is divided by its own rim: a part half
        // as wide as the rim gives 0.5 on both sides.
        EXPECT_NEAR(match->rect.width / helpRim, part.width / boardRim, 0.02f);
    }
}

}  // namespace
