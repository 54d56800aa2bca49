// Preview render scheduling: a fast lane that shows every change at once and a settled
// lane that renders it once more, larger, when the changes stop. Generations keep the stage
// from stepping back to an older image.
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "editor/model/EditorModel.h"
#include "platform/tasks/Observation.h"
#include "platform/tasks/RenderPool.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

using platform::assignProperty;
using platform::Image;

namespace {

constexpr double quickWidth = 800;        // fast renders while tilting by hand
constexpr double settledMinimumWidth = 2600;
constexpr double unbounded = std::numeric_limits<double>::infinity();
// However long a fast render takes, a settled one waits for it no longer than this.
constexpr std::chrono::milliseconds settledWaitLimit{1000};

}  // namespace

RenderLane& EditorModel::lane(Lane which) { return which == Lane::fast ? fastLane_ : settledLane_; }

void EditorModel::changeLane(Lane which, const std::function<void(RenderLane&)>& change) {
    change(lane(which));
    if (which == Lane::fast) {
        emit fastLaneChanged();
    } else {
        emit settledLaneChanged();
    }
}

void EditorModel::scheduleRender(bool settleLater, bool quick) {
    if (!source_) return;
    ++renderGeneration_;
    emit renderGenerationChanged();

    RenderRequest fast{*source_, settings_, {}, renderGeneration_, false};
    RenderRequest settled = fast;
    if (quick) {
        fast.bounds = {quickWidth, unbounded};
    } else {
        fast.bounds = stageSize_;
        fast.keepsShotSize = true;
    }
    launchRender(fast, Lane::fast);

    if (settleTask_) settleTask_->cancel();
    settled.bounds = {std::max(stageSize_.width, settledMinimumWidth), unbounded};
    if (settleLater) {
        settleTask_ = services_.scheduler->after(settleDelay, [this, settled = std::move(settled)] {
            launchRender(settled, Lane::settled);
        });
    } else {
        launchRender(settled, Lane::settled);
    }
}

void EditorModel::prepareQuickRenders() {
    if (!source_) return;
    const RenderRequest quick{*source_, settings_, {quickWidth, unbounded}, renderGeneration_, false};
    // A fresh page costs more than the arithmetic done on it; the blocks this render hands
    // back to the pixel store serve the renders of the moves that follow. It is no lane's:
    // nothing is shown, and a render for the hand that starts meanwhile goes first.
    services_.runner->detached(platform::TaskPriority::userInitiated,
                               [render = services_.render, source = quick.source, settings = quick.settings,
                                scale = quick.scale()] { render(source, settings, scale); });
}

void EditorModel::launchRender(const RenderRequest& request, Lane which) {
    if (which == Lane::settled && request.generation != renderGeneration_) return;
    RenderLane& target = lane(which);
    if (target.inFlight < target.capacity) {
        changeLane(which, [](RenderLane& l) { ++l.inFlight; });
        setIsRendering(true);
        startRenderJob(request, which);
    } else {
        // Only the newest request waits; an older one is simply replaced.
        changeLane(which, [&request](RenderLane& l) { l.waiting = request; });
    }
}

void EditorModel::startRenderJob(const RenderRequest& request, Lane which) {
    const double scale = request.scale();
    platform::runInBackground(
        *services_.runner, platform::TaskPriority::userInitiated, this,
        [render = services_.render, source = request.source, settings = request.settings, scale,
         urgent = which == Lane::fast]() -> std::optional<Image> {
            // The fast lane answers the hand: its rows go before a settled render's, an
            // export's or the thumbnails' that may be running beside it, and a settled render
            // starting beside it lets it finish first (the stage waits for the fast one).
            std::optional<platform::RenderPool::UrgentRender> turn;
            if (urgent) turn.emplace();
            else platform::RenderPool::waitForUrgentRenders(settledWaitLimit);
            // A failed render is no image; nothing escapes the worker.
            try {
                return render(source, settings, scale);
            } catch (...) {
                return std::nullopt;
            }
        },
        [this, request, which](std::optional<Image> image) {
            finishRender(request, which, std::move(image));
        });
}

void EditorModel::finishRender(const RenderRequest& request, Lane which, std::optional<Image> image) {
    const bool current = which == Lane::settled ? request.generation == renderGeneration_
                                                : request.generation > shownGeneration_;
    if (current && source_ && source_->isSameObject(request.source)) {
        if (image) {
            setPreview(std::move(image));
            setShownGeneration(request.generation);
        }
        // Shown, or as shown as it will be: what the arrival says may be said now.
        toasts_.releaseArrival(*services_.scheduler);
    }
    changeLane(which, [](RenderLane& l) { --l.inFlight; });
    if (auto waiting = lane(which).waiting) {
        changeLane(which, [](RenderLane& l) { l.waiting.reset(); });
        launchRender(*waiting, which);
    }
    setIsRendering(fastLane_.inFlight > 0 || settledLane_.inFlight > 0);
}

void EditorModel::stageSizeChanged(platform::Size size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
    if (size.width <= 0 || size.height <= 0) return;
    if (std::abs(size.width - stageSize_.width) < 1 && std::abs(size.height - stageSize_.height) < 1) return;
    assignProperty(this, stageSize_, platform::Size{std::ceil(size.width), std::ceil(size.height)},
                   &EditorModel::stageSizeValueChanged);
    scheduleRender(true, isEngaged_);
}

}  // namespace pelmora
