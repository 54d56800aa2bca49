/*
 * Counts live hold guards and queues landings until the count falls to zero. The queue then drains
 * one landing per main-loop turn through `later`. The StageHold owns the shared State, and each
 * guard keeps only a weak pointer to it, so a guard or a posted turn that outlives the StageHold
 * does nothing.
 */
#include "editor/model/StageHold.h"

#include <utility>

namespace pelmora {

struct StageHold::State : std::enable_shared_from_this<State> {
    std::function<void(std::function<void()>)> later;
    int holds = 0;
    std::deque<std::function<void()>> waiting;
    bool turnAsked = false;   // a call to goOn is on its way

    // Asks for the next landing's turn, once however often it is asked.
    void askForTurn() {
        if (turnAsked) return;
        turnAsked = true;
        // The posted call keeps only a weak pointer, so a turn that comes after the StageHold is
        // gone does nothing.
        later([weak = weak_from_this()] {
            if (const auto state = weak.lock()) state->goOn();
        });
    }

    void goOn() {
        turnAsked = false;
        if (holds > 0 || waiting.empty()) return;
        auto landing = std::move(waiting.front());
        waiting.pop_front();
        // The next turn is asked for before this landing runs. If the landing takes a hold, that
        // turn returns early, and the hold's end asks again.
        if (!waiting.empty()) askForTurn();
        landing();
    }

    void end() {
        if (--holds == 0 && !waiting.empty()) askForTurn();
    }
};

StageHold::StageHold(std::function<void(std::function<void()>)> later) : state_(std::make_shared<State>()) {
    state_->later = std::move(later);
}

StageHold::~StageHold() = default;

StageHold::Guard StageHold::hold() {
    ++state_->holds;
    return Guard(state_);
}

bool StageHold::isHeld() const { return state_->holds > 0; }

std::size_t StageHold::waiting() const { return state_->waiting.size(); }

void StageHold::whenFree(std::function<void()> landing) {
    // When landings already wait, a new one queues even with no hold up, so it still runs after
    // them.
    if (state_->holds == 0 && state_->waiting.empty()) {
        landing();
        return;
    }
    state_->waiting.push_back(std::move(landing));
}

StageHold::Guard::Guard(std::weak_ptr<State> state) : state_(std::move(state)) {}

StageHold::Guard::Guard(Guard&& other) noexcept : state_(std::exchange(other.state_, {})) {}

StageHold::Guard& StageHold::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::exchange(other.state_, {});
    }
    return *this;
}

StageHold::Guard::~Guard() { release(); }

void StageHold::Guard::release() {
    if (const auto state = std::exchange(state_, {}).lock()) state->end();
}

}  // namespace pelmora
