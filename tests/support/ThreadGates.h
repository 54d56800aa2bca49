#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/Patience.h"

namespace pelmora::testing {

// Counts what threads report, so another can wait for a number of reports. A wait gives up
// after a generous bound, so a broken thread fails the test instead of hanging it.
class Tally {
public:
    void add() {
        // Notified under the lock: a waiter that returns may end the tally at once.
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    // True once `count` reports have come.
    bool reaches(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// A one-way signal between threads.
class Gate {
public:
    void open() { opened_.add(); }
    // True once the gate is open.
    bool wait() { return opened_.reaches(1); }

private:
    Tally opened_;
};

}  // namespace pelmora::testing
