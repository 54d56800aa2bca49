/*
 * Measures a screenshot's colours on one 32 x 32 sample: sample scales the image down,
 * forEachPixel walks its red, green and blue bytes, and averageOf and dominantHueOf reduce them.
 * screenshotColors takes one sample for both measures, while averageColor and dominantHue each
 * make their own.
 */
#include "render/ScreenshotSample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/image/ImageScaling.h"

namespace pelmora {
namespace {

constexpr int sampleSide = 32;
constexpr int sampleCount = sampleSide * sampleSide;

using Sample = std::optional<platform::Image>;

// The screenshot squeezed onto 32 x 32 premultiplied 8-bit pixels; nothing when that fails.
Sample sample(const platform::Image& image) {
    auto small = platform::smoothlyScaled(image, sampleSide, sampleSide);
    // A failed scale or a grid of another size counts as unsampled, since both reducers read
    // exactly 32 rows of 32 pixels.
    if (!small || small->width() != sampleSide || small->height() != sampleSide) return std::nullopt;
    return small;
}

template <typename Body>
void forEachPixel(const platform::Image& sample, Body body) {
    for (int y = 0; y < sampleSide; ++y) {
        const std::uint8_t* row = sample.row(y);
        for (int x = 0; x < sampleSide; ++x) body(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
    }
}

RGBAColor averageOf(const Sample& sample) {
    if (!sample) return {0.5, 0.5, 0.5, 1};
    std::uint64_t red = 0, green = 0, blue = 0;
    forEachPixel(*sample, [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        red += r, green += g, blue += b;
    });
    // Dividing each channel sum by 1024 pixels times 255 gives a mean in 0 to 1; an all-white
    // sample sums to 261120 per channel and yields 1.
    constexpr double scale = sampleCount * 255.0;
    return {double(red) / scale, double(green) / scale, double(blue) / scale, 1};
}

std::optional<double> dominantHueOf(const Sample& sample) {
    if (!sample) return std::nullopt;
    int kept = 0;
    double sumSin = 0, sumCos = 0, weight = 0;
    forEachPixel(*sample, [&](std::uint8_t rb, std::uint8_t gb, std::uint8_t bb) {
        const double r = rb / 255.0, g = gb / 255.0, b = bb / 255.0;
        const double max = std::max({r, g, b});
        const double min = std::min({r, g, b});
        if (max == min) return;   // a grey, and every transparent pixel
        const double lightness = (max + min) / 2;
        const double d = max - min;
        const double saturation = lightness > 0.5 ? d / (2 - max - min) : d / (max + min);
        double sixths;
        if (max == r) {
            // Hue in sixths of the circle: red at 0, green at 2, blue at 4; adding 6 keeps reds
            // leaning towards blue positive.
            sixths = (g - b) / d + (g < b ? 6 : 0);
        } else if (max == g) {
            sixths = (b - r) / d + 2;
        } else {
            sixths = (r - g) / d + 4;
        }
        if (lightness < 0.18 || lightness > 0.85 || saturation < 0.35) return;
        const double radians = sixths * 60 * std::numbers::pi / 180;
        ++kept;
        sumSin += saturation * std::sin(radians);
        sumCos += saturation * std::cos(radians);
        weight += saturation;
    });
    // At least 16 pixels must qualify, and the weight test is written as !(> 0) so that a NaN
    // weight also gives nothing.
    if (kept < 16 || !(weight > 0)) return std::nullopt;
    // A circular mean keeps reds at 350 and 10 degrees together at 0 instead of 180.
    const double degrees = std::atan2(sumSin, sumCos) * 180 / std::numbers::pi;
    // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder maps, for example, -30
    // to 330.
    return std::fmod(degrees + 360, 360.0);
}

}  // namespace

RGBAColor averageColor(const platform::Image& image) { return averageOf(sample(image)); }

std::optional<double> dominantHue(const platform::Image& image) {
    return dominantHueOf(sample(image));
}

Background matchedBackdrop(const platform::Image& image) {
    return screenshotColors(image).matchedBackdrop();
}

ScreenshotColors screenshotColors(const platform::Image& image) {
    const Sample small = sample(image);
    return {averageOf(small), dominantHueOf(small)};
}

}  // namespace pelmora
