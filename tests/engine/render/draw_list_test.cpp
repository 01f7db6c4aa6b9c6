// The world's kept draw list against a full walk of the scene: after any history of
// switching on and off, reparenting, order changes and destruction, the frame drawn from the
// kept list must be the frame a walk over every object would draw.
#include "engine/draw_list.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/render_components.h"
#include "engine/scene_renderer.h"
#include "engine/world.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::render::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Overlapping squares and discs of distinct colours: any two pieces drawn in the other order
// change some pixels.
class DrawListTest : public ::testing::Test {
  public:
    static constexpr int kW = 180;
    static constexpr int kH = 320;

    void SetUp() override {
        ASSERT_TRUE(renderer.Init(nullptr, kW, kH));
        world.camera().pixelWidth = kW;
        world.camera().pixelHeight = kH;
        // WalkedFrame() begins with the same colour; otherwise the backgrounds alone would make
        // the two pictures differ.
        scene.clearColor = kClear;
        scene.Attach(world);
    }

    SpriteRenderer& Piece(GameObject& o, int order) {
        // Counts pieces over the whole test. The multipliers are odd, so each channel repeats only
        // after 256 pieces: n = 1 gives 37, 91, 53 and n = 2 gives 74, 182, 106, each over 255.
        // Odd pieces are discs, even ones squares.
        const int n = pieces_++;
        const Color c{static_cast<float>(n * 37 % 256) / 255.0f,
                      static_cast<float>(n * 91 % 256) / 255.0f,
                      static_cast<float>(n * 53 % 256) / 255.0f, 1.0f};
        return o.AddComponent<SpriteRenderer>(n % 2 ? Shape::Circle : Shape::Rect, c,
                                              Vec2{1.2f, 1.2f}, order);
    }
    GameObject& Object(const std::string& name, GameObject* parent, int order) {
        GameObject& o = world.CreateObject(name, parent);
        // x cycles through 5 steps and y through 7, so 35 objects pass before an offset repeats.
        // For n = 8, x is 3 * 0.3 - 0.6 = 0.3 and y is 1 * 0.3 - 0.9 = -0.6. The steps are small
        // beside the piece size of 1.2.
        const int n = objects_++;
        // Local offsets: children sit near their parent, so families overlap too.
        o.transform().SetLocalPosition(Vec3{static_cast<float>(n % 5) * 0.3f - 0.6f,
                                            static_cast<float>(n % 7) * 0.3f - 0.9f, 0.0f});
        Piece(o, order);
        return o;
    }

    /// What a walk over every object draws: live pieces in hierarchy order (roots as listed,
    /// components in attachment order, then children), stably sorted by sortingOrder.
    std::vector<const Drawable*> WalkOrder() const {
        std::vector<const Drawable*> out;
        std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
            // Returning here skips the children too, as an inactive parent makes its whole subtree
            // inactive.
            if (!o.activeInHierarchy()) return;
            for (const auto& c : o.components()) {
                const auto* d = dynamic_cast<const Drawable*>(c.get());
                if (d != nullptr && d->enabled()) out.push_back(d);
            }
            for (const GameObject* child : o.children()) visit(*child);
        };
        for (const GameObject* root : world.roots()) visit(*root);
        // Stable by the walk's index (stable_sort's buffer would bypass this program's
        // counting operator new).
        std::vector<std::pair<int, std::size_t>> keys;
        // The walk index breaks ties, and no two pairs are equal, so plain std::sort gives a
        // stable result. Orders 1, 0, 1 become (1,0), (0,1), (1,2) and sort to indexes 1, 0, 2.
        for (std::size_t i = 0; i < out.size(); ++i) keys.emplace_back(out[i]->sortingOrder, i);
        std::sort(keys.begin(), keys.end());
        std::vector<const Drawable*> sorted;
        for (const auto& k : keys) sorted.push_back(out[k.second]);
        return sorted;
    }

    /// The frame as the game draws it.
    std::vector<std::uint8_t> KeptFrame() {
        scene.DrawFrame(world);
        return Finish();
    }
    /// The same frame drawn piece by piece in walk order.
    std::vector<std::uint8_t> WalkedFrame() {
        renderer.BeginFrame(kClear);
        renderer.SetView(View{world.camera().WorldRect()});
        for (const Drawable* d : WalkOrder()) {
            // Holds because Piece() adds only SpriteRenderers; another kind of Drawable would need
            // its own drawing code here.
            const auto& s = static_cast<const SpriteRenderer&>(*d);
            const Transform& tf = s.gameObject().transform();
            const Vec3 scale = tf.lossyScale();
            // Blending is renderer state that outlasts a draw call, so it is set for each piece
            // and switched off after the loop.
            renderer.SetAdditive(s.additive);
            renderer.DrawShape(s.shape, tf.position().xy(),
                               Vec2{s.size.x * scale.x, s.size.y * scale.y}, tf.rotation(),
                               s.color);
        }
        renderer.SetAdditive(false);
        return Finish();
    }
    std::vector<std::uint8_t> Finish() {
        renderer.EndFrame();
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        // An EXPECT, because gtest's ASSERT macros do not compile in a function that returns a
        // value.
        EXPECT_TRUE(renderer.ReadPixelsRGB(rgb, w, h));
        return rgb;
    }

    // An object with two pieces appears twice under the same name, so this text cannot show those
    // two swapped; the picture comparison can.
    static std::string Names(const std::vector<const Drawable*>& pieces) {
        std::string s;
        for (const Drawable* d : pieces) s += d->gameObject().name() + " ";
        return s;
    }
    std::vector<const Drawable*> Kept() {
        std::vector<const Drawable*> out;
        for (const DrawList::Entry& e : world.drawList().Ordered()) out.push_back(e.piece);
        return out;
    }

    // The names make a wrong order readable in the log, and the pixels catch what names cannot,
    // such as a wrong position or two pieces of one object in the wrong order.
    void ExpectSameAsWalk(const std::string& when) {
        EXPECT_EQ(Names(Kept()), Names(WalkOrder())) << when;
        EXPECT_TRUE(KeptFrame() == WalkedFrame()) << when << ": the pictures differ";
    }

    Renderer renderer;
    World world{1};
    // Built from the renderer, which must therefore be declared above it: members are constructed
    // in declaration order.
    SceneRenderer scene{renderer};
    int pieces_ = 0;
    int objects_ = 0;
};

// A small family tree with ties at order 1 across roots, parents and children.
struct Family {
    // The world owns these objects, so the pointers are good only until the next case destroys its
    // roots.
    GameObject* a;
    GameObject* a1;
    GameObject* a2;
    GameObject* a1x;
    GameObject* b;
    GameObject* b1;
    GameObject* c;
};

TEST_F(DrawListTest, EachKindOfChangeDrawsAsAFullWalkWould) {
    struct Case {
        const char* name;
        std::function<void(DrawListTest&, Family&)> change;
        // When false, the change comes before the first comparison, so the list has not yet been
        // asked for the new family's order.
        bool drawnBefore = true;
    };
    const Case cases[] = {
        {"a disabled piece comes back in its place, not on top",
         [](DrawListTest&, Family& f) {
             // Expected order is b1, a, a1, a1x, b, a2, c. A list that merely appended the
             // returning piece to its ties would put a1 after b.
             f.a1->GetComponent<SpriteRenderer>()->SetEnabled(false);
             f.a1->GetComponent<SpriteRenderer>()->SetEnabled(true);
         }},
        {"a parent switched off and on again brings its children back in place",
         [](DrawListTest&, Family& f) {
             // Nothing is drawn between the two calls, so the list meets both switches of the
             // whole subtree at once.
             f.a->SetActive(false);
             f.a->SetActive(true);
         }},
        {"a child moved under another root takes the new place",
         [](DrawListTest&, Family& f) { f.a1->SetParent(f.b1); }},
        {"a child made a root goes after every root",
         [](DrawListTest&, Family& f) { f.a1->SetParent(nullptr); }},
        {"a root moved under another root", [](DrawListTest&, Family& f) { f.a->SetParent(f.c); }},
        {"a new order joins the ties of that order in hierarchy order",
         [](DrawListTest&, Family& f) {
             // The order is a plain field, so no call announces the change. Afterwards c ties with
             // a, a1, a1x and b at 1 and comes last of them, and a2 at 3 is drawn on top.
             f.c->GetComponent<SpriteRenderer>()->sortingOrder = 1;
             f.a2->GetComponent<SpriteRenderer>()->sortingOrder = 3;
         }},
        {"a piece added to a parent draws before its children's",
         [](DrawListTest& t, Family& f) { t.Piece(*f.a, 1); }},
        {"pieces switched off and moved before they were ever drawn",
         [](DrawListTest&, Family& f) {
             // Only b's piece is off, not b itself, so a1x still draws once it is moved there.
             f.b->GetComponent<SpriteRenderer>()->SetEnabled(false);
             f.a1x->SetParent(f.b);
         },
         false}};
    for (const Case& test : cases) {
        // Loops over a copy, so changes to the world's root list cannot disturb the iteration.
        for (GameObject* root : std::vector<GameObject*>(world.roots())) world.Destroy(*root);
        // Destroyed objects stay until a frame ends, so one has to run before the next family is
        // built.
        world.RunFrame(kFrame);
        Family f{};
        // Creation order sets the hierarchy order. The walk meets a, a1, a1x, a2, b, b1, c, and
        // sorting by order gives b1 (0), then a, a1, a1x, b (1), then a2, c (2).
        f.a = &Object("a", nullptr, 1);
        f.a1 = &Object("a1", f.a, 1);
        f.a2 = &Object("a2", f.a, 2);
        f.a1x = &Object("a1x", f.a1, 1);
        f.b = &Object("b", nullptr, 1);
        f.b1 = &Object("b1", f.b, 0);
        f.c = &Object("c", nullptr, 2);
        if (test.drawnBefore) ExpectSameAsWalk(std::string(test.name).append(" (before)"));
        test.change(*this, f);
        ExpectSameAsWalk(test.name);
    }
}

TEST_F(DrawListTest, ADestroyedObjectDrawsUntilItsFrameEnds) {
    GameObject& a = Object("a", nullptr, 1);
    Object("a1", &a, 1);
    GameObject& b = Object("b", nullptr, 1);
    ExpectSameAsWalk("built");
    // Destroyed in the frame's logic, drawn by that frame's render, gone after.
    bool drawnWhileGoing = false;
    world.onRender = [&] {
        // Looks for the child, though only its parent is destroyed. No other name here contains
        // "a1".
        drawnWhileGoing = Names(Kept()).find("a1") != std::string::npos;
        ExpectSameAsWalk("while going");
    };
    world.Destroy(a);
    // Added while a's family is still waiting to go, so one frame's list has to hold both the
    // leaving and the new.
    Object("born in the same frame", &b, 1);
    world.RunFrame(kFrame);
    world.onRender = nullptr;
    EXPECT_TRUE(drawnWhileGoing);
    ExpectSameAsWalk("gone");
    // Both pieces have order 1, so the parent comes before its child. Names() adds the trailing
    // space.
    EXPECT_EQ(Names(Kept()), "b born in the same frame ");
}

// Hundreds of random changes, each frame checked while it draws and after it: what the
// scripted cases do not think of.
TEST_F(DrawListTest, ARandomHistoryAlwaysDrawsAsAFullWalkWould) {
    // The fixed seed repeats the same history on each run, so a failing step can be reproduced.
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Ids instead of pointers, because objects get destroyed along the way; one that is gone
    // resolves to null.
    std::vector<ObjectId> ids;
    auto make = [&](GameObject* parent) {
        std::string name = "o";
        name += std::to_string(ids.size());
        GameObject& o = Object(name, parent, static_cast<int>(pick(3)));
        ids.push_back(o.id());
    };
    // The first four are roots. Later ones pick a parent among those already made, so pick() never
    // gets an empty list, which would mean a modulo by zero.
    for (int i = 0; i < 12; ++i) make(i < 4 ? nullptr : world.Resolve(ids[pick(ids.size())]));
    // Climbs from o to its root, and is also true when both are the same object.
    auto descends = [](const GameObject* o, const GameObject* from) {
        for (; o != nullptr; o = o->parent()) {
            if (o == from) return true;
        }
        return false;
    };
    world.onRender = [&] { ExpectSameAsWalk("while drawn"); };
    // Stops at the first failing step, as later ones would only repeat the damage in the log.
    for (int step = 0; step < 150 && !HasFailure(); ++step) {
        for (int edit = 0; edit < 3; ++edit) {
            GameObject* o = world.Resolve(ids[pick(ids.size())]);
            if (o == nullptr) continue;
            const auto& comps = o->components();
            // Relies on these objects holding nothing but SpriteRenderers, and at least one, since
            // Object() adds the first.
            auto& piece = static_cast<SpriteRenderer&>(*comps[pick(comps.size())]);
            GameObject* other = world.Resolve(ids[pick(ids.size())]);
            switch (pick(7)) {
                case 0:
                    piece.SetEnabled(!piece.enabled());
                    break;
                case 1:
                    o->SetActive(!o->activeSelf());
                    break;
                case 2:
                    if (pick(4) == 0) other = nullptr;
                    // Putting an object under itself or one of its descendants would close a loop
                    // in the tree.
                    if (other == nullptr || !descends(other, o)) o->SetParent(other);
                    break;
                case 3:
                    piece.sortingOrder = static_cast<int>(pick(3));
                    break;
                case 4:
                    // Holds an object to three pieces.
                    if (comps.size() < 3) Piece(*o, static_cast<int>(pick(3)));
                    break;
                case 5:
                    // About one edit in 21 destroys (1/7 times 1/3), while one in 7 creates, so
                    // the world does not quickly run empty.
                    if (pick(3) == 0) world.Destroy(*o);
                    break;
                default:
                    make(pick(2) ? o : nullptr);
                    break;
            }
        }
        // Renders through onRender while this step's destroyed objects are still present; the
        // check below then sees the world without them.
        world.RunFrame(kFrame);
        std::string when = "after step ";
        when += std::to_string(step);
        ExpectSameAsWalk(when);
    }
    world.onRender = nullptr;
}

}  // namespace
}  // namespace engine::render::test
