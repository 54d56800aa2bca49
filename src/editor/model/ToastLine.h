#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "editor/model/EditorToast.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora {

// When toasts come and go: one at a time, each gone by itself after its lifetime, counted
// from when it is put on screen.
//
// An offer of the way back (the "Undo" of a toast that replaced or cleared edited work, the
// only way back to it) is never lost unseen: it stays for its whole lifetime whatever is said
// meanwhile, and only a newer toast with an action replaces it. While such an offer is up (on
// screen or waiting for its picture), a toast that tells of a success or of nothing to do is
// dropped: said later it would speak of a stage that may no longer be there. A failure is
// never dropped: it waits, in line behind the failures said before it, and once no offer is
// up they come up one after another, each for its own lifetime. Otherwise a newer toast
// replaces the one on screen, one with another action ("Show in Folder") included, and
// failures still waiting come after it. A notice (`showNotice`) is weaker: it never replaces
// a toast with any action.
//
// What a toast keeps while it is said (EditorToast::keptWhileSaid) is let go when it leaves
// the screen, or when it is dropped or forgotten unseen.
//
// While an arriving shot waits for its first picture, what is said meanwhile is held back and
// said with the picture, so nothing announces a shot that is not yet shown; failures said
// meanwhile come after it. A further arrival before that picture forgets what was said about
// the earlier shot, but keeps an offer and the failures.
// Main thread only.
class ToastLine {
public:
    static constexpr auto plainLifetime = std::chrono::milliseconds(1600);
    static constexpr auto actionLifetime = std::chrono::milliseconds(6000);

    // `setShown` puts a toast on screen or, given none, takes it away. Every lifetime is
    // `lifetimeScale` times its own (end-to-end runs lengthen them; see EditorServices).
    explicit ToastLine(std::function<void(std::optional<EditorToast>)> setShown, double lifetimeScale = 1);
    ~ToastLine();
    ToastLine(const ToastLine&) = delete;
    ToastLine& operator=(const ToastLine&) = delete;

    void show(EditorToast toast, platform::Scheduler& scheduler);
    // Shows a toast without an action, unless a toast with an action is on screen or held for
    // an arrival's picture: then it is dropped.
    void showNotice(EditorToast toast, platform::Scheduler& scheduler);
    // Takes the toast on screen away at once; the first failure waiting comes up.
    void dismiss(platform::Scheduler& scheduler);

    // A shot arrived: hold what is said until `releaseArrival`.
    void holdForArrival();
    void releaseArrival(platform::Scheduler& scheduler);
    // The stage was emptied: forget whatever was held or waiting.
    void dropArrival();

private:
    // Whether an offer of the way back is on screen or held for an arrival's picture.
    bool hasOffer() const { return offerShown_ || (held_ && held_->offersWayBack); }
    void putOnScreen(EditorToast toast, platform::Scheduler& scheduler);
    // The toast on screen has gone: the first failure waiting comes up, or nothing.
    void moveOn(platform::Scheduler& scheduler);
    void showFirstFailure(platform::Scheduler& scheduler);

    std::function<void(std::optional<EditorToast>)> setShown_;
    double lifetimeScale_ = 1;
    std::optional<platform::ScheduledCall> expiry_;
    std::shared_ptr<void> shownKeep_;   // what the toast on screen keeps while it is said
    bool onScreen_ = false;
    bool actionShown_ = false;
    bool offerShown_ = false;   // the action on screen is a way back
    bool holding_ = false;
    std::optional<EditorToast> held_;    // never a failure: those wait in `failures_`
    std::deque<EditorToast> failures_;   // oldest first
};

}  // namespace pelmora
