#pragma once

#include <QAnimationDriver>

namespace pelmora::testing_support {

// While it lives, the clock of every animation on this thread stands still: an animation
// stays where it is, however long the test waits meanwhile or the event loop runs, and moves
// only when the test sets its current time. One at a time.
class StillAnimationClock : public QAnimationDriver {
public:
    StillAnimationClock() { install(); }
    ~StillAnimationClock() override { uninstall(); }
    StillAnimationClock(const StillAnimationClock&) = delete;
    StillAnimationClock& operator=(const StillAnimationClock&) = delete;

    qint64 elapsed() const override { return 0; }
};

}  // namespace pelmora::testing_support
