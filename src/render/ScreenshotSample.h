#pragma once

#include <optional>

#include "look/Background.h"
#include "look/RGBAColor.h"
#include "look/ScreenshotColors.h"
#include "platform/image/Image.h"

// The colours of a screenshot, measured on a 32 x 32 sample of it (the whole image squeezed
// onto the grid), so the cost does not grow with the screenshot. Each call samples anew and
// keeps nothing; any thread may call them at once. Transparent pixels sample as black.
namespace pelmora {

// The mean of the sample's red, green and blue, every pixel counted once; alpha 1. Mid grey
// when the image cannot be sampled.
RGBAColor averageColor(const platform::Image& image);

// The saturation-weighted circular mean of the hues of the sample's clearly coloured pixels
// (lightness 0.18 to 0.85, saturation at least 0.35), in [0, 360); none when fewer than 16
// pixels qualify or the image cannot be sampled.
std::optional<double> dominantHue(const platform::Image& image);

// The mesh backdrop matched to the screenshot (ScreenshotColors::matchedBackdrop).
Background matchedBackdrop(const platform::Image& image);

// The average colour and dominant hue from one sample.
ScreenshotColors screenshotColors(const platform::Image& image);

}  // namespace pelmora
