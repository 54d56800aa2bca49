/*
 * Keeps the arrival and copy numbers and the outputs in progress. Every mutation goes through
 * change, so changed fires once per change. An arrival takes a number from nextArrival, and
 * prepare counts it as preparing while it decodes off the main thread. When the job returns,
 * overtaking compares its number with the newest to choose superseded or cancelled; otherwise the
 * result is judged ready or unreadable. Outputs enter with beginOutput and leave with endOutput,
 * which runs the queued whenOutputsEnd callbacks once the map empties.
 */
#include "editor/model/BackgroundBooks.h"

#include <utility>
#include <vector>

#include "export/OutputRequest.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

namespace {

// Carries the background job's result to the main thread: the prepared shot and the name the
// loader gave.
struct PreparedArrival {
    PreparedShot shot;
    std::optional<std::string> name;
};

}  // namespace

BackgroundBooks::BackgroundBooks(QObject* parent) : QObject(parent) {}

void BackgroundBooks::change(const std::function<void(BackgroundWork&)>& change) {
    change(work_);
    emit changed();
}

// ---- Arrivals ----

std::int64_t BackgroundBooks::nextArrival() {
    // The incremented value is the new arrival's number, e.g. 4 becomes 5, and any job still
    // holding 4 is now overtaken.
    change([](BackgroundWork& work) { ++work.arrival; });
    return work_.arrival;
}

// Bumping and recording the same number lets overtaking tell the two cases apart. After a cancel
// moves 5 to 6, a job numbered 5 reads as cancelled, but once nextArrival makes it 7 that job
// reads as superseded.
void BackgroundBooks::cancelArrivals() {
    change([](BackgroundWork& work) {
        ++work.arrival;
        work.cancelledArrival = work.arrival;
    });
}

std::optional<ArrivalOutcome::Kind> BackgroundBooks::overtaking(std::int64_t number) const {
    if (number == work_.arrival) return std::nullopt;
    return work_.arrival == work_.cancelledArrival ? ArrivalOutcome::Kind::cancelled
                                                   : ArrivalOutcome::Kind::superseded;
}

void BackgroundBooks::prepare(platform::TaskRunner& runner, std::int64_t number, ImageLoader loader, bool balance,
                              std::function<void(ArrivalOutcome)> done) {
    // Balanced by the decrement in the completion, whatever the outcome.
    change([](BackgroundWork& work) { ++work.preparing; });
    platform::runInBackground(
        runner, platform::TaskPriority::userInitiated, this,
        [loader = std::move(loader), balance]() -> std::optional<PreparedArrival> {
            auto loaded = loader();
            // A loader that yields nothing ends as unreadable in the completion.
            if (!loaded) return std::nullopt;
            return PreparedArrival{PreparedShot::prepare(loaded->image, balance), std::move(loaded->name)};
        },
        [this, number, done = std::move(done)](platform::TaskResult<std::optional<PreparedArrival>> result) {
            change([](BackgroundWork& work) { --work.preparing; });
            // Checked before the result, so an overtaken job reports how it was overtaken even
            // when its decoding failed.
            if (const auto overtaken = overtaking(number)) {
                done(ArrivalOutcome::of(*overtaken));
                return;
            }
            // A job that failed outright (out of memory while balancing) reads as unreadable.
            if (!result.succeeded() || !result.value()) {
                done(ArrivalOutcome::of(ArrivalOutcome::Kind::unreadable));
                return;
            }
            auto& prepared = *result.value();
            done(ArrivalOutcome::ready(std::move(prepared.shot), std::move(prepared.name)));
        });
}

// ---- Copies and outputs ----

std::int64_t BackgroundBooks::nextCopy() {
    change([](BackgroundWork& work) { ++work.copy; });
    return work_.copy;
}

QUuid BackgroundBooks::beginOutput(const OutputRequest& request, const EditorPins& pins) {
    const QUuid id = QUuid::createUuid();
    // Stored before change signals, so listeners of changed already find the pins for the new id.
    outputPins_[id] = pins;
    change([&](BackgroundWork& work) { work.outputs.emplace(id, request); });
    return id;
}

void BackgroundBooks::endOutput(const QUuid& id) {
    outputPins_.erase(id);
    change([&](BackgroundWork& work) { work.outputs.erase(id); });
    if (!work_.outputs.empty()) return;
    std::vector<std::function<void()>> callbacks;
    // Swapped out before any callback runs, so the books hold an empty list during the calls.
    change([&](BackgroundWork& work) { callbacks.swap(work.whenOutputsFinish); });
    for (auto& callback : callbacks) callback();
}

void BackgroundBooks::whenOutputsEnd(std::function<void()> callback) {
    // Nothing in progress: called at once and never queued.
    if (work_.outputs.empty()) {
        callback();
        return;
    }
    change([&](BackgroundWork& work) { work.whenOutputsFinish.push_back(std::move(callback)); });
}

}  // namespace pelmora
