/*
 * Tests the schedulers. ManualScheduler runs calls only when advanced, in due-time order, with the
 * ManualClock moved to each call's own time. It also covers cancelling, calls scheduled from
 * inside a call, and repeating calls. ManualClock only moves forward, and both its steady and wall
 * time move together. The shared scheduler delivers through the Qt event loop, and each call still
 * waiting is a QTimer that is a direct child of the application.
 */
#include "platform/tasks/Scheduler.h"

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/tasks/Clock.h"
#include "support/Patience.h"

namespace pelmora::platform {
namespace {

using namespace std::chrono_literals;

// Gives each test a fresh clock and scheduler; clock is declared first because the scheduler is
// built from it.
class ManualSchedulerTest : public ::testing::Test {
protected:
    ManualClock clock;
    ManualScheduler scheduler{clock};
    std::vector<std::string> calls;
};

TEST_F(ManualSchedulerTest, CallComesWhenItsDelayHasPassedAndNotBefore) {
    scheduler.after(140ms, [&] { calls.push_back("settle"); });
    // One millisecond short of the 140 ms delay, so nothing runs yet.
    scheduler.advance(139ms);
    EXPECT_TRUE(calls.empty());
    scheduler.advance(1ms);
    EXPECT_EQ(calls, std::vector<std::string>{"settle"});
    // A one-shot call does not come again however far the clock goes, and nothing stays pending.
    scheduler.advance(10s);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(ManualSchedulerTest, CallsRunInTimeOrderWithTheClockAtTheirOwnTime) {
    const auto start = clock.steadyNow();
    std::vector<Clock::SteadyTime::duration> seen;
    scheduler.after(300ms, [&] { calls.push_back("late"); seen.push_back(clock.steadyNow() - start); });
    scheduler.after(100ms, [&] { calls.push_back("early"); seen.push_back(clock.steadyNow() - start); });
    // Two calls due at the same time run in the order they were scheduled.
    scheduler.after(100ms, [&] { calls.push_back("early too"); });
    scheduler.advance(1s);
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "early too", "late"}));
    // Each call sees the clock at its own due time, not at the end of the step, so advance moves
    // the clock call by call.
    EXPECT_EQ(seen, (std::vector<Clock::SteadyTime::duration>{100ms, 300ms}));
    // After the step the clock stands at the full 1 s advance, past the last call.
    EXPECT_EQ(clock.steadyNow() - start, 1s);
}

TEST_F(ManualSchedulerTest, CancelledCallNeverComesAndCancellingAgainDoesNothing) {
    auto call = scheduler.after(100ms, [&] { calls.push_back("cancelled"); });
    EXPECT_TRUE(call.isPending());
    call.cancel();
    call.cancel();
    EXPECT_FALSE(call.isPending());
    scheduler.advance(1s);
    EXPECT_TRUE(calls.empty());
}

// The first call runs at 100 ms and schedules the second for 200 ms, which still falls inside the
// 250 ms step.
TEST_F(ManualSchedulerTest, CallScheduledByACallWithinTheStepAlsoComes) {
    scheduler.after(100ms, [&] {
        calls.push_back("first");
        scheduler.after(100ms, [&] { calls.push_back("second"); });
    });
    scheduler.advance(250ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ManualSchedulerTest, RepeatingCallComesEveryIntervalUntilCancelled) {
    int ticks = 0;
    auto call = scheduler.every(5s, [&] { ++ticks; });
    scheduler.advance(16s);
    // The ticks at 5, 10 and 15 s fall within 16 s: three ticks.
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(call.isPending());
    call.cancel();
    scheduler.advance(1min);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ManualSchedulerTest, HandleOfARunCallIsNoLongerPending) {
    auto call = scheduler.after(0ms, [] {});
    // A zero delay is due at once but still runs only on an advance, even one of zero.
    scheduler.advance(0ms);
    EXPECT_FALSE(call.isPending());
}

TEST(ManualClock, MovesSteadyAndWallTimeTogetherAndNeverBack) {
    ManualClock clock;
    const auto steady = clock.steadyNow();
    const auto wall = clock.wallNow();
    clock.advance(1500ms);
    // The backward step is ignored, so both clocks show only the 1500 ms.
    clock.advance(-1h);
    EXPECT_EQ(clock.steadyNow() - steady, 1500ms);
    EXPECT_EQ(clock.wallNow() - wall, 1500ms);
}

TEST(SystemClock, SteadyTimeDoesNotRunBack) {
    const auto first = Clock::system().steadyNow();
    EXPECT_LE(first, Clock::system().steadyNow());
}

// The real scheduler on the event loop, with calls due at once so nothing waits on time.
TEST(TimerScheduler, CallDueAtOnceComesFromTheEventLoopAndACancelledOneNever) {
    int made = 0;
    int cancelledMade = 0;
    auto call = Scheduler::shared().after(0ms, [&] { ++made; });
    auto cancelled = Scheduler::shared().after(0ms, [&] { ++cancelledMade; });
    cancelled.cancel();
    // Even with a zero delay, after() does not run the call itself; it comes only once the event
    // loop runs.
    EXPECT_EQ(made, 0);   // never from inside after()
    ASSERT_TRUE(QTest::qWaitFor([&] { return made != 0; }, pelmora::testing::patientWaitMs));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(call.isPending());
    // An extra pass of events gives the cancelled call its chance, and it still does not run.
    QCoreApplication::processEvents();
    EXPECT_EQ(cancelledMade, 0);
}

TEST(TimerScheduler, ACallStillWaitingIsTheApplicationsSoItsEndReleasesTheJob) {
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> job = held;
    // Counts the application's direct QTimer children first, so the timer for the new call can be
    // told apart.
    const auto before = QCoreApplication::instance()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size();
    // The handle is dropped without a cancel, as a fire-and-forget caller does.
    Scheduler::shared().after(1h, [held = std::move(held)] {});
    const auto timers = QCoreApplication::instance()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(timers.size(), before + 1);
    // Deleting the timer frees the callable with it, which drops the last owner of held.
    delete timers.last();   // what the application's end does to its children
    EXPECT_TRUE(job.expired());
}

}  // namespace
}  // namespace pelmora::platform
