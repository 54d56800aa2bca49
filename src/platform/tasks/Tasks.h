#pragma once

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <variant>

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

    // Runs `job` on a worker thread for `priority`, detached from the caller. Whatever the
    // job throws ends the job and goes no further; runInBackground hands it to the caller.
    virtual void detached(TaskPriority priority, std::function<void()> job) = 0;
    // Runs `job` later on the main thread, unless `context` is gone by then; without a
    // context it always runs. Call it with a context on the main thread only, since the
    // context must be alive when it is passed.
    virtual void onMain(QObject* context, std::function<void()> job) = 0;

    // The application's runner: one budget of threads, one per CPU the process may use,
    // shared by both priorities; user-initiated jobs go first and utility jobs never take
    // more than half of it (PooledTaskRunner).
    static TaskRunner& shared();
};

// Drops the shared runner's utility jobs not yet started and waits for those running; called
// once the event loop has ended, before the application object goes, so that no job draws
// while the libraries it draws with are taken down.
void finishSharedJobsForExit();

// What a background job gave: its value, or the exception it threw instead.
template <class T>
class TaskResult {
public:
    static TaskResult success(T value) { return TaskResult(std::in_place_index<0>, std::move(value)); }
    static TaskResult failure(std::exception_ptr error) {
        return TaskResult(std::in_place_index<1>, std::move(error));
    }

    // Runs `work` and keeps what it returns or whatever it throws.
    template <class Work>
    static TaskResult of(Work& work) {
        try {
            return success(work());
        } catch (...) {
            return failure(std::current_exception());
        }
    }

    bool succeeded() const { return outcome_.index() == 0; }
    explicit operator bool() const { return succeeded(); }

    // The value; only after a success.
    T& value() & { return std::get<0>(outcome_); }
    const T& value() const& { return std::get<0>(outcome_); }
    T&& value() && { return std::get<0>(std::move(outcome_)); }

    // The exception the job threw; null after a success.
    std::exception_ptr error() const { return succeeded() ? nullptr : std::get<1>(outcome_); }
    // Throws the job's exception again, so the caller can catch it by its type.
    void rethrow() const {
        if (!succeeded()) std::rethrow_exception(std::get<1>(outcome_));
    }

private:
    template <std::size_t Index, class Arg>
    TaskResult(std::in_place_index_t<Index> index, Arg&& arg) : outcome_(index, std::forward<Arg>(arg)) {}

    std::variant<T, std::exception_ptr> outcome_;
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

namespace tasks_detail {

// Runs a detached job; what it throws goes no further, since a worker has no one to tell.
void runCatching(const std::function<void()>& job) noexcept;

template <class Deliver, class T>
void deliverResult(Deliver& deliver, TaskResult<T>&& result) {
    if constexpr (std::is_invocable_v<Deliver&, TaskResult<T>&&>) {
        deliver(std::move(result));
    } else if (result.succeeded()) {
        deliver(std::move(result).value());
    }
}

}  // namespace tasks_detail

// Computes `work()` in the background and passes the outcome to `deliver` on the main
// thread, while `context` lives. Nothing `work` throws escapes the worker: a `deliver` that
// takes a TaskResult receives the value or the exception; one that takes the value alone
// is called only when the work succeeded. `context` is checked on the main thread, where it
// is destroyed, so a receiver deleted while the work ran never hears of it.
template <class Work, class Deliver>
void runInBackground(TaskRunner& runner, TaskPriority priority, QObject* context, Work work,
                     Deliver deliver) {
    using Result = TaskResult<std::invoke_result_t<Work&>>;
    QPointer<QObject> guard(context);
    runner.detached(priority, [&runner, guard, work = std::move(work),
                               deliver = std::move(deliver)]() mutable {
        auto result = std::make_shared<Result>(Result::of(work));
        runner.onMain(nullptr, [guard, result, deliver = std::move(deliver)]() mutable {
            if (!guard) return;
            tasks_detail::deliverResult(deliver, std::move(*result));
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
