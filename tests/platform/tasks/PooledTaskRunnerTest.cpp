/*
 * Tests the prioritised pool. User-initiated jobs start before waiting utility ones, and utility
 * jobs hold at most half the threads, with a floor of one. A throwing utility job frees its slot,
 * and finishForExit drops waiting utility jobs while waiting for the running one. Gates hold jobs
 * at known points so the start order is fixed, and StartOrder records starts under a mutex because
 * pool threads add to it while the test reads it.
 */
#include "platform/tasks/PooledTaskRunner.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ThreadGates.h"

namespace pelmora::platform {
namespace {

using pelmora::testing::Gate;

// The order in which jobs started, shared between threads.
class StartOrder {
public:
    void add(std::string name) {
        std::lock_guard lock(mutex_);
        names_.push_back(std::move(name));
    }
    std::vector<std::string> names() {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

TEST(PooledTaskRunner, UtilityJobsYieldToUserInitiatedOnesWaitingWithThem) {
    // With one thread held busy, all four jobs queue behind it and are taken by priority once it
    // is released.
    PooledTaskRunner runner(1);
    Gate busy, release;
    StartOrder order;
    runner.detached(TaskPriority::userInitiated, [&] {
        busy.open();
        release.wait();
    });
    ASSERT_TRUE(busy.wait());  // the only thread is taken; everything below waits
    runner.detached(TaskPriority::utility, [&] { order.add("utility 1"); });
    runner.detached(TaskPriority::utility, [&] { order.add("utility 2"); });
    runner.detached(TaskPriority::userInitiated, [&] { order.add("user 1"); });
    runner.detached(TaskPriority::userInitiated, [&] { order.add("user 2"); });
    release.open();
    runner.waitForDone();
    // The user-initiated jobs ran first though queued last, and each priority kept its own queue
    // order.
    EXPECT_EQ(order.names(), (std::vector<std::string>{"user 1", "user 2", "utility 1", "utility 2"}));
}

TEST(PooledTaskRunner, UtilityJobsTakeAtMostHalfTheThreads) {
    struct Case {
        int threads;
        int utilityLimit;
    };
    // The limit is threads / 2 with a floor of one: 3 threads give 1 and 8 give 4, while 0 threads
    // becomes one thread with a limit of 1.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{8, 4}, Case{0, 1}}) {
        const PooledTaskRunner runner(c.threads);
        EXPECT_EQ(runner.threadCount(), std::max(1, c.threads)) << c.threads;
        EXPECT_EQ(runner.utilityLimit(), c.utilityLimit) << c.threads;
    }

    // Two threads: one utility job at a time, and a user-initiated job runs beside it.
    PooledTaskRunner runner(2);
    Gate firstRunning, releaseFirst, userRan;
    StartOrder order;
    runner.detached(TaskPriority::utility, [&] {
        order.add("utility 1");
        firstRunning.open();
        releaseFirst.wait();
    });
    ASSERT_TRUE(firstRunning.wait());
    runner.detached(TaskPriority::utility, [&] { order.add("utility 2"); });
    runner.detached(TaskPriority::userInitiated, [&] {
        order.add("user");
        userRan.open();
    });
    // The user job runs on the second thread while utility 1 holds the only utility slot, so
    // utility 2 keeps waiting.
    EXPECT_TRUE(userRan.wait());
    EXPECT_EQ(order.names(), (std::vector<std::string>{"utility 1", "user"}));
    releaseFirst.open();
    runner.waitForDone();
    // Utility 2 started only after the first utility job was released.
    EXPECT_EQ(order.names(), (std::vector<std::string>{"utility 1", "user", "utility 2"}));
}

TEST(PooledTaskRunner, AThrowingUtilityJobGivesItsPlaceToTheNext) {
    PooledTaskRunner runner(2);
    Gate ran;
    // With two threads the utility limit is one, so the second job could never start if the
    // throwing one kept its slot.
    runner.detached(TaskPriority::utility, [] { throw std::bad_alloc(); });
    runner.detached(TaskPriority::utility, [&] { ran.open(); });
    EXPECT_TRUE(ran.wait());
    runner.waitForDone();
}

TEST(PooledTaskRunner, FinishingForExitDropsWaitingUtilityJobsAndWaitsForTheRunningOne) {
    PooledTaskRunner runner(2);   // one utility job at a time
    std::atomic<int> ran = 0;
    Gate running, dropped;
    runner.detached(TaskPriority::utility, [&] {
        running.open();
        // Held until the waiting jobs are dropped.
        dropped.wait();
        ++ran;
    });
    ASSERT_TRUE(running.wait());
    // The waiting jobs share a token that goes, and opens the gate, only with the last of them.
    std::shared_ptr<void> token(nullptr, [&dropped](void*) { dropped.open(); });
    runner.detached(TaskPriority::utility, [&ran, token] { ++ran; });
    runner.detached(TaskPriority::utility, [&ran, token = std::move(token)] { ++ran; });
    runner.finishForExit();
    // Only the running job counted; the two waiting ones were dropped without running.
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace pelmora::platform
