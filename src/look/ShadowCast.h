#pragma once

#include "look/RGBAColor.h"
#include "platform/geometry/Size.h"

namespace pelmora {

// One rasterised shadow pass, in pixels of the box at the render scale. The render layout
// builds it; it is part of the shadow cache key, so it compares by value.
struct ShadowCast {
    platform::Size offset;
    double blur = 0;
    RGBAColor color;   // its alpha is the pass's opacity

    bool operator==(const ShadowCast&) const = default;
};

}  // namespace pelmora
