// Holding the stage while the export sheet or the unsaved-work question stands over it:
// what shows there is what the user decides about, so nothing replaces it meanwhile. What
// comes in waits and lands once they have closed, as it would land then.
#include "editor/model/EditorModel.h"

#include <utility>

namespace pelmora {

StageHold::Guard EditorModel::holdStage() { return landings_.hold().hold(); }

void EditorModel::whenStageFree(std::function<void()> landing) { landings_.hold().whenFree(std::move(landing)); }

void EditorModel::landArrival(std::int64_t number, ArrivalOutcome outcome, std::function<void(ArrivalOutcome)> land) {
    // Had it landed now, the work under the sheet or the question would have been offered back.
    if (isStageHeld() || landingsWaiting() > 0) outcome.cameOverWorkAtRisk |= isWorkAtRisk();
    landings_.landArrival(number, std::move(outcome), std::move(land));
}

}  // namespace pelmora
