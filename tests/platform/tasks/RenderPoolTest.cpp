#include "platform/tasks/RenderPool.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ThreadGates.h"

namespace pelmora::platform {
namespace {

TEST(RenderPool, CoversEveryIndexExactlyOnce) {
    RenderPool pool(3);
    for (int count : {0, 1, 2, 7, 64, 1001}) {
        std::vector<std::atomic<int>> hits(count);
        pool.parallelFor(count, 1, [&](int begin, int end) {
            EXPECT_LT(begin, end);
            for (int i = begin; i < end; ++i) hits[i]++;
        });
        for (int i = 0; i < count; ++i) EXPECT_EQ(hits[i].load(), 1) << count << " at " << i;
    }
}

TEST(RenderPool, ChunksAreAtLeastTheGrain) {
    RenderPool pool(4);
    std::atomic<int> shortChunks = 0;
    pool.parallelFor(100, 30, [&](int begin, int end) {
        if (end - begin < 30 && end != 100) shortChunks++;
    });
    EXPECT_EQ(shortChunks.load(), 0);
}

TEST(RenderPool, NestedAndConcurrentJobsFinish) {
    RenderPool pool(2);
    std::atomic<long> total = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            pool.parallelFor(16, 1, [&](int begin, int end) {
                for (int i = begin; i < end; ++i) {
                    pool.parallelFor(10, 1, [&](int b, int e) { total += e - b; });
                }
            });
        });
    }
    for (auto& c : callers) c.join();
    EXPECT_EQ(total.load(), 4 * 16 * 10);
}

TEST(RenderPool, RethrowsTheFirstErrorAfterEveryChunkRan) {
    RenderPool pool(3);
    std::atomic<int> ran = 0;
    EXPECT_THROW(pool.parallelFor(40, 1,
                                  [&](int begin, int end) {
                                      ran += end - begin;
                                      if (begin == 0) throw std::runtime_error("boom");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 40);
}

// An ordinary job holds every thread when an urgent one comes: the pool's threads leave it
// between chunks and take the urgent job's instead; its own caller goes on with it.
TEST(RenderPool, PoolThreadsLeaveAnOrdinaryJobForAnUrgentOne) {
    using pelmora::testing::Gate;
    using pelmora::testing::Tally;
    RenderPool pool(2);
    Tally ordinaryBegun;
    Gate ordinaryHeld;
    std::atomic<bool> urgentCame = false;
    std::atomic<int> ordinaryBegunByPoolSince = 0;
    Gate ordinaryEnded;
    Gate urgentQueued;
    Tally urgentBegunByPool;
    Gate urgentHeld;
    std::thread::id ordinaryCaller;
    std::thread::id urgentCaller;

    // Twelve chunks; the first of each of the three threads is held until the urgent job
    // is queued. The caller then waits in its chunk for both pool threads to be in urgent
    // ones, so chunks are left for them to take if they stayed.
    std::jthread ordinary([&] {
        ordinaryCaller = std::this_thread::get_id();
        pool.parallelFor(12, 1, [&](int, int) {
            const bool byCaller = std::this_thread::get_id() == ordinaryCaller;
            if (urgentCame && !byCaller) ++ordinaryBegunByPoolSince;
            ordinaryBegun.add();
            ordinaryHeld.wait();
            if (byCaller) urgentBegunByPool.reaches(2);
        });
        ordinaryEnded.open();
    });
    std::optional<std::jthread> urgent;
    // Whatever fails, the held chunks go on before the threads are joined.
    const struct Release {
        Gate& ordinary;
        Gate& urgent;
        ~Release() {
            ordinary.open();
            urgent.open();
        }
    } release{ordinaryHeld, urgentHeld};

    ASSERT_TRUE(ordinaryBegun.reaches(3)) << "the ordinary job never held every thread";
    urgent.emplace([&] {
        urgentCaller = std::this_thread::get_id();
        const RenderPool::Urgent scope;
        pool.parallelFor(12, 1, [&](int, int) {
            // Its caller's first chunk comes after the job is queued.
            if (std::this_thread::get_id() == urgentCaller) {
                urgentQueued.open();
            } else {
                urgentBegunByPool.add();
            }
            urgentHeld.wait();
        });
    });
    ASSERT_TRUE(urgentQueued.wait());
    urgentCame = true;
    ordinaryHeld.open();
    // Both pool threads are held in urgent chunks now, so none can begin another.
    ASSERT_TRUE(urgentBegunByPool.reaches(2)) << "the pool's threads stayed with the ordinary job";
    EXPECT_TRUE(ordinaryEnded.wait()) << "the ordinary job's caller did not go on with it";
    EXPECT_EQ(ordinaryBegunByPoolSince.load(), 0) << "a pool thread began an ordinary chunk with an urgent job queued";
}

// A render that can come second waits at its start until every urgent render has ended
// (two overlapping ones here), but no longer than its limit, and not at all without one.
TEST(RenderPool, ARenderWaitsForTheUrgentRendersRunningOrForItsLimit) {
    using namespace std::chrono_literals;
    // Far longer than any wait this test means, so a wait that ran to it is told apart
    // however loaded the machine is.
    constexpr auto never = 60000ms;
    const auto waited = [](std::chrono::milliseconds limit) {
        const auto start = std::chrono::steady_clock::now();
        RenderPool::waitForUrgentRenders(limit);
        return std::chrono::steady_clock::now() - start;
    };
    EXPECT_LT(waited(never), never / 2) << "nothing urgent runs, yet it waited for its limit";

    std::atomic<int> ended{0};
    std::atomic<int> begun{0};
    // An urgent render that lasts until `release` is set, or a minute at most.
    auto urgent = [&](std::shared_future<void> release) {
        return std::thread([&, release] {
            const RenderPool::UrgentRender turn;
            ++begun;
            release.wait_for(never);
            ++ended;
        });
    };
    std::promise<void> firstDone;
    std::promise<void> secondDone;
    std::thread first = urgent(firstDone.get_future().share());
    std::thread second = urgent(secondDone.get_future().share());
    while (begun < 2) std::this_thread::yield();
    std::thread ending([&] {
        firstDone.set_value();
        std::this_thread::sleep_for(50ms);
        secondDone.set_value();
    });
    RenderPool::waitForUrgentRenders(never);
    EXPECT_EQ(ended.load(), 2) << "it went before the urgent renders ended";
    ending.join();
    first.join();
    second.join();

    std::promise<void> slowDone;
    std::thread slow = urgent(slowDone.get_future().share());
    while (begun < 3) std::this_thread::yield();
    EXPECT_LT(waited(100ms), never / 2) << "the limit did not end the wait";
    EXPECT_EQ(ended.load(), 2) << "the urgent render ended before the wait did";
    slowDone.set_value();
    slow.join();
}

TEST(RenderPool, WorksWithoutThreads) {
    RenderPool pool(0);
    int sum = 0;
    pool.parallelFor(10, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) sum += i;
    });
    EXPECT_EQ(sum, 45);
}

// A background job may still be splitting rows over the shared pool while the process exits;
// the exit must not take the pool down under it.
TEST(RenderPoolDeathTest, TheSharedPoolOutlivesTheExitOfAProcessStillRenderingOnIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RenderPool::shared().parallelFor(64, 1, [](int, int) {});
            std::atomic<bool> started = false;
            std::thread([&started] {
                for (;;) {
                    RenderPool::shared().parallelFor(64, 1, [](int, int) {});
                    started = true;
                }
            }).detach();
            while (!started) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pelmora::platform
