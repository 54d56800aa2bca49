#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace pelmora {

// Keeps the stage as it is while something the user is reading stands over it (the export
// sheet with its save dialog, the unsaved-work question) or speaks of it (the export's
// answer, when something waits). What would change the stage
// meanwhile waits here, in the order it came, and goes on once the last hold has ended:
// one landing a turn of the main loop, so that each finds what the one before it did, and
// none runs while a landing before it has taken a hold of its own (its question is up).
//
// A hold is a Guard: the stage is held while one lives, whoever keeps it (a scope, the
// completion of a sheet). Holds nest. A guard that outlives its StageHold does nothing.
// Main thread only.
class StageHold {
    struct State;

public:
    // `later` runs a call on a later turn of the main thread's loop.
    explicit StageHold(std::function<void(std::function<void()>)> later);
    ~StageHold();
    StageHold(const StageHold&) = delete;
    StageHold& operator=(const StageHold&) = delete;

    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();
        // Ends the hold now rather than with the guard; once only.
        void release();

    private:
        friend class StageHold;
        explicit Guard(std::weak_ptr<State> state);
        std::weak_ptr<State> state_;
    };

    [[nodiscard]] Guard hold();
    // Whether a hold is up.
    bool isHeld() const;
    // How many landings wait for the stage.
    std::size_t waiting() const;
    // Runs `landing` now when no hold is up and nothing waits before it; else it waits its turn.
    void whenFree(std::function<void()> landing);

private:
    std::shared_ptr<State> state_;
};

}  // namespace pelmora
