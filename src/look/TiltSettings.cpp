/*
 * Clamps a tilt to the ranges every render uses. Each field is clamped on its own, and a
 * non-finite value is replaced with that field's fixed fallback.
 */
#include "look/TiltSettings.h"

#include <algorithm>
#include <cmath>

namespace pelmora {
namespace {

double clampedOr(double x, double lo, double hi, double fallback) {
    // NaN and infinities fail isfinite, so std::clamp never receives them.
    return std::isfinite(x) ? std::clamp(x, lo, hi) : fallback;
}

}  // namespace

TiltSettings TiltSettings::clamped() const {
    return {clampedOr(pan, -45, 45, -45), clampedOr(tilt, -35, 35, -35),
            clampedOr(roll, -20, 20, -20), clampedOr(distance, 1, 4, 2.2)};
}

}  // namespace pelmora
