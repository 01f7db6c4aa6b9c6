#include <gtest/gtest.h>

#include "engine/event.h"
#include "engine/physics_components.h"
#include "engine/ref.h"
#include "tests/engine/test_helpers.h"

using namespace engine;
using enginetest::kFrame;
using enginetest::Recorder;

namespace {

using Log = std::vector<std::string>;

TEST(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstFrameOnce) {
    Log log;  // outlives the world: its teardown still logs
    World w;
    auto& o = w.CreateObject("a");
    auto& r = o.AddComponent<Recorder>(&log);
    EXPECT_EQ(log, (Log{"r:awake", "r:enable"}));
    w.RunFrame(kFrame);
    w.RunFrame(kFrame);
    EXPECT_EQ(log, (Log{"r:awake", "r:enable", "r:start"}));
    EXPECT_EQ(r.updates, 2);
}

TEST(Lifecycle, TemplateWakesOnlyWhenWholeTreeIsBuilt) {
    Log log;  // outlives the world: its teardown still logs
    World w;
    int childrenSeenAtAwake = -1;
    struct Probe : Behaviour {
        int* seen;
        explicit Probe(int* s) : seen(s) {}
        void Awake() override { *seen = static_cast<int>(gameObject().children().size()); }
    };
    Prefab prefab = [&](World& world) -> GameObject& {
        auto& root = world.CreateObject("root");
        root.AddComponent<Probe>(&childrenSeenAtAwake);
        auto& child = world.CreateObject("child", &root);
        child.AddComponent<Recorder>(&log, "child");
        return root;
    };
    auto& a = w.Instantiate(prefab);
    auto& b = w.Instantiate(prefab);
    EXPECT_EQ(childrenSeenAtAwake, 1);
    EXPECT_NE(&a, &b);  // each copy is a fresh tree
    EXPECT_NE(a.children()[0], b.children()[0]);
    EXPECT_EQ(log, (Log{"child:awake", "child:enable", "child:awake", "child:enable"}));
}

TEST(Lifecycle, InactiveObjectWakesOnFirstActivation) {
    Log log;  // outlives the world: its teardown still logs
    World w;
    auto& o = w.CreateObject("a");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>(&log);
    w.RunFrame(kFrame);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(r.updates, 0);
    o.SetActive(true);
    w.RunFrame(kFrame);
    EXPECT_EQ(log, (Log{"r:awake", "r:enable", "r:start"}));
    o.SetActive(false);
    o.SetActive(true);
    w.RunFrame(kFrame);
    EXPECT_EQ(log, (Log{"r:awake", "r:enable", "r:start", "r:disable", "r:enable"}));
}

TEST(Lifecycle, ParentDeactivationReachesChildren) {
    Log log;  // outlives the world: its teardown still logs
    World w;
    auto& parent = w.CreateObject("p");
    auto& child = w.CreateObject("c", &parent);
    child.AddComponent<Recorder>(&log);
    parent.SetActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    child.SetActive(false);
    parent.SetActive(true);  // the child stays off by itself
    EXPECT_EQ(log, (Log{"r:awake", "r:enable", "r:disable"}));
}

TEST(Lifecycle, DestroyCompletesAtEndOfFrameAndRefsReadMissing) {
    Log log;  // outlives the world: its teardown still logs
    World w;
    auto& o = w.CreateObject("a");
    auto& child = w.CreateObject("child", &o);
    auto& r = child.AddComponent<Recorder>(&log);
    Ref<GameObject> ref(o);
    Ref<Recorder> childRef(r);

    struct Destroyer : Behaviour {
        GameObject* target = nullptr;
        bool seenAfterDestroy = false;
        Ref<GameObject> ref;
        void Update() override {
            if (target) {
                world().Destroy(*target);
                seenAfterDestroy = static_cast<bool>(ref);
                target = nullptr;
            }
        }
    };
    auto& killer = w.CreateObject("k").AddComponent<Destroyer>();
    w.RunFrame(kFrame);  // starts
    killer.target = &o;
    killer.ref = ref;
    w.RunFrame(kFrame);
    EXPECT_TRUE(killer.seenAfterDestroy);  // still there inside the frame
    EXPECT_FALSE(ref);                     // gone after it
    EXPECT_FALSE(childRef);
    EXPECT_EQ(log.back(), "r:destroy");
    EXPECT_EQ(w.Find("a"), nullptr);
}

// A stock of balls torn down in one frame: some with children, some destroyed twice or after
// a child of theirs. Every list forgets them and the survivors go on as before.
TEST(Lifecycle, ManyDestroyedInOneFrameLeaveNoTraceAndSurvivorsGoOn) {
    Log log;  // outlives the world: its teardown still logs
    World w;
    std::vector<GameObject*> doomed;
    std::vector<Recorder*> kept;
    auto boxAt = [&w](const char* name, Vec2 at) -> GameObject& {
        GameObject& o = w.CreateObject(name);
        o.transform().SetPosition({at.x, at.y, 0.0f});
        o.AddComponent<BoxCollider>(Vec2{0.5f, 0.5f});
        return o;
    };
    for (int i = 0; i < 60; ++i) {
        GameObject& o = boxAt("doomed", {static_cast<float>(i), 0.0f});
        w.CreateObject("doomed child", &o).AddComponent<Recorder>(&log, "d");
        doomed.push_back(&o);
        if (i % 6 == 0) {
            GameObject& keep = boxAt("kept", {static_cast<float>(i), 5.0f});
            kept.push_back(&w.CreateObject("kept child", &keep).AddComponent<Recorder>(&log, "k"));
        }
    }
    w.RunFrame(kFrame);
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        if (i % 5 == 0) w.Destroy(*doomed[i]->children().front());  // the child first
        w.Destroy(*doomed[i]);
        if (i % 7 == 0) w.Destroy(*doomed[i]);  // twice
    }
    const int updatesBefore = kept.front()->updates;
    w.RunFrame(kFrame);

    EXPECT_EQ(std::count(log.begin(), log.end(), "d:destroy"), 60);
    EXPECT_EQ(std::count(log.begin(), log.end(), "k:destroy"), 0);
    EXPECT_EQ(w.roots().size(), kept.size());
    EXPECT_EQ(w.objectCount(), kept.size() * 2);
    EXPECT_EQ(w.Find("doomed"), nullptr);
    EXPECT_FALSE(w.Raycast({-5.0f, 0.0f}, {1.0f, 0.0f}, ~0u).has_value());
    const auto hit = w.Raycast({-5.0f, 5.0f}, {1.0f, 0.0f}, ~0u);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->gameObject(), kept.front()->gameObject().parent());
    for (Recorder* r : kept) EXPECT_EQ(r->gameObject().parent()->children().size(), 1u);

    // The freed slots take new objects that collide and update like any other.
    GameObject& fresh = boxAt("fresh", {-2.0f, 0.0f});
    auto& freshLog = w.CreateObject("fresh child", &fresh).AddComponent<Recorder>(&log, "f");
    w.RunFor(0.1f);
    EXPECT_GT(kept.front()->updates, updatesBefore + 1);
    EXPECT_GT(freshLog.updates, 0);
    const auto freshHit = w.Raycast({-5.0f, 0.0f}, {1.0f, 0.0f}, ~0u);
    ASSERT_TRUE(freshHit.has_value());
    EXPECT_EQ(&freshHit->collider->gameObject(), &fresh);
}

// Behaviours without an Update or FixedUpdate of their own drop out of the frame's calls;
// those with one keep hearing them in the order they came, through switching off and on,
// and one that turns up during an Update joins in.
TEST(Lifecycle, PerFrameHooksReachExactlyTheBehavioursThatHaveThem) {
    struct Quiet : Behaviour {};
    struct OnlyFixed : Behaviour {
        explicit OnlyFixed(Log* log) : log_(log) {}
        void FixedUpdate() override { log_->push_back("fixed"); }
        Log* log_;
    };
    struct Ordered : Behaviour {
        Ordered(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
        void Update() override {
            log_->push_back(name_);
            if (spawn) {
                spawn = false;
                gameObject().AddComponent<Ordered>(log_, name_ + "+");
            }
        }
        Log* log_;
        std::string name_;
        bool spawn = false;
    };
    Log log;
    World w;
    auto& a = w.CreateObject("a").AddComponent<Ordered>(&log, "a");
    w.CreateObject("q1").AddComponent<Quiet>();
    auto& b = w.CreateObject("b").AddComponent<Ordered>(&log, "b");
    w.CreateObject("q2").AddComponent<Quiet>();
    w.CreateObject("f").AddComponent<OnlyFixed>(&log);
    auto& c = w.CreateObject("c").AddComponent<Ordered>(&log, "c");

    w.RunFrame(GameTime::kFixedDeltaTime);
    EXPECT_EQ(log, (Log{"fixed", "a", "b", "c"}));

    log.clear();
    b.gameObject().SetActive(false);
    w.CreateObject("q3").AddComponent<Quiet>();  // drops out while b is off
    w.RunFrame(GameTime::kFixedDeltaTime);
    b.gameObject().SetActive(true);
    a.spawn = true;
    w.RunFrame(GameTime::kFixedDeltaTime);
    w.RunFrame(GameTime::kFixedDeltaTime);
    EXPECT_EQ(log, (Log{"fixed", "a", "c",                // b switched off
                        "fixed", "a", "b", "c",           // back in its place; a adds a+
                        "fixed", "a", "b", "c", "a+"}));  // a+ started, last in line
    EXPECT_TRUE(c.started());
}

// A world torn down tells its objects as Destroy does: children before parents, every
// OnDisable of an object before its OnDestroy; objects never awake hear nothing.
TEST(Lifecycle, WorldTeardownGoesThroughTheDestroyPath) {
    Log log;
    {
        World w;
        auto& root = w.CreateObject("root");
        root.AddComponent<Recorder>(&log, "root");
        auto& child = w.CreateObject("child", &root);
        child.AddComponent<Recorder>(&log, "child");
        auto& other = w.CreateObject("other");
        other.AddComponent<Recorder>(&log, "other");
        auto& off = w.CreateObject("off");
        off.SetActive(false);
        off.AddComponent<Recorder>(&log, "off");
        auto& pending = w.CreateObject("pending");  // destroyed this frame, not yet flushed
        pending.AddComponent<Recorder>(&log, "pending");
        w.RunFrame(kFrame);
        w.Destroy(pending);
        log.clear();
    }
    // The object already being destroyed goes first, in the order Destroy was asked.
    EXPECT_EQ(log, (Log{"pending:disable", "pending:destroy", "child:disable", "child:destroy",
                        "root:disable", "root:destroy", "other:disable", "other:destroy"}));
}

// What a behaviour adds in OnEnable and removes in OnDisable is off the list after the world.
TEST(Lifecycle, ClassWideListIsEmptyAfterTheWorldGoes) {
    static Event<int> shared;
    struct Subscriber : Behaviour {
        int* heard;
        explicit Subscriber(int* h) : heard(h) {}
        void OnEnable() override { shared.Add(this, &Subscriber::Hear); }
        void OnDisable() override { shared.Remove(this, &Subscriber::Hear); }
        void Hear(int v) { *heard += v; }
    };
    int heard = 0;
    {
        World w;
        w.CreateObject("a").AddComponent<Subscriber>(&heard);
        auto& parent = w.CreateObject("p");
        w.CreateObject("b", &parent).AddComponent<Subscriber>(&heard);
        shared.Raise(1);
    }
    EXPECT_FALSE(shared.HasHandlers());
    shared.Raise(10);  // nobody freed is called (ASan)
    EXPECT_EQ(heard, 2);
}

TEST(Lifecycle, SlotReuseDoesNotRevivePreviousRefs) {
    World w;
    auto& a = w.CreateObject("a");
    Ref<GameObject> ref(a);
    w.Destroy(a);
    w.RunFrame(kFrame);
    auto& b = w.CreateObject("b");  // reuses the slot
    EXPECT_FALSE(ref);
    EXPECT_EQ(b.id().index, ref.id().index);
}

TEST(Transform, WorldIsParentChain) {
    World w;
    auto& p = w.CreateObject("p");
    p.transform().SetLocalPosition({1, 2, 0});
    p.transform().SetLocalScale({2, 2, 1});
    p.transform().SetLocalRotation(90);
    auto& c = w.CreateObject("c", &p);
    c.transform().SetLocalPosition({1, 0, 0});
    Vec3 wp = c.transform().position();
    EXPECT_NEAR(wp.x, 1.0f, 1e-5f);
    EXPECT_NEAR(wp.y, 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c.transform().lossyScale().x, 2.0f);
    c.transform().SetPosition({3, 2, 0});
    EXPECT_NEAR(c.transform().localPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.transform().localPosition().y, -1.0f, 1e-5f);
}

TEST(Transform, SetParentKeepsWorldPositionUnlessAsked) {
    World w;
    auto& p = w.CreateObject("p");
    p.transform().SetLocalPosition({5, 0, 0});
    auto& a = w.CreateObject("a");
    a.transform().SetLocalPosition({1, 1, 0});
    a.SetParent(&p);
    EXPECT_NEAR(a.transform().position().x, 1.0f, 1e-5f);
    auto& b = w.CreateObject("b");
    b.transform().SetLocalPosition({1, 1, 0});
    b.SetParent(&p, false);
    EXPECT_NEAR(b.transform().position().x, 6.0f, 1e-5f);
}

TEST(Objects, NameTagLayer) {
    World w;
    auto& o = w.CreateObject("brick");
    o.SetTag("Hitable");
    EXPECT_TRUE(o.CompareTag("Hitable"));
    EXPECT_FALSE(o.CompareTag("hitable"));
    int wall = w.Layer("Wall");
    EXPECT_EQ(w.Layer("Wall"), wall);
    EXPECT_NE(wall, w.Layer("Ball"));
    o.SetLayer(wall);
    EXPECT_EQ(o.layer(), wall);
}

}  // namespace
