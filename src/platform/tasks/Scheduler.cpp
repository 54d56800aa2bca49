/*
 * Scheduled calls are made on the main thread by either a Qt timer per call or a test scheduler
 * that runs calls only when its clock is advanced. Each ScheduledCall handle shares a State with
 * its scheduler: `pending` says whether the call is still to come, and `stop` releases the
 * scheduler's hold on it. The timer scheduler parents each QTimer to the application object and
 * deletes the timer once the call is cancelled or has run once. The manual scheduler keeps its
 * calls in a vector, ordered by due time and then by scheduling order.
 */
#include "platform/tasks/Scheduler.h"

#include <algorithm>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "platform/tasks/Clock.h"

namespace pelmora::platform {

void ScheduledCall::cancel() {
    if (!state_ || !state_->pending) return;
    state_->pending = false;
    // Moved out so the stop function runs at most once and the state no longer holds the timer
    // guard afterwards.
    if (auto stop = std::move(state_->stop)) stop();
}

bool ScheduledCall::isPending() const { return state_ && state_->pending; }

namespace {

// Whole milliseconds, rounded up so a call never comes early.
std::chrono::milliseconds timerInterval(Scheduler::Duration duration, std::chrono::milliseconds least) {
    return std::max(least, std::chrono::ceil<std::chrono::milliseconds>(duration));
}

class TimerScheduler final : public Scheduler {
public:
    ScheduledCall after(Duration delay, std::function<void()> job) override {
        // A one-off call may have a zero interval, so a negative delay becomes 0 ms; 1.2 ms rounds
        // up to 2 ms.
        return start(timerInterval(delay, std::chrono::milliseconds(0)), true, std::move(job));
    }

    ScheduledCall every(Duration interval, std::function<void()> job) override {
        // A repeating call gets at least 1 ms, so it never fires in a zero-interval loop.
        return start(timerInterval(interval, std::chrono::milliseconds(1)), false, std::move(job));
    }

private:
    static ScheduledCall start(std::chrono::milliseconds interval, bool once, std::function<void()> job) {
        auto state = std::make_shared<ScheduledCall::State>();
        // Owned by the application: a call still waiting when it ends goes with it, together
        // with everything its job holds, instead of outliving the event loop.
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(once);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, once, state, job = std::move(job)] {
            // A timeout already queued when the call was cancelled still arrives here, and this
            // check keeps it from running.
            if (!state->pending) return;
            if (once) {
                state->pending = false;
                // The timer deletes itself here, so the guard that cancel would have used is
                // dropped.
                state->stop = nullptr;
                // This uses deleteLater rather than delete, because the timer is still emitting
                // the signal being handled.
                timer->deleteLater();
            }
            job();
        });
        state->stop = [guard = QPointer<QTimer>(timer)] {
            if (!guard) return;
            guard->stop();
            guard->deleteLater();
        };
        timer->start(interval);
        return ScheduledCall(state);
    }
};

}  // namespace

Scheduler& Scheduler::shared() {
    static TimerScheduler scheduler;
    return scheduler;
}

ScheduledCall ManualScheduler::after(Duration delay, std::function<void()> job) {
    // A zero interval marks the entry as one-off, so advance marks it finished instead of
    // rescheduling it.
    return add(std::max(delay, Duration(0)), Duration(0), std::move(job));
}

ScheduledCall ManualScheduler::every(Duration interval, std::function<void()> job) {
    const Duration least = std::chrono::milliseconds(1);
    // The first call is due one interval from now, and each later call one interval after the
    // previous one.
    return add(std::max(interval, least), std::max(interval, least), std::move(job));
}

ScheduledCall ManualScheduler::add(Duration delay, Duration interval, std::function<void()> job) {
    auto state = std::make_shared<ScheduledCall::State>();
    // Taking `order` from a counter breaks ties between calls due at the same instant in
    // scheduling order.
    entries_.push_back({clock_.steadyNow() + delay, nextOrder_++, interval, state,
                        std::make_shared<std::function<void()>>(std::move(job))});
    return ScheduledCall(state);
}

void ManualScheduler::advance(Duration step) {
    const auto end = clock_.steadyNow() + std::max(step, Duration(0));
    for (;;) {
        dropFinished();
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        // A call due exactly at `end` still runs, because only a strictly later one stops the
        // loop.
        if (next == entries_.end() || next->due > end) break;
        clock_.advance(next->due - clock_.steadyNow());
        // The job may schedule or cancel calls, so nothing of entries_ is held across it.
        auto job = next->job;
        auto state = next->state;
        if (next->interval.count() > 0) {
            next->due += next->interval;
            // A fresh order puts the rescheduled call behind others already due at its next time.
            next->order = nextOrder_++;
        } else {
            // The call is cleared before its job runs, so the job sees the call as no longer
            // pending, and the next dropFinished removes it.
            state->pending = false;
        }
        (*job)();
    }
    // The clock always ends at `end`, even when no call fell due or the last one came earlier.
    clock_.advance(end - clock_.steadyNow());
}

std::size_t ManualScheduler::pending() const {
    return std::size_t(std::count_if(entries_.begin(), entries_.end(),
                                     [](const Entry& e) { return e.state->pending; }));
}

void ManualScheduler::dropFinished() {
    std::erase_if(entries_, [](const Entry& e) { return !e.state->pending; });
}

}  // namespace pelmora::platform
