#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QUuid>

#include "export/OutputRequest.h"

namespace pelmora {

// The editor's bookkeeping of work that runs off the main thread; changed only on the main
// thread. It has no equality: every change of it notifies.
struct BackgroundWork {
    std::int64_t arrival = 0;             // number of the newest image arrival
    std::int64_t cancelledArrival = -1;   // the arrival number when the editor last closed
    int preparing = 0;                    // arrivals still being read and prepared
    std::int64_t copy = 0;                // number of the newest copy
    std::map<QUuid, OutputRequest> outputs;   // outputs still being rendered or written
    // Taken out and run in order when the last output in progress finishes.
    std::vector<std::function<void()>> whenOutputsFinish;
};

}  // namespace pelmora
