/*
 * Background jobs in the application go to one process-wide pooled runner that is never destroyed.
 * In tests they go to a runner that queues both kinds of job under one mutex and runs them on the
 * calling thread when asked. runCatching swallows whatever a detached job throws.
 */
#include "platform/tasks/Tasks.h"

#include "platform/tasks/CpuCount.h"
#include "platform/tasks/PooledTaskRunner.h"

namespace pelmora::platform {

void tasks_detail::runCatching(const std::function<void()>& job) noexcept {
    try {
        job();
    } catch (...) {
    }
}

namespace {

PooledTaskRunner& sharedPooledRunner() {
    // Never destroyed: jobs may still be finishing while the process exits.
    static auto* runner = new PooledTaskRunner(usableCpuCount());
    return *runner;
}

}  // namespace

TaskRunner& TaskRunner::shared() { return sharedPooledRunner(); }

void finishSharedJobsForExit() { sharedPooledRunner().finishForExit(); }

void ManualTaskRunner::detached(TaskPriority priority, std::function<void()> job) {
    std::lock_guard lock(mutex_);
    detached_.push_back({priority, std::move(job)});
}

void ManualTaskRunner::onMain(QObject* context, std::function<void()> job) {
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    std::lock_guard lock(mutex_);
    // The context is checked only when the job comes up, so a receiver deleted in between is
    // skipped.
    main_.push_back([guard, guarded, job = std::move(job)] {
        if (guarded && !guard) return;
        job();
    });
}

bool ManualTaskRunner::runDetached() {
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (detached_.empty()) return false;
        job = std::move(detached_.front().job);
        detached_.pop_front();
    }
    // The job runs outside the lock, so it may queue further jobs on this runner.
    tasks_detail::runCatching(job);
    return true;
}

bool ManualTaskRunner::runMain() {
    std::deque<std::function<void()>> jobs;
    {
        std::lock_guard lock(mutex_);
        // Swapping the queue out means main jobs queued by these jobs wait for the next runMain
        // call.
        jobs.swap(main_);
    }
    for (auto& job : jobs) job();
    return !jobs.empty();
}

void ManualTaskRunner::runAll() {
    // Because of short-circuiting, every waiting background job runs before the queued main jobs
    // run as a batch, and the loop repeats until both queues are empty.
    while (runDetached() || runMain()) {
    }
}

std::size_t ManualTaskRunner::waitingDetached() const {
    std::lock_guard lock(mutex_);
    return detached_.size();
}

std::size_t ManualTaskRunner::waitingMain() const {
    std::lock_guard lock(mutex_);
    return main_.size();
}

std::deque<TaskPriority> ManualTaskRunner::waitingPriorities() const {
    std::lock_guard lock(mutex_);
    std::deque<TaskPriority> priorities;
    for (const auto& d : detached_) priorities.push_back(d.priority);
    return priorities;
}

}  // namespace pelmora::platform
