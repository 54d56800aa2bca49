#pragma once

#include <chrono>

namespace pelmora::platform {

// Where the time comes from. Intervals (settle delays, toast lifetimes, coalescing windows)
// are measured on the steady clock, which never jumps; dates shown or written use the wall
// clock. The application uses Clock::system(); tests use a ManualClock and move it by hand.
// Main thread only, like its callers.
class Clock {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    virtual SteadyTime steadyNow() const = 0;
    virtual WallTime wallNow() const = 0;

    // The real clocks of the process.
    static Clock& system();
};

// A clock that stands still until advanced; both of its times move together.
class ManualClock : public Clock {
public:
    // Starts at a fixed steady time and at `wallStart` (by default 2026-01-01 00:00 UTC).
    explicit ManualClock(WallTime wallStart = WallTime(std::chrono::seconds(1767225600)));

    SteadyTime steadyNow() const override { return steady_; }
    WallTime wallNow() const override { return wall_; }

    // Moves both times forward by `step`; a negative step is ignored, since steady time
    // never runs back.
    void advance(std::chrono::nanoseconds step);

private:
    SteadyTime steady_;
    WallTime wall_;
};

}  // namespace pelmora::platform
