// Holding the stage while the export sheet or the unsaved-work question stands over it:
// what shows there is what the user decides about, so nothing replaces it meanwhile. What
// comes in waits and lands once they have closed, as it would land then.
#include "editor/model/EditorModel.h"

#include <memory>
#include <utility>
#include <vector>

namespace pelmora {

StageHold::Guard EditorModel::holdStage() { return stageHold_.hold(); }

void EditorModel::whenStageFree(std::function<void()> landing) { stageHold_.whenFree(std::move(landing)); }

void EditorModel::landArrival(std::int64_t number, ArrivalOutcome outcome, std::function<void(ArrivalOutcome)> land) {
    // Had it landed now, the work under the sheet or the question would have been offered back.
    if (isStageHeld() || landingsWaiting() > 0) outcome.cameOverWorkAtRisk |= isWorkAtRisk();
    auto waiting = std::make_shared<WaitingArrival>(WaitingArrival{number, std::move(outcome)});
    std::erase_if(waitingArrivals_, [](const auto& arrival) { return arrival.expired(); });
    waitingArrivals_.push_back(waiting);
    stageHold_.whenFree([this, waiting, land = std::move(land)] {
        ArrivalOutcome outcome = std::move(waiting->outcome);
        // An arrival that came while this one waited is newer: this one is overtaken, as it
        // would be had both come now.
        const bool judgedNewest =
            outcome.kind == ArrivalOutcome::Kind::ready || outcome.kind == ArrivalOutcome::Kind::unreadable;
        if (const auto overtaken = books_.overtaking(waiting->number); judgedNewest && overtaken) {
            outcome = ArrivalOutcome::of(*overtaken);
        }
        land(std::move(outcome));
    });
}

void EditorModel::dropOvertakenPictures() {
    // Only the newest can land, so a sheet left open while screenshots keep coming holds one
    // picture, not one for each.
    for (const auto& weak : waitingArrivals_) {
        const auto waiting = weak.lock();
        if (!waiting || !waiting->outcome.shot) continue;
        if (const auto overtaken = books_.overtaking(waiting->number)) waiting->outcome = ArrivalOutcome::of(*overtaken);
    }
}

}  // namespace pelmora
