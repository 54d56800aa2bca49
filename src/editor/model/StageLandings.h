#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/model/ArrivalOutcome.h"
#include "editor/model/StageHold.h"

namespace pelmora {

class BackgroundBooks;

// What waits to land on the stage while it is held (StageHold), and the arrivals among it.
// Each arrival is judged again by the books' arrival numbers when its turn comes, so only the
// newest can land then: one that a newer arrival overtakes gives up its picture as soon as it
// is overtaken, and a sheet left open while screenshots keep coming keeps one picture, not one
// for each. Main thread only.
class StageLandings {
public:
    // `later` runs a call on a later turn of the main thread's loop; `books` outlive this.
    StageLandings(std::function<void(std::function<void()>)> later, const BackgroundBooks& books);

    StageHold& hold() { return hold_; }
    const StageHold& hold() const { return hold_; }
    // Hands arrival `number`'s outcome to `land` once the stage is free; overtaken by then, it
    // lands as superseded or cancelled, as it would had both come then.
    void landArrival(std::int64_t number, ArrivalOutcome outcome, std::function<void(ArrivalOutcome)> land);
    // The arrival numbers moved on: the waiting arrivals that are overtaken let their pictures go.
    void dropOvertakenPictures();

private:
    struct WaitingArrival {
        std::int64_t number = 0;
        ArrivalOutcome outcome;
    };

    StageHold hold_;
    const BackgroundBooks& books_;
    std::vector<std::weak_ptr<WaitingArrival>> arrivals_;
};

}  // namespace pelmora
