#include "platform/tasks/PooledTaskRunner.h"

#include <algorithm>
#include <atomic>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace pelmora::platform {

namespace {

// QThreadPool runs a higher priority first and keeps submission order within one.
constexpr int userInitiatedRank = 1;
constexpr int utilityRank = 0;

// The pool and the event queue hand a job over under Qt's own locks, which ThreadSanitizer
// cannot see into. A release before every hand-over and an acquire where the job starts
// state the order those locks already give, so what was written before a job was handed
// over counts as seen by it even on a thread that an earlier job left running.
std::atomic<unsigned>& handOvers() {
    static std::atomic<unsigned> count{0};
    return count;
}

std::function<void()> handedOver(std::function<void()> job) {
    handOvers().fetch_add(1, std::memory_order_release);
    return [job = std::move(job)] {
        handOvers().load(std::memory_order_acquire);
        tasks_detail::runCatching(job);
    };
}

}  // namespace

PooledTaskRunner::PooledTaskRunner(int threadCount)
    : utilityLimit_(std::max(1, threadCount / 2)) {
    pool_.setMaxThreadCount(std::max(1, threadCount));
}

PooledTaskRunner::~PooledTaskRunner() { waitForDone(); }

void PooledTaskRunner::detached(TaskPriority priority, std::function<void()> job) {
    if (priority == TaskPriority::userInitiated) {
        pool_.start(handedOver(std::move(job)), userInitiatedRank);
        return;
    }
    std::lock_guard lock(mutex_);
    if (utilityRunning_ >= utilityLimit_) {
        utilityWaiting_.push_back(std::move(job));
        return;
    }
    ++utilityRunning_;
    startUtility(std::move(job));
}

void PooledTaskRunner::startUtility(std::function<void()> job) {
    pool_.start(
        [this, job = handedOver(std::move(job))] {
            job();
            utilityFinished();
        },
        utilityRank);
}

void PooledTaskRunner::utilityFinished() {
    std::lock_guard lock(mutex_);
    if (utilityWaiting_.empty()) {
        --utilityRunning_;
        return;
    }
    // The finished job's place goes to the oldest waiting one.
    std::function<void()> next = std::move(utilityWaiting_.front());
    utilityWaiting_.pop_front();
    startUtility(std::move(next));
}

void PooledTaskRunner::waitForDone() {
    // A finishing utility job may start a waiting one, so wait until none is left.
    for (;;) {
        pool_.waitForDone();
        std::lock_guard lock(mutex_);
        if (utilityRunning_ == 0 && utilityWaiting_.empty()) return;
    }
}

void PooledTaskRunner::finishForExit() {
    {
        std::lock_guard lock(mutex_);
        utilityWaiting_.clear();
    }
    waitForDone();
}

void PooledTaskRunner::onMain(QObject* context, std::function<void()> job) {
    // Posted to the application object, which outlives every receiver, and the receiver is
    // looked at only there: posting to the receiver itself would reach a dead object if it
    // went between the call and the post.
    QObject* dispatcher = QCoreApplication::instance();
    if (!dispatcher) return;
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    handOvers().fetch_add(1, std::memory_order_release);
    QMetaObject::invokeMethod(
        dispatcher,
        [guard, guarded, job = std::move(job)] {
            handOvers().load(std::memory_order_acquire);
            if (guarded && !guard) return;
            job();
        },
        Qt::QueuedConnection);
}

}  // namespace pelmora::platform
