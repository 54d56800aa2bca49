#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pelmora::platform {

class ManualClock;

// The handle of a call a Scheduler will make: cancel it, or ask whether it is still to come.
// Copies share one call. Dropping the handle does not cancel the call. Main thread only.
class ScheduledCall {
public:
    ScheduledCall() = default;

    // Stops the call: a one-off call that has not run never runs, a repeating call makes no
    // further calls. Cancelling twice, or after the call ran, does nothing.
    void cancel();
    // A one-off call not yet run, or a repeating call not cancelled.
    bool isPending() const;

    // The same call, not an equal-looking one.
    bool operator==(const ScheduledCall& other) const { return state_ == other.state_; }

    struct State {
        bool pending = true;
        std::function<void()> stop;   // releases what the scheduler holds for the call
    };
    explicit ScheduledCall(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

// Runs calls on the main thread after a delay or at an interval, never blocking it. The
// application uses Scheduler::shared() (precise Qt timers on the main event loop); tests use
// a ManualScheduler and decide when time passes. A caller whose calls touch an object that
// may go away cancels them when it goes.
class Scheduler {
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Scheduler() = default;

    // Calls `job` once, `delay` from now (a negative delay counts as none).
    virtual ScheduledCall after(Duration delay, std::function<void()> job) = 0;
    // Calls `job` every `interval` from now until cancelled (an interval under a millisecond
    // counts as one).
    virtual ScheduledCall every(Duration interval, std::function<void()> job) = 0;

    // The application's scheduler, on the main thread's event loop.
    static Scheduler& shared();
};

// A scheduler for tests: calls wait until the test advances its clock past them.
class ManualScheduler : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}

    ScheduledCall after(Duration delay, std::function<void()> job) override;
    ScheduledCall every(Duration interval, std::function<void()> job) override;

    // Moves the clock forward by `step`, making each call that falls due on the way at its
    // own time, earliest first (calls due together in the order they were scheduled),
    // including calls that those calls schedule within the step.
    void advance(Duration step);

    // How many calls are still to come.
    std::size_t pending() const;

private:
    struct Entry {
        std::chrono::steady_clock::time_point due;
        std::uint64_t order = 0;
        Duration interval{0};   // 0 for a one-off call
        std::shared_ptr<ScheduledCall::State> state;
        std::shared_ptr<std::function<void()>> job;
    };

    ScheduledCall add(Duration delay, Duration interval, std::function<void()> job);
    void dropFinished();

    ManualClock& clock_;
    std::vector<Entry> entries_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace pelmora::platform
