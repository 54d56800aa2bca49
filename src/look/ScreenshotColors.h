#pragma once

#include <optional>

#include "look/Background.h"
#include "look/RGBAColor.h"

namespace pelmora {

// The standard HSL model: hue in degrees, saturation and lightness 0 to 1; alpha 1. Nothing
// is clamped, so callers pass hues in 0 to 360.
RGBAColor rgbFromHSL(double hue, double saturation, double lightness);

// What look choice and look resolution need to know of a screenshot's colours: its average
// colour and the hue it is dominated by, if any. The render engine measures them from the
// pixels; a screenshot that cannot be sampled reads as mid grey without a hue.
struct ScreenshotColors {
    RGBAColor average{0.5, 0.5, 0.5, 1};
    std::optional<double> dominantHue;   // degrees in [0, 360)

    bool operator==(const ScreenshotColors&) const = default;

    // Dark when the average colour's relative luminance is below 0.18; exactly 0.18, and a
    // luminance that is not a number, count as light.
    bool isDark() const;

    // A mesh of four blobs in the screenshot's own hue (a muted blue when it has none): pale
    // behind a dark screenshot, deep behind a light one.
    Background matchedBackdrop() const;
};

}  // namespace pelmora
