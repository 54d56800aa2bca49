#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "editor/model/EditorToast.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora {

// When toasts come and go: one at a time, each newer one replacing the last and gone by
// itself after its lifetime unless something newer came first. While an arriving shot waits
// for its first picture, what is said meanwhile is held back (the newest wins) and said with
// the picture, so nothing announces a shot that is not yet shown. Main thread only.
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
    void dismiss();

    // A shot arrived: hold what is said until `releaseArrival`, or forget it on `dropArrival`.
    void holdForArrival();
    void releaseArrival(platform::Scheduler& scheduler);
    void dropArrival();

private:
    std::function<void(std::optional<EditorToast>)> setShown_;
    std::optional<platform::ScheduledCall> expiry_;
    std::optional<EditorToast> held_;
    bool holding_ = false;
};

}  // namespace pelmora
