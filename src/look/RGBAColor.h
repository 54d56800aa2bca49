#pragma once

#include <optional>

namespace pelmora {

// A colour in OKLCH, the polar form of OKLab: lightness (0 black to 1 white inside sRGB),
// chroma (distance from the grey axis) and hue in degrees from the positive a axis toward b.
struct OKLCH {
    double lightness = 0;
    double chroma = 0;
    double hue = 0;

    bool operator==(const OKLCH&) const = default;
};

// One colour of a composition: sRGB-encoded components, alpha not premultiplied. Components
// are stored as given; each operation says what it does with values outside 0 to 1.
struct RGBAColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    bool operator==(const RGBAColor&) const = default;

    // WCAG 2.0 relative luminance of red, green and blue; alpha plays no part.
    double relativeLuminance() const;

    // One component as a byte, 0 to 255, rounding halves away from zero; NaN, infinities
    // and negative values give 0.
    static int byteValue(double component);

    // The OKLCH form of red, green and blue, hue in [0, 360); alpha plays no part.
    OKLCH oklch() const;

    // The sRGB colour of an OKLCH triple, alpha 1, not clamped: components may lie outside 0 to 1.
    static RGBAColor rgbFromOKLCH(double lightness, double chroma, double hue);

    // The colour when the triple lies inside sRGB (with a tolerance of 1e-6), clamped to
    // 0 to 1 with alpha 1; nothing when it lies outside.
    static std::optional<RGBAColor> inGamut(double lightness, double chroma, double hue);

    // The colour with the same lightness and hue and the largest chroma up to the given
    // one that fits inside sRGB, alpha 1.
    static RGBAColor fittingGamut(double lightness, double chroma, double hue);

    // The colour with its hue turned by delta degrees, keeping lightness, chroma where sRGB
    // allows it, and alpha. Hues that land in the olive band 70..140 move to 55 or 150.
    // Greys (chroma below 0.02) and non-finite deltas leave the colour unchanged.
    RGBAColor hueRotated(double delta) const;
};

}  // namespace pelmora
