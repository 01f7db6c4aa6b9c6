// The continue countdown: the number on game time, the bar on an injected wall clock.
#include "screens/continue.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/world.h"
#include "screens/ui_manager.h"

namespace {

// 1/64 s frames add up exactly, so whole seconds of game time land on frame boundaries.
constexpr float kFrame = 1.0f / 64.0f;

// A countdown with its bar and number in an otherwise empty world. The world owns the objects; the
// pointers only refer to them.
class ContinueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clock = 1000.0;
        // wallClock is static, so the replacement captures nothing and reads a static variable the
        // tests can move at will.
        Continue::wallClock = [] { return clock; };
        offer = &world.CreateObject("Continue");
        offer->SetActive(false);  // shown only when the test says so
        bar = &world.CreateObject("Bar", offer)
                   .AddComponent<engine::UIImage>(engine::Rect{}, engine::render::Shape::Rect,
                                                  engine::Color{});
        number = &world.CreateObject("Timer", offer)
                      .AddComponent<engine::UIText>(engine::Rect{}, "", 30.0f, engine::Color{});
        // The bar and number are connected while the offer is hidden, because showing it writes to
        // both at once, before any frame runs.
        countdown = &offer->AddComponent<Continue>();
        countdown->progressBar = bar;
        countdown->timer = number;
        countdown->TimeUp.Add([this] { ++timeUps; });
    }
    // Null goes back to the device clock; otherwise the replacement would stay in place for later
    // tests.
    void TearDown() override { Continue::wallClock = nullptr; }

    /// Game time and wall clock advance together, as at time scale 1.
    void Seconds(double s) {
        // Rounds to the nearest whole frame: 2.5 s is 160 frames, and one second less a frame is
        // 63.
        const int frames = static_cast<int>(s / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The clock moves first, so the frame sees the time at its own end.
            clock += kFrame;
            world.RunFrame(kFrame);
        }
    }

    static inline double clock = 0.0;
    engine::World world;
    engine::GameObject* offer = nullptr;
    engine::UIImage* bar = nullptr;
    engine::UIText* number = nullptr;
    Continue* countdown = nullptr;
    int timeUps = 0;
};

TEST_F(ContinueTest, CountsDownFromTenOncePerSecondAndRaisesTimeUpAtZeroAndMinusOne) {
    offer->SetActive(true);
    EXPECT_EQ(number->text, "10");
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    EXPECT_TRUE(countdown->timeRunning);
    EXPECT_DOUBLE_EQ(countdown->startTime, 1000.0);

    for (int second = 1; second <= 10; ++second) {
        // 63 frames leave the old number standing and the 64th changes it: in the first round 10
        // stays, then becomes 9.
        Seconds(1.0 - kFrame);
        EXPECT_EQ(number->text, std::to_string(11 - second)) << "just before second " << second;
        Seconds(kFrame);
        EXPECT_EQ(number->text, std::to_string(10 - second)) << "at second " << second;
        EXPECT_EQ(timeUps, second == 10 ? 1 : 0);
    }
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);

    // The routine takes one more step after zero, so a TimeUp handler is called twice in a
    // countdown left to run out.
    Seconds(1.0);
    EXPECT_EQ(number->text, "-1");
    EXPECT_EQ(timeUps, 2);
    EXPECT_EQ(countdown->timeValue, -1);

    Seconds(5.0);  // finished: nothing changes any more
    EXPECT_EQ(number->text, "-1");
    EXPECT_EQ(timeUps, 2);
}

TEST_F(ContinueTest, BarEmptiesOnTheWallClockEvenWhileGameTimeIsStopped) {
    offer->SetActive(true);
    world.time().timeScale = 0.0f;
    Seconds(2.5);
    EXPECT_EQ(number->text, "10");
    // 2.5 of the 10 seconds have passed on the clock: 1 - 2.5 / 10 = 0.75.
    EXPECT_NEAR(bar->fillAmount, 0.75f, 1e-4f);
    Seconds(10.0);
    EXPECT_EQ(number->text, "10");
    EXPECT_EQ(timeUps, 0);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
}

TEST_F(ContinueTest, ClockSetBackShowsAFullBarAndSetForwardAnEmptyOne) {
    offer->SetActive(true);
    Seconds(2.0);
    // Elapsed time becomes 2 - 3600, far below zero, and the fill is held at 1. The later jump
    // makes it 22 seconds, past the full 10, and the fill is held at 0.
    clock -= 3600.0;
    world.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    clock += 3600.0 + 20.0;
    world.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
    EXPECT_EQ(number->text, "8") << "the number does not read the clock";
}

TEST_F(ContinueTest, HiddenAndShownAgainStartsOver) {
    offer->SetActive(true);
    Seconds(4.0);
    EXPECT_EQ(number->text, "6");
    offer->SetActive(false);
    EXPECT_FALSE(countdown->timeRunning);
    Seconds(3.0);
    EXPECT_EQ(number->text, "6") << "frozen while hidden";

    offer->SetActive(true);
    EXPECT_EQ(number->text, "10");
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    Seconds(1.0);
    EXPECT_EQ(number->text, "9");
    Seconds(9.0);
    // The second showing has run exactly 10 seconds and accounts for the single event; a surviving
    // first routine would have added its own.
    EXPECT_EQ(timeUps, 1) << "the routine of the first showing is gone";
}

TEST_F(ContinueTest, ShowingTheShownOfferThroughTheManagerDoesNotRestart) {
    auto& m = world.CreateObject("UIManager").AddComponent<UIManager>();
    m.continueMenu = offer;
    m.DisplayContinue(true);
    Seconds(3.0);
    m.DisplayContinue(true);
    // 10 - 3 = 7; a restart on the second call would have put the number back to 10.
    EXPECT_EQ(number->text, "7");
}

TEST_F(ContinueTest, OnContinueHoldsTheNumberButTheBarRunsOn) {
    offer->SetActive(true);
    Seconds(4.0);
    countdown->OnContinue();
    Seconds(8.0);
    EXPECT_EQ(number->text, "6");
    EXPECT_EQ(timeUps, 0);
    EXPECT_TRUE(countdown->timeRunning);
    // 4 + 8 = 12 seconds have passed on the clock, more than the bar's 10, although the number
    // stopped at 6.
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
}

TEST(ContinueClock, DeviceClockIsLocalTimeInSecondsSince1970) {
    Continue::wallClock = nullptr;
    const double a = Continue::GetCurrentTime();
    const double b = Continue::GetCurrentTime();
    EXPECT_GT(a, 1.5e9);  // after 2017
    // Two readings in quick succession may be equal, so only a step backwards fails.
    EXPECT_GE(b, a);
    // Local time counted as UTC differs from the epoch by the zone offset only (<= 14 h).
    const double utc = static_cast<double>(std::time(nullptr));
    // The 2 extra seconds cover std::time dropping fractions and the moment between the two
    // readings.
    EXPECT_LE(std::abs(a - utc), 14.0 * 3600.0 + 2.0);
}

}  // namespace
