#include "editor/model/ToastLine.h"

#include <chrono>
#include <utility>

namespace pelmora {

ToastLine::ToastLine(std::function<void(std::optional<EditorToast>)> setShown, double lifetimeScale)
    : setShown_(std::move(setShown)), lifetimeScale_(lifetimeScale) {}

// The expiry call reaches into the owner; it must not outlive it.
ToastLine::~ToastLine() {
    if (expiry_) expiry_->cancel();
}

void ToastLine::show(EditorToast toast, platform::Scheduler& scheduler) {
    if (toast.action) {
        if (holding_) {
            held_ = std::move(toast);
        } else {
            putOnScreen(std::move(toast), scheduler);
        }
        return;
    }
    if (toast.isFailure) {
        // Behind an offer, a held arrival or earlier failures, it takes its turn.
        if (hasOffer() || holding_ || !failures_.empty()) {
            failures_.push_back(std::move(toast));
        } else {
            putOnScreen(std::move(toast), scheduler);
        }
        return;
    }
    if (hasOffer()) return;
    if (holding_) {
        held_ = std::move(toast);
        return;
    }
    putOnScreen(std::move(toast), scheduler);
}

void ToastLine::showNotice(EditorToast toast, platform::Scheduler& scheduler) {
    if (actionShown_ || (held_ && held_->action)) return;
    show(std::move(toast), scheduler);
}

void ToastLine::putOnScreen(EditorToast toast, platform::Scheduler& scheduler) {
    const auto lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(
        (toast.action ? actionLifetime : plainLifetime) * lifetimeScale_);
    if (expiry_) expiry_->cancel();
    onScreen_ = true;
    actionShown_ = static_cast<bool>(toast.action);
    offerShown_ = toast.offersWayBack;
    // Only the newest toast's call can still fire, so it ends whatever is on screen.
    expiry_ = scheduler.after(lifetime, [this, scheduler = &scheduler] { moveOn(*scheduler); });
    shownKeep_ = std::exchange(toast.keptWhileSaid, nullptr);
    setShown_(std::move(toast));
}

void ToastLine::moveOn(platform::Scheduler& scheduler) {
    shownKeep_.reset();
    onScreen_ = false;
    actionShown_ = false;
    offerShown_ = false;
    if (!holding_ && !failures_.empty()) {
        showFirstFailure(scheduler);
        return;
    }
    setShown_(std::nullopt);
}

void ToastLine::showFirstFailure(platform::Scheduler& scheduler) {
    EditorToast failure = std::move(failures_.front());
    failures_.pop_front();
    putOnScreen(std::move(failure), scheduler);
}

void ToastLine::dismiss(platform::Scheduler& scheduler) {
    if (expiry_) expiry_->cancel();
    moveOn(scheduler);
}

void ToastLine::holdForArrival() {
    holding_ = true;
    // What was said about an earlier arrival no longer fits; an offer of the way back still does.
    if (held_ && !held_->offersWayBack) held_.reset();
}

void ToastLine::releaseArrival(platform::Scheduler& scheduler) {
    if (!holding_) return;
    holding_ = false;
    if (auto held = std::exchange(held_, std::nullopt)) show(std::move(*held), scheduler);
    if (!onScreen_ && !failures_.empty()) showFirstFailure(scheduler);
}

void ToastLine::dropArrival() {
    holding_ = false;
    held_.reset();
    failures_.clear();
}

}  // namespace pelmora
