#include "editor/model/ToastLine.h"

#include <utility>

namespace pelmora {

ToastLine::ToastLine(std::function<void(std::optional<EditorToast>)> setShown) : setShown_(std::move(setShown)) {}

// The expiry call reaches into the owner; it must not outlive it.
ToastLine::~ToastLine() {
    if (expiry_) expiry_->cancel();
}

void ToastLine::show(EditorToast toast, platform::Scheduler& scheduler) {
    if (!toast.action && hasOffer()) {
        waiting_ = std::move(toast);
        return;
    }
    if (holding_) {
        held_ = std::move(toast);
        return;
    }
    putOnScreen(std::move(toast), scheduler);
}

void ToastLine::putOnScreen(EditorToast toast, platform::Scheduler& scheduler) {
    const auto lifetime = toast.action ? actionLifetime : plainLifetime;
    if (expiry_) expiry_->cancel();
    offerShown_ = static_cast<bool>(toast.action);
    // Only the newest toast's call can still fire, so it ends whatever is on screen.
    expiry_ = scheduler.after(lifetime, [this, scheduler = &scheduler] { moveOn(*scheduler); });
    setShown_(std::move(toast));
}

void ToastLine::moveOn(platform::Scheduler& scheduler) {
    offerShown_ = false;
    if (waiting_ && !hasOffer()) {
        if (!holding_) {
            putOnScreen(*std::exchange(waiting_, std::nullopt), scheduler);
            return;
        }
        held_ = std::exchange(waiting_, std::nullopt);
    }
    setShown_(std::nullopt);
}

void ToastLine::dismiss(platform::Scheduler& scheduler) {
    if (expiry_) expiry_->cancel();
    moveOn(scheduler);
}

void ToastLine::holdForArrival() {
    holding_ = true;
    // What was said about an earlier arrival no longer fits; an offer still does.
    if (held_ && !held_->action) held_.reset();
}

void ToastLine::releaseArrival(platform::Scheduler& scheduler) {
    if (!holding_) return;
    holding_ = false;
    if (auto held = std::exchange(held_, std::nullopt)) show(std::move(*held), scheduler);
}

void ToastLine::dropArrival() {
    holding_ = false;
    held_.reset();
    waiting_.reset();
}

}  // namespace pelmora
