#include "platform/tasks/Tasks.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

TEST(Tasks, SharedRunnerComputesOffTheMainThreadAndDeliversOnIt) {
    QObject owner;
    QThread* workThread = nullptr;
    QThread* deliverThread = nullptr;
    int delivered = 0;
    runInBackground(TaskRunner::shared(), TaskPriority::utility, &owner,
                    [&] {
                        workThread = QThread::currentThread();
                        return 42;
                    },
                    [&](int value) {
                        deliverThread = QThread::currentThread();
                        delivered = value;
                    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered != 0; }, 5000));
    EXPECT_EQ(delivered, 42);
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(deliverThread, QCoreApplication::instance()->thread());
}

TEST(Tasks, NothingIsDeliveredToAContextThatIsGone) {
    ManualTaskRunner runner;
    bool delivered = false;
    {
        QObject owner;
        runInBackground(runner, TaskPriority::userInitiated, &owner, [] { return 1; },
                        [&](int) { delivered = true; });
        runner.runDetached();  // the result waits for the main thread while the owner goes
        EXPECT_EQ(runner.waitingMain(), 1u);
    }
    runner.runAll();
    EXPECT_FALSE(delivered);

    // The shared runner drops it too.
    auto* owner = new QObject;
    std::atomic<bool> computed = false;
    runInBackground(TaskRunner::shared(), TaskPriority::userInitiated, owner,
                    [&] { computed = true; return 1; }, [&](int) { delivered = true; });
    delete owner;
    ASSERT_TRUE(QTest::qWaitFor([&] { return computed.load(); }, 5000));
    QTest::qWait(20);
    EXPECT_FALSE(delivered);
}

TEST(Tasks, ManualRunnerRunsJobsInOrderOnlyWhenAsked) {
    ManualTaskRunner runner;
    QObject owner;
    std::vector<int> order;
    runInBackground(runner, TaskPriority::utility, &owner, [] { return 1; },
                    [&](int v) { order.push_back(v); });
    runInBackground(runner, TaskPriority::userInitiated, &owner, [] { return 2; },
                    [&](int v) { order.push_back(v); });
    EXPECT_EQ(runner.waitingPriorities(),
              (std::deque{TaskPriority::utility, TaskPriority::userInitiated}));
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(runner.runDetached());
    EXPECT_TRUE(order.empty());  // computed, not yet delivered
    runner.runAll();
    EXPECT_EQ(order, (std::vector{1, 2}));
    EXPECT_FALSE(runner.runDetached());
    EXPECT_FALSE(runner.runMain());
}

TEST(Tasks, CancellationIsSharedByCopies) {
    Cancellation token;
    const Cancellation copy = token;
    EXPECT_FALSE(copy.isCancelled());
    token.cancel();
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_FALSE(Cancellation().isCancelled());
}

}  // namespace
}  // namespace pelmora::platform
