#pragma once

#include "platform/image/Image.h"

namespace pelmora {

// A screenshot ready for the stage: the decoded image and its edge-balanced copy, which is
// the very same image object when balancing was off or found nothing to change.
struct PreparedShot {
    platform::Image original;
    platform::Image balanced;

    // The shot of a decoded image, its edges balanced when `balance` is on. Any thread.
    static PreparedShot prepare(const platform::Image& decoded, bool balance);
};

}  // namespace pelmora
