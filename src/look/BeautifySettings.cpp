#include "look/BeautifySettings.h"

#include <algorithm>
#include <cmath>

namespace pelmora {
namespace {

// Not finite gives the low end, +infinity included, so a bad number always lands on the
// quiet side of the range.
double clampedNumber(double x, double lo, double hi) {
    return std::isfinite(x) ? std::clamp(x, lo, hi) : lo;
}

}  // namespace

const BeautifySettings& BeautifySettings::standard() {
    static const BeautifySettings value{};
    return value;
}

BeautifySettings BeautifySettings::clamped() const {
    BeautifySettings c = *this;
    c.padding = clampedNumber(padding, 0, 1);
    c.cornerRadius = clampedNumber(cornerRadius, 0, 1);
    c.shadow = {clampedNumber(shadow.opacity, 0, 1), clampedNumber(shadow.blur, 0, 0.5),
                clampedNumber(shadow.offsetY, -0.25, 0.25)};
    c.tilt = tilt.clamped();
    c.focus = focus.clamped();
    c.light.strength = clampedNumber(light.strength, 0, 1);
    c.inset.width = clampedNumber(inset.width, 0, 0.12);
    c.edge.strength = clampedNumber(edge.strength, 0, 1);
    c.grain.strength = clampedNumber(grain.strength, 0, 0.05);
    c.glow.strength = clampedNumber(glow.strength, 0, 0.4);
    c.sheen.strength = clampedNumber(sheen.strength, 0, 1);
    return c;
}

}  // namespace pelmora
