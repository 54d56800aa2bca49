#include "look/ScreenshotColors.h"

#include <cmath>

namespace pelmora {

RGBAColor rgbFromHSL(double hue, double saturation, double lightness) {
    const double c = (1 - std::fabs(2 * lightness - 1)) * saturation;
    const double sixths = hue / 60;
    // fmod keeps the sign of the hue, like a truncating remainder.
    const double x = c * (1 - std::fabs(std::fmod(sixths, 2.0) - 1));
    const double m = lightness - c / 2;
    double r = c, g = 0, b = x;   // 5 <= sixths < 6, and anything out of range
    if (sixths >= 0 && sixths < 1) {
        r = c, g = x, b = 0;
    } else if (sixths >= 1 && sixths < 2) {
        r = x, g = c, b = 0;
    } else if (sixths >= 2 && sixths < 3) {
        r = 0, g = c, b = x;
    } else if (sixths >= 3 && sixths < 4) {
        r = 0, g = x, b = c;
    } else if (sixths >= 4 && sixths < 5) {
        r = x, g = 0, b = c;
    }
    return {r + m, g + m, b + m, 1};
}

bool ScreenshotColors::isDark() const { return average.relativeLuminance() < 0.18; }

Background ScreenshotColors::matchedBackdrop() const {
    const double hue = dominantHue.value_or(232);
    const double saturation = dominantHue ? 0.48 : 0.42;
    const bool dark = isDark();
    // A dark screenshot stands out on a light mesh and a light one on a deep mesh.
    const double base = dark ? 0.76 : 0.18;
    const double step = dark ? 0.14 : 0.18;
    auto color = [&](double offset, double lightness) {
        return rgbFromHSL(std::fmod(hue + offset + 360, 360.0), saturation, lightness);
    };
    return Background::mesh(color(0, base + 0.5 * step),
                            {
                                {color(-14, base + 0.95 * step), 0.18, 0.2, 0.72},
                                {color(16, base + 0.2 * step), 0.82, 0.3, 0.66},
                                {color(6, dark ? 0.9 : 0.36), 0.7, 0.82, 0.6},
                                {color(-8, base), 0.22, 0.78, 0.58},
                            });
}

}  // namespace pelmora
