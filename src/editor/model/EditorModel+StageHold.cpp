// Holding the stage while the export sheet or the unsaved-work question stands over it:
// what shows there is what the user decides about, so nothing replaces it meanwhile. What
// comes in waits and lands once they have closed, as it would land then.
#include "editor/model/EditorModel.h"

#include <utility>

namespace pelmora {

StageHold::Guard EditorModel::holdStage() { return stageHold_.hold(); }

void EditorModel::whenStageFree(std::function<void()> landing) { stageHold_.whenFree(std::move(landing)); }

void EditorModel::landArrival(std::int64_t number, ArrivalOutcome outcome, std::function<void(ArrivalOutcome)> land) {
    // Had it landed now, the work under the sheet or the question would have been offered back.
    if (isStageHeld() || landingsWaiting() > 0) outcome.cameOverWorkAtRisk = isWorkAtRisk();
    stageHold_.whenFree([this, number, outcome = std::move(outcome), land = std::move(land)]() mutable {
        // An arrival that came while this one waited is newer: this one is overtaken, as it
        // would be had both come now.
        const bool judgedNewest =
            outcome.kind == ArrivalOutcome::Kind::ready || outcome.kind == ArrivalOutcome::Kind::unreadable;
        if (const auto overtaken = books_.overtaking(number); judgedNewest && overtaken) {
            outcome = ArrivalOutcome::of(*overtaken);
        }
        land(std::move(outcome));
    });
}

}  // namespace pelmora
