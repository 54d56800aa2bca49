#include "platform/tasks/Clock.h"

namespace pelmora::platform {

namespace {

class SystemClock final : public Clock {
public:
    SteadyTime steadyNow() const override { return std::chrono::steady_clock::now(); }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
};

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

// The steady start is an hour in, so a "long ago" computed by subtraction stays valid.
ManualClock::ManualClock(WallTime wallStart) : steady_(std::chrono::hours(1)), wall_(wallStart) {}

void ManualClock::advance(std::chrono::nanoseconds step) {
    if (step.count() <= 0) return;
    steady_ += step;
    wall_ += std::chrono::duration_cast<WallTime::duration>(step);
}

}  // namespace pelmora::platform
