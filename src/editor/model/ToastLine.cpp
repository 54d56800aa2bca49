#include "editor/model/ToastLine.h"

#include <utility>

namespace pelmora {

ToastLine::ToastLine(std::function<void(std::optional<EditorToast>)> setShown) : setShown_(std::move(setShown)) {}

// The expiry call reaches into the owner; it must not outlive it.
ToastLine::~ToastLine() {
    if (expiry_) expiry_->cancel();
}

void ToastLine::show(EditorToast toast, platform::Scheduler& scheduler) {
    if (holding_) {
        held_ = std::move(toast);
        return;
    }
    const auto lifetime = toast.action ? actionLifetime : plainLifetime;
    setShown_(std::move(toast));
    if (expiry_) expiry_->cancel();
    // Only the newest toast's call can still fire, so it clears whatever is on screen.
    expiry_ = scheduler.after(lifetime, [this] { setShown_(std::nullopt); });
}

void ToastLine::dismiss() {
    if (expiry_) expiry_->cancel();
    setShown_(std::nullopt);
}

void ToastLine::holdForArrival() {
    holding_ = true;
    held_.reset();
}

void ToastLine::releaseArrival(platform::Scheduler& scheduler) {
    if (!holding_) return;
    holding_ = false;
    if (auto held = std::exchange(held_, std::nullopt)) show(std::move(*held), scheduler);
}

void ToastLine::dropArrival() {
    holding_ = false;
    held_.reset();
}

}  // namespace pelmora
