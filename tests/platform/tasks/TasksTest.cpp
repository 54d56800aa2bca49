/*
 * Tests runInBackground over the task runners: a job is computed on a runner, then its result is
 * delivered on the main thread to a callback tied to a context QObject, and is dropped if that
 * object is gone. ManualTaskRunner splits the two steps, with runDetached computing a job and
 * runMain delivering a result, so each stage can be checked alone. A callback may take a
 * TaskResult, which holds either the value or what the job threw, or only the value, in which case
 * a failed job delivers nothing. Detached jobs that throw end there without stopping later ones,
 * and Cancellation copies share one state.
 */
#include "platform/tasks/Tasks.h"

#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "support/Patience.h"

namespace pelmora::platform {
namespace {

// What a job may throw: memory running out, or something no caller expects.
struct Throwing {
    // Matches the string caught returns for this kind, so tests compare results by name.
    const char* name;
    void (*raise)();
};
// The three cases are a standard out-of-memory exception, a non-exception type, and an ordinary
// std::exception.
const Throwing throwings[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }},
    {"an int", [] { throw 42; }},
    {"a runtime_error", [] { throw std::runtime_error("disk gone"); }},
};

// Which of the throwings a failed result carries, found by rethrowing it.
std::string caught(const TaskResult<int>& result) {
    // On a succeeded result rethrow returns normally and the function falls through to nothing.
    try {
        result.rethrow();
    } catch (const std::bad_alloc&) {
        return "bad_alloc";
    } catch (int) {
        return "an int";
    } catch (const std::runtime_error&) {
        return "a runtime_error";
    }
    return "nothing";
}

TEST(Tasks, SharedRunnerComputesOffTheMainThreadAndDeliversOnIt) {
    QObject owner;
    QThread* workThread = nullptr;
    QThread* deliverThread = nullptr;
    int delivered = 0;
    // The owner is the context object: the delivery goes to its thread and is dropped if it is
    // destroyed.
    runInBackground(TaskRunner::shared(), TaskPriority::utility, &owner,
                    [&] {
                        workThread = QThread::currentThread();
                        return 42;
                    },
                    [&](int value) {
                        deliverThread = QThread::currentThread();
                        delivered = value;
                    });
    // qWaitFor keeps the event loop running, which the main-thread delivery needs in order to
    // arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered != 0; }, pelmora::testing::patientWaitMs));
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
        // runDetached computes the job and queues its delivery for the main thread, which then
        // counts one waiting.
        runner.runDetached();  // the result waits for the main thread while the owner goes
        EXPECT_EQ(runner.waitingMain(), 1u);
    }
    // The owner is gone by now, so runAll skips the delivery.
    runner.runAll();
    EXPECT_FALSE(delivered);

    // The shared runner drops it too.
    auto* owner = new QObject;
    std::atomic<bool> computed = false;
    // The delivery carries a token that goes only with the last copy of it, once its turn
    // on the main thread has come and gone.
    std::atomic<bool> deliveryGone = false;
    // The deleter runs only when the last copy of the delivery callback is destroyed, so the flag
    // marks when the delivery is finished with.
    std::shared_ptr<void> token(nullptr, [&deliveryGone](void*) { deliveryGone = true; });
    runInBackground(TaskRunner::shared(), TaskPriority::userInitiated, owner,
                    [&] { computed = true; return 1; },
                    [&delivered, token = std::move(token)](int) { delivered = true; });
    // The owner is deleted right after the job is queued, before its result can come back on the
    // main thread.
    delete owner;
    ASSERT_TRUE(QTest::qWaitFor([&] { return computed.load(); }, pelmora::testing::patientWaitMs));
    // Waiting for the callback's end rather than a fixed time makes the check of delivered
    // conclusive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveryGone.load(); }, pelmora::testing::patientWaitMs));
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
    // The manual runner keeps jobs in the order queued, with their priorities, and runs them in
    // that order.
    EXPECT_EQ(runner.waitingPriorities(),
              (std::deque{TaskPriority::utility, TaskPriority::userInitiated}));
    EXPECT_TRUE(order.empty());
    // Computes one job and returns true; its delivery still waits for runMain.
    EXPECT_TRUE(runner.runDetached());
    EXPECT_TRUE(order.empty());  // computed, not yet delivered
    runner.runAll();
    EXPECT_EQ(order, (std::vector{1, 2}));
    // Both queues are empty now, so each step reports that nothing ran.
    EXPECT_FALSE(runner.runDetached());
    EXPECT_FALSE(runner.runMain());
}

TEST(Tasks, AJobThatThrowsHandsTheCallerAFailedResultOnTheMainThread) {
    QObject owner;
    for (const Throwing& t : throwings) {
        // The manual runner, step by step.
        ManualTaskRunner runner;
        std::optional<TaskResult<int>> manual;
        runInBackground(runner, TaskPriority::utility, &owner, [&]() -> int { t.raise(); return 1; },
                        [&](TaskResult<int> result) { manual = std::move(result); });
        EXPECT_TRUE(runner.runDetached()) << t.name;
        // The failure is captured on the computing side but handed to the callback only by
        // runMain.
        EXPECT_FALSE(manual) << t.name;  // handed over on the main thread, not before
        runner.runMain();
        ASSERT_TRUE(manual) << t.name;
        EXPECT_FALSE(manual->succeeded()) << t.name;
        // A failed result has no value but a non-null error, which caught rethrows to tell its
        // kind.
        EXPECT_TRUE(manual->error()) << t.name;
        EXPECT_EQ(caught(*manual), t.name);

        // The shared runner survives it and delivers on the main thread.
        std::optional<TaskResult<int>> shared;
        QThread* deliverThread = nullptr;
        runInBackground(TaskRunner::shared(), TaskPriority::userInitiated, &owner,
                        [&]() -> int { t.raise(); return 1; },
                        [&](TaskResult<int> result) {
                            deliverThread = QThread::currentThread();
                            shared = std::move(result);
                        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return shared.has_value(); }, pelmora::testing::patientWaitMs)) << t.name;
        EXPECT_EQ(caught(*shared), t.name);
        EXPECT_EQ(deliverThread, QCoreApplication::instance()->thread()) << t.name;
    }
}

TEST(Tasks, ASucceededResultCarriesTheValueAndNoError) {
    ManualTaskRunner runner;
    QObject owner;
    std::optional<TaskResult<std::unique_ptr<int>>> delivered;
    // A unique_ptr cannot be copied, so this also shows a TaskResult carries a move-only value
    // through to the callback.
    runInBackground(runner, TaskPriority::utility, &owner, [] { return std::make_unique<int>(7); },
                    [&](TaskResult<std::unique_ptr<int>> result) { delivered = std::move(result); });
    runner.runAll();
    ASSERT_TRUE(delivered);
    ASSERT_TRUE(delivered->succeeded());
    EXPECT_FALSE(delivered->error());
    EXPECT_NO_THROW(delivered->rethrow());
    EXPECT_EQ(*delivered->value(), 7);
}

TEST(Tasks, ACallerThatTakesOnlyValuesIsNotCalledWhenTheJobThrows) {
    ManualTaskRunner runner;
    QObject owner;
    std::vector<int> delivered;
    runInBackground(runner, TaskPriority::utility, &owner, []() -> int { throw std::bad_alloc(); },
                    [&](int value) { delivered.push_back(value); });
    runInBackground(runner, TaskPriority::utility, &owner, [] { return 2; },
                    [&](int value) { delivered.push_back(value); });
    runner.runAll();
    EXPECT_EQ(delivered, std::vector{2});
}

TEST(Tasks, ADetachedJobThatThrowsEndsThereAndLaterJobsStillRun) {
    ManualTaskRunner manual;
    bool ran = false;
    // The manual runner swallows the detached job's exception, and runAll goes on to the next job.
    manual.detached(TaskPriority::utility, [] { throw std::runtime_error("lost"); });
    manual.detached(TaskPriority::utility, [&] { ran = true; });
    EXPECT_NO_THROW(manual.runAll());
    EXPECT_TRUE(ran);

    std::atomic<bool> sharedRan = false;
    // The shared runner's threads survive a thrown int and still run the next job.
    TaskRunner::shared().detached(TaskPriority::utility, [] { throw 42; });
    TaskRunner::shared().detached(TaskPriority::utility, [&] { sharedRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return sharedRan.load(); }, pelmora::testing::patientWaitMs));
}

// A receiver that the delivery reads, so a delivery to a destroyed one touches freed memory;
// it notes its own end so a late delivery is caught in plain builds too.
class Receiver : public QObject {
public:
    Receiver(std::vector<char>& destroyed, int index) : destroyed_(destroyed), index_(index) {}
    // Marks its slot before the memory is freed, so a delivery that arrives later sees the flag
    // even without a memory checker.
    ~Receiver() override { destroyed_[std::size_t(index_)] = true; }
    void take(int value) { taken_ += value; }

private:
    std::vector<char>& destroyed_;
    int index_;
    int taken_ = 0;
};

// Forty rounds of one hundred receivers give 4000 jobs racing their receivers' deletion.
TEST(Tasks, ReceiversDestroyedWhileTheirJobsFinishAreNeverDeliveredTo) {
    constexpr int rounds = 40;
    constexpr int perRound = 100;
    std::vector<char> destroyed(rounds * perRound, false);
    std::atomic<int> computed = 0;
    std::atomic<int> lateDeliveries = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<Receiver*> receivers;
        for (int i = 0; i < perRound; ++i) {
            const int index = round * perRound + i;
            auto* receiver = new Receiver(destroyed, index);
            receivers.push_back(receiver);
            runInBackground(TaskRunner::shared(), TaskPriority::userInitiated, receiver,
                            [&computed] {
                                computed++;
                                return 1;
                            },
                            [&, receiver, index](int value) {
                                // The captured index is checked before take, so a delivery to a
                                // deleted receiver is counted.
                                if (destroyed[std::size_t(index)]) lateDeliveries++;
                                receiver->take(value);
                            });
        }
        // Every other receiver goes while the jobs finish.
        for (int i = 0; i < perRound; i += 2) {
            // Deletes every even-indexed receiver, processing events every tenth deletion so some
            // deliveries land between deletions.
            delete receivers[std::size_t(i)];
            receivers[std::size_t(i)] = nullptr;
            if (i % 10 == 0) QCoreApplication::processEvents();
        }
        // The round waits until all its jobs have been computed; deliveries may still be queued.
        ASSERT_TRUE(QTest::qWaitFor([&] { return computed.load() == (round + 1) * perRound; },
                                    pelmora::testing::patientWaitMs));
        // Lets the queued deliveries of this round arrive before the surviving receivers are
        // deleted; the null entries are no-ops.
        QCoreApplication::processEvents();
        for (Receiver* receiver : receivers) delete receiver;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(lateDeliveries.load(), 0);
}

TEST(Tasks, CancellationIsSharedByCopies) {
    Cancellation token;
    // A copy shares the original's state, so cancelling the original shows through the copy, while
    // a fresh token starts uncancelled.
    const Cancellation copy = token;
    EXPECT_FALSE(copy.isCancelled());
    token.cancel();
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_FALSE(Cancellation().isCancelled());
}

}  // namespace
}  // namespace pelmora::platform
