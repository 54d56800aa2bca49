#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <QObject>
#include <QPointer>

namespace pelmora::platform {

// How urgent a background job is: what the user waits for (previews, copies, exports),
// or work that may lag (thumbnails, edge colours).
enum class TaskPriority { userInitiated, utility };

// Runs background jobs and hands work back to the main thread. The application uses the
// shared runner on thread pools; tests substitute a ManualTaskRunner and decide exactly
// when each job runs, so nothing waits on a clock.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;

    // Runs `job` on a worker thread of the pool for `priority`, detached from the caller.
    virtual void detached(TaskPriority priority, std::function<void()> job) = 0;
    // Runs `job` later on the main thread, unless `context` is gone by then.
    virtual void onMain(QObject* context, std::function<void()> job) = 0;

    // The application's runner: one pool per priority, the utility pool smaller and at low
    // thread priority so it never starves user-initiated work.
    static TaskRunner& shared();
};

// Lets a job that may be superseded learn that it was: copies share one flag.
class Cancellation {
public:
    Cancellation() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { flag_->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return flag_->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// Computes `work()` in the background and passes its result to `deliver` on the main
// thread, while `context` lives.
template <class Work, class Deliver>
void runInBackground(TaskRunner& runner, TaskPriority priority, QObject* context, Work work,
                     Deliver deliver) {
    QPointer<QObject> guard(context);
    runner.detached(priority, [&runner, guard, work = std::move(work),
                               deliver = std::move(deliver)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        if (!guard) return;
        runner.onMain(guard.data(), [result, deliver = std::move(deliver)]() mutable {
            deliver(std::move(*result));
        });
    });
}

// A runner for tests: jobs wait in queues until the test runs them, on the calling thread.
class ManualTaskRunner : public TaskRunner {
public:
    void detached(TaskPriority priority, std::function<void()> job) override;
    void onMain(QObject* context, std::function<void()> job) override;

    // Runs the oldest waiting background job; false when none waits.
    bool runDetached();
    // Runs every main-thread job waiting now; false when none waited.
    bool runMain();
    // Runs background and main-thread jobs until both queues are empty.
    void runAll();

    std::size_t waitingDetached() const;
    std::size_t waitingMain() const;
    // Priorities of the waiting background jobs, oldest first.
    std::deque<TaskPriority> waitingPriorities() const;

private:
    struct Detached {
        TaskPriority priority;
        std::function<void()> job;
    };
    mutable std::mutex mutex_;
    std::deque<Detached> detached_;
    std::deque<std::function<void()>> main_;
};

}  // namespace pelmora::platform
