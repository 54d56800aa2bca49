#pragma once

#include "platform/geometry/Point.h"

namespace pelmora {

// The glow behind the shot as the render layout places it, in canvas pixels.
struct GlowLayout {
    double strength = 0;
    double radius = 0;
    platform::Point center;

    bool operator==(const GlowLayout&) const = default;
};

}  // namespace pelmora
