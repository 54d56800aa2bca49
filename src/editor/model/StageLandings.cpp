/*
 * Queues arrival outcomes behind the stage hold and judges them again against the background
 * books, both when they land and when arrival numbers move. Each queued landing owns its
 * WaitingArrival, while the list keeps only weak pointers, so an entry expires once its landing
 * has run.
 */
#include "editor/model/StageLandings.h"

#include <utility>

#include "editor/model/BackgroundBooks.h"

namespace pelmora {

StageLandings::StageLandings(std::function<void(std::function<void()>)> later, const BackgroundBooks& books)
    : hold_(std::move(later)), books_(books) {}

void StageLandings::landArrival(std::int64_t number, ArrivalOutcome outcome, std::function<void(ArrivalOutcome)> land) {
    auto waiting = std::make_shared<WaitingArrival>(WaitingArrival{number, std::move(outcome)});
    // Entries whose landings have already run are pruned here, so the list holds only arrivals
    // still waiting.
    std::erase_if(arrivals_, [](const auto& arrival) { return arrival.expired(); });
    arrivals_.push_back(waiting);
    hold_.whenFree([this, waiting, land = std::move(land)] {
        ArrivalOutcome outcome = std::move(waiting->outcome);
        const bool judgedNewest =
            outcome.kind == ArrivalOutcome::Kind::ready || outcome.kind == ArrivalOutcome::Kind::unreadable;
        // Only ready or unreadable outcomes give way to the overtaking result; other kinds land as
        // they are.
        if (const auto overtaken = books_.overtaking(waiting->number); judgedNewest && overtaken) {
            outcome = ArrivalOutcome::of(*overtaken);
        }
        land(std::move(outcome));
    });
}

void StageLandings::dropOvertakenPictures() {
    for (const auto& weak : arrivals_) {
        const auto waiting = weak.lock();
        if (!waiting || !waiting->outcome.shot) continue;
        if (const auto overtaken = books_.overtaking(waiting->number)) waiting->outcome = ArrivalOutcome::of(*overtaken);
    }
}

}  // namespace pelmora
