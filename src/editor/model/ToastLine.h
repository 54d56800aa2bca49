#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "editor/model/EditorToast.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora {

// When toasts come and go: one at a time, each gone by itself after its lifetime, counted
// from when it is put on screen.
//
// An offer (a toast with an action, such as an "Undo" that is the only way back to replaced
// edits) is never lost unseen: it stays for its whole lifetime whatever is said meanwhile,
// and only a newer offer replaces it. A toast without an action said while an offer is up, or
// waiting to go up, waits behind it (the newest such one) and shows when the offer has gone.
// Otherwise a newer toast replaces the one on screen.
//
// While an arriving shot waits for its first picture, what is said meanwhile is held back and
// said with the picture, so nothing announces a shot that is not yet shown. A further arrival
// before that picture forgets what was said about the earlier shot, but keeps an offer.
// Main thread only.
class ToastLine {
public:
    static constexpr auto plainLifetime = std::chrono::milliseconds(1600);
    static constexpr auto actionLifetime = std::chrono::milliseconds(6000);

    // `setShown` puts a toast on screen or, given none, takes it away.
    explicit ToastLine(std::function<void(std::optional<EditorToast>)> setShown);
    ~ToastLine();
    ToastLine(const ToastLine&) = delete;
    ToastLine& operator=(const ToastLine&) = delete;

    void show(EditorToast toast, platform::Scheduler& scheduler);
    // Takes the toast on screen away at once; a toast waiting behind it comes up.
    void dismiss(platform::Scheduler& scheduler);
    // Whether an offer is on screen or held for an arrival's picture.
    bool hasOffer() const { return offerShown_ || (held_ && held_->action); }

    // A shot arrived: hold what is said until `releaseArrival`.
    void holdForArrival();
    void releaseArrival(platform::Scheduler& scheduler);
    // The stage was emptied: forget whatever was held or waiting.
    void dropArrival();

private:
    void putOnScreen(EditorToast toast, platform::Scheduler& scheduler);
    // The toast on screen has gone: the one waiting behind it comes up, or nothing.
    void moveOn(platform::Scheduler& scheduler);

    std::function<void(std::optional<EditorToast>)> setShown_;
    std::optional<platform::ScheduledCall> expiry_;
    bool offerShown_ = false;
    std::optional<EditorToast> held_;
    std::optional<EditorToast> waiting_;
    bool holding_ = false;
};

}  // namespace pelmora
