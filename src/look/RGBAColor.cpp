#include "look/RGBAColor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/geometry/Rounding.h"

namespace pelmora {
namespace {

// The relative-luminance curve of WCAG 2.0; its threshold differs from the sRGB standard's.
double luminanceLinear(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double decodedSRGB(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The inverse curve keeps the sign, so colours outside sRGB stay outside instead of folding in.
double encodedSRGB(double v) {
    double x = std::fabs(v);
    double encoded = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return std::copysign(encoded, v);
}

double clampedUnit(double c) { return std::clamp(c, 0.0, 1.0); }

// Degrees into [0, 360); a value that is not finite becomes 0.
double normalisedHue(double h) {
    if (!std::isfinite(h)) return 0;
    h = std::fmod(h, 360.0);
    return h < 0 ? h + 360 : h;
}

// Turned hues between yellow and green read as olive and muddy, so they are pushed out of
// the band to the nearer of its two sides.
double outOfOliveBand(double h) {
    if (h >= 70 && h < 140) return h < 105 ? 55 : 150;
    return h;
}

constexpr double degreesPerRadian = 180 / std::numbers::pi;

}  // namespace

double RGBAColor::relativeLuminance() const {
    return 0.2126 * luminanceLinear(red) + 0.7152 * luminanceLinear(green) +
           0.0722 * luminanceLinear(blue);
}

int RGBAColor::byteValue(double component) {
    if (!std::isfinite(component) || component < 0) return 0;
    // In 0..255 after the min, so the conversion cannot overflow.
    return int(platform::roundHalfAway(std::min(component, 1.0) * 255));
}

OKLCH RGBAColor::oklch() const {
    double r = decodedSRGB(red), g = decodedSRGB(green), b = decodedSRGB(blue);

    double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);

    double lightness = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    double labA = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    double labB = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;

    double chroma = std::sqrt(labA * labA + labB * labB);
    double hue = normalisedHue(std::atan2(labB, labA) * degreesPerRadian);
    return {lightness, chroma, hue};
}

RGBAColor RGBAColor::rgbFromOKLCH(double lightness, double chroma, double hue) {
    double h = hue / degreesPerRadian;
    double labA = chroma * std::cos(h);
    double labB = chroma * std::sin(h);

    double l = lightness + 0.3963377774 * labA + 0.2158037573 * labB;
    double m = lightness - 0.1055613458 * labA - 0.0638541728 * labB;
    double s = lightness - 0.0894841775 * labA - 1.2914855480 * labB;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;

    double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    double b = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    return {encodedSRGB(r), encodedSRGB(g), encodedSRGB(b), 1};
}

std::optional<RGBAColor> RGBAColor::inGamut(double lightness, double chroma, double hue) {
    RGBAColor c = rgbFromOKLCH(lightness, chroma, hue);
    // Written so that a NaN component fails the test.
    auto inside = [](double v) { return v >= -0.000001 && v <= 1.000001; };
    if (!inside(c.red) || !inside(c.green) || !inside(c.blue)) return std::nullopt;
    return RGBAColor{clampedUnit(c.red), clampedUnit(c.green), clampedUnit(c.blue), 1};
}

RGBAColor RGBAColor::fittingGamut(double lightness, double chroma, double hue) {
    if (auto c = inGamut(lightness, chroma, hue)) return *c;
    double lo = 0, hi = chroma;
    for (int step = 0; step < 24; ++step) {
        double mid = (lo + hi) * 0.5;
        if (inGamut(lightness, mid, hue)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    RGBAColor c = rgbFromOKLCH(lightness, lo, hue);
    return {clampedUnit(c.red), clampedUnit(c.green), clampedUnit(c.blue), 1};
}

RGBAColor RGBAColor::hueRotated(double delta) const {
    OKLCH own = oklch();
    if (!(own.chroma >= 0.02) || !std::isfinite(delta)) return *this;
    double hue = outOfOliveBand(normalisedHue(own.hue + delta));
    RGBAColor fitted = fittingGamut(own.lightness, own.chroma, hue);
    return {fitted.red, fitted.green, fitted.blue, alpha};
}

}  // namespace pelmora
