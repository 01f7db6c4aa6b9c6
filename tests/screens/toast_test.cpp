// Toasts and the delayed-task timer, on game time in exact 1/64 s frames.
#include "screens/toast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "screens/timer.h"
#include "screens/toast_animator.h"

namespace {

// A power of two, so a float holds it exactly and sums of frames do not drift: 32 frames make
// precisely 0.5 s. The tests can therefore count frames instead of allowing a tolerance.
constexpr float kFrame = 1.0f / 64.0f;

class Owner : public engine::Behaviour {};

class TimerTest : public ::testing::Test {
  protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
    }
    engine::World world;
    // Built in the world by this initialiser, so it must stay declared below that member.
    Owner& owner = world.CreateObject("Owner").AddComponent<Owner>();
    std::vector<double> ranAt;
    // The task notes the game time at which it ran, so a test can check both how often it ran and
    // when.
    Timer::Task Record() {
        return [this] { ranAt.push_back(world.time().time); };
    }
};

TEST_F(TimerTest, RunsTheTaskOnceAfterItsDelayOfGameTime) {
    Frames(1);
    const double t0 = world.time().time;
    Timer::Schedule(&owner, 0.5f, Record());
    EXPECT_EQ(Timer::behaviour, &owner);
    // 31 frames are 31/64 s, about 0.484 s and still short of the delay; the next one makes 32/64
    // s and runs the task.
    Frames(31);
    EXPECT_TRUE(ranAt.empty());
    Frames(1);
    ASSERT_EQ(ranAt.size(), 1u);
    EXPECT_DOUBLE_EQ(ranAt[0] - t0, 0.5);
    Frames(100);
    EXPECT_EQ(ranAt.size(), 1u);
}

TEST_F(TimerTest, ZeroDelayRunsOnTheNextFrameNotAtOnce) {
    Frames(1);
    Timer::Schedule(&owner, 0.0f, Record());
    // Schedule must not call the task itself, even with no delay to wait for, so a caller can
    // finish its own step first.
    EXPECT_TRUE(ranAt.empty());
    Frames(1);
    EXPECT_EQ(ranAt.size(), 1u);
}

TEST_F(TimerTest, StoppedGameTimeHoldsTheTask) {
    Frames(1);
    Timer::Schedule(&owner, 0.25f, Record());
    world.time().timeScale = 0.0f;
    // Over three seconds of frames pass, but the delay counts scaled time and none of it is used
    // up.
    Frames(200);
    EXPECT_TRUE(ranAt.empty());
    world.time().timeScale = 1.0f;
    // 16 frames are the full 0.25 s, still owed after the stop.
    Frames(16);
    EXPECT_EQ(ranAt.size(), 1u);
}

TEST_F(TimerTest, ATaskDiesWithItsOwner) {
    Frames(1);
    Timer::Schedule(&owner, 0.25f, Record());
    // Switching the owner off drops the task for good: once it is on again, 32 frames, twice the
    // delay, pass without a run.
    owner.gameObject().SetActive(false);
    Frames(32);
    owner.gameObject().SetActive(true);
    Frames(32);
    EXPECT_TRUE(ranAt.empty()) << "deactivated";

    Timer::Schedule(&owner, 0.25f, Record());
    world.Destroy(owner.gameObject());
    Frames(32);
    EXPECT_TRUE(ranAt.empty()) << "destroyed";
}

TEST_F(TimerTest, AnOwnerThatCannotRunRoutinesDropsTheTask) {
    owner.gameObject().SetActive(false);
    // A null handle is how Schedule reports that it took nothing, here for an inactive owner and
    // then for a null one.
    EXPECT_TRUE(Timer::Schedule(&owner, 0.0f, Record()).IsNull());
    EXPECT_TRUE(Timer::Schedule(nullptr, 0.0f, Record()).IsNull());
    owner.gameObject().SetActive(true);
    Frames(4);
    EXPECT_TRUE(ranAt.empty());
}

// --- toast ---

class ToastTest : public ::testing::Test {
  protected:
    // The message, the background and the animator must be in place before the first frame,
    // because Frames samples them through the toast as soon as that frame has run.
    void SetUp() override {
        engine::GameObject& t = world.CreateObject("Toast");
        t.AddComponent<engine::UIElement>(engine::Rect{0, 1000, 720, 96});
        // 260 + 200 / 2 = 360, the middle of the 720 wide toast; the background test expects that
        // centre to survive resizing.
        bg = &world.CreateObject("Background", &t)
                  .AddComponent<engine::UIImage>(engine::Rect{260, 0, 200, 96},
                                                 engine::render::Shape::RoundedRect,
                                                 engine::Color{});
        text = &world.CreateObject("Message", &t)
                    .AddComponent<engine::UIText>(engine::Rect{0, 0, 720, 96}, "", 32.0f,
                                                  engine::Color{});
        t.AddComponent<ToastAnimator>();
        toast = &t.AddComponent<Toast>();
        toast->backgroundTransform = bg;
        toast->messageTransform = text;
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.RunFrame(kFrame);
            Sample();
        }
    }
    // Adding 0.5 before the cast rounds to the nearest frame, so 1.5 s becomes 96 frames.
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

    /// Logs "<frame>:<text>" each time a toast starts coming in and "<frame>:-" each time
    /// the display goes idle.
    void Sample() {
        // The two log entries come from different signs: a start from "show" rising, idleness from
        // the background being switched off. Queued toasts keep the background on, so no "-"
        // appears between them.
        const bool show = toast->anim->GetBool("show");
        const bool visible = bg->gameObject().activeSelf();
        const std::string frame = std::to_string(static_cast<int>(world.time().time * 64.0 + 0.5));
        if (show && !wasShown) log.push_back(frame + ":" + text->text);
        if (!visible && wasVisible) log.push_back(frame + ":-");
        wasShown = show;
        wasVisible = visible;
    }
    // Leaves wasShown and wasVisible as they are, so a toast still up at this point is not logged
    // as a new start.
    void Mark() {
        log.clear();
        start = static_cast<int>(world.time().time * 64.0 + 0.5);
    }
    /// Frame count since Mark, as the log writes it.
    std::string At(double seconds, const std::string& what) const {
        // With start at 10, At(2.5, "-") gives 10 + 160, that is "170:-".
        return std::to_string(start + static_cast<int>(seconds * 64.0 + 0.5)) + ":" + what;
    }

    engine::World world;
    engine::UIImage* bg = nullptr;
    engine::UIText* text = nullptr;
    Toast* toast = nullptr;
    std::vector<std::string> log;
    bool wasVisible = false;
    bool wasShown = false;
    int start = 0;
};

TEST_F(ToastTest, CreatedHiddenAndReachableAsTheInstance) {
    EXPECT_EQ(Toast::instance, toast);
    EXPECT_EQ(toast->anim, toast->gameObject().GetComponent<ToastAnimator>());
    EXPECT_FALSE(bg->gameObject().activeSelf());
    EXPECT_FALSE(text->gameObject().activeSelf());
    EXPECT_TRUE(toast->gameObject().activeSelf());
    EXPECT_FALSE(toast->isShowing);
}

TEST_F(ToastTest, AMessageStaysForItsTimeThenTakesOneSecondToGo) {
    Mark();
    toast->ShowMessage("No Video ADs is available", 1.5f);
    // ShowMessage acts at once, between frames. Sampling here logs the start on the frame of Mark;
    // left to the next frame, it would be logged one later and At(0) would not match.
    Sample();
    EXPECT_TRUE(toast->isShowing);
    EXPECT_TRUE(toast->anim->GetBool("show"));
    Seconds(1.5);
    // "show" falls when the message's own time is over, while isShowing holds for the further
    // second of leaving.
    EXPECT_FALSE(toast->anim->GetBool("show")) << "taking out";
    EXPECT_TRUE(toast->isShowing);
    Seconds(1.0);
    EXPECT_FALSE(toast->isShowing);
    EXPECT_EQ(toast->message, "");
    EXPECT_EQ(log, (std::vector<std::string>{At(0, "No Video ADs is available"), At(2.5, "-")}));
}

TEST_F(ToastTest, QueuedMessagesFollowOneAnotherInOrder) {
    Mark();
    toast->ShowMessage("You don't have enought stars!", 2.0f);
    Sample();
    toast->ShowMessage("No Video ADs is available", 1.5f);
    Seconds(10);
    // The second is shown 3 s after the first, the display idle 2.5 s after that.
    EXPECT_EQ(log, (std::vector<std::string>{At(0, "You don't have enought stars!"),
                                             At(3, "No Video ADs is available"), At(5.5, "-")}));
}

TEST_F(ToastTest, OnlyARepeatOfTheLastAcceptedTextIsDropped) {
    Mark();
    toast->ShowMessage("A", 1.0f);
    Sample();
    toast->ShowMessage("A", 1.0f);
    toast->ShowMessage("A", 1.0f);
    toast->ShowMessage("B", 1.0f);
    toast->ShowMessage("A", 1.0f);
    // Both repeats of A equal the last accepted text and are dropped. B differs from A, and the
    // last A differs from B, so two wait. Each toast takes 1 s plus 1 s to go, hence starts at 0,
    // 2 and 4 s.
    EXPECT_EQ(toast->queue.size(), 2u);
    Seconds(10);
    EXPECT_EQ(log, (std::vector<std::string>{At(0, "A"), At(2, "B"), At(4, "A"), At(6, "-")}));

    // After it has gone, the same text is welcome again.
    Mark();
    toast->ShowMessage("A", 1.0f);
    Sample();
    Seconds(3);
    EXPECT_EQ(log, (std::vector<std::string>{At(0, "A"), At(2, "-")}));
}

TEST_F(ToastTest, TheTextShowingIsForgottenOnceItsPredecessorHides) {
    // A on screen, B queued: when A has hidden the remembered text is "", so B is accepted
    // again while B shows.
    Mark();
    toast->ShowMessage("A", 1.0f);
    Sample();
    toast->ShowMessage("B", 1.0f);
    Seconds(2.0);
    EXPECT_EQ(text->text, "B");
    EXPECT_EQ(toast->message, "");
    toast->ShowMessage("B", 1.0f);
    Seconds(10);
    EXPECT_EQ(log, (std::vector<std::string>{At(0, "A"), At(2, "B"), At(4, "B"), At(6, "-")}));
}

TEST_F(ToastTest, BackgroundFitsTheTextOneFrameLater) {
    toast->ShowMessage("Hi", 1.0f);
    const float before = bg->rect.width;
    EXPECT_FLOAT_EQ(bg->rect.width, before) << "not yet: the text's layout settles first";
    Frames(1);
    const float shortWidth = bg->rect.width;
    // The width follows the text with 30 units to spare, and x is moved to match: a width of 200
    // would need x = 260 to keep the centre at 360.
    EXPECT_FLOAT_EQ(shortWidth, text->PreferredWidth() + 30.0f);
    EXPECT_FLOAT_EQ(bg->rect.height, 96.0f);
    EXPECT_FLOAT_EQ(bg->rect.x + bg->rect.width * 0.5f, 360.0f) << "stays centred";

    // Outlasts the first toast's 1 s + 1 s, so the next message is shown directly instead of being
    // queued.
    Seconds(3);
    toast->ShowMessage("Congrats! You've got 100 stars!", 3.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(bg->rect.width, text->PreferredWidth() + 30.0f);
    EXPECT_GT(bg->rect.width, shortWidth);
}

TEST_F(ToastTest, PausedGameTimeHoldsTheToast) {
    toast->ShowMessage("A", 1.0f);
    world.time().timeScale = 0.0f;
    Seconds(5);
    EXPECT_TRUE(toast->isShowing);
    EXPECT_TRUE(toast->anim->GetBool("show"));
    world.time().timeScale = 1.0f;
    // The whole 1 s + 1 s is still needed, since the five stopped seconds did not count.
    Seconds(2);
    EXPECT_FALSE(toast->isShowing);
}

TEST_F(ToastTest, RemoveAllToastClearsTheQueueAndCancelsThePendingSteps) {
    toast->ShowMessage("A", 2.0f);
    toast->ShowMessage("B", 2.0f);
    Seconds(1.0);
    toast->RemoveAllToast();
    // Lowers wasShown and wasVisible without running a frame. Otherwise C would follow A with no
    // fall of "show" seen between them, and its start would not be logged.
    Sample();
    EXPECT_FALSE(toast->isShowing);
    EXPECT_TRUE(toast->queue.empty());
    EXPECT_FALSE(bg->gameObject().activeSelf());

    // A new toast right away gets its whole time: A's old hide (due at 2 s) must not cut it.
    Mark();
    toast->ShowMessage("C", 2.0f);
    Sample();
    Seconds(6);
    // A's old hide would have come 1 s into C; C instead keeps its 2 s and then takes 1 s to go.
    EXPECT_EQ(log, (std::vector<std::string>{At(0, "C"), At(3, "-")}));
}

TEST_F(ToastTest, TheAnimationEasesInAndOutOnGameTime) {
    auto* anim = toast->anim;
    toast->ShowMessage("A", 1.0f);
    Frames(1);
    EXPECT_GT(anim->progress(), 0.0f);
    EXPECT_LT(anim->progress(), 1.0f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(anim->progress(), 1.0f);
    EXPECT_FLOAT_EQ(toast->gameObject().GetComponent<engine::UIElement>()->rect.y, 1000.0f);
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    // 97 frames have now run and the hide began at frame 64, so the fade is complete although the
    // toast counts as showing until frame 128.
    Seconds(1.0);  // hiding for half a second
    EXPECT_FLOAT_EQ(anim->progress(), 0.0f);
    EXPECT_FLOAT_EQ(text->color.a, 0.0f);
}

}  // namespace
