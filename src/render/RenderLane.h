#pragma once

#include <optional>

#include "render/RenderRequest.h"

namespace pelmora {

// The editor's bookkeeping for one stream of preview renders: at most `capacity` run at
// once (0 <= inFlight <= capacity), and at most one request waits, the newest.
struct RenderLane {
    int capacity = 1;   // at least 1
    int inFlight = 0;
    std::optional<RenderRequest> waiting;
};

}  // namespace pelmora
